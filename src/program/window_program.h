// The window runs in a program of its own, fudbal-window, the one that
// links SDL: fudbal links none of it, so that a run without a window (every
// test and tool) starts as fast as a small program can instead of loading
// SDL's sound servers, X, Wayland and D-Bus libraries first.
#pragma once

// Replaces this process with the window program, given the same arguments.
// It is looked for beside this program (the build tree), then where an
// installation puts it relative to this program. Returns only when it
// cannot be started: 1, after a one-line message on stderr. On Windows,
// which cannot replace a process, the window program (fudbal.exe, a
// program without a console) is started beside this one and waited for,
// and its exit status is returned.
int ExecWindowProgram(char** argv);
