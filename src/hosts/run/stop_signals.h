// A run stopped from outside (SIGINT, SIGTERM, SIGHUP) ends as cleanly as
// one that ran out: the host sees the stop at its next wait and finishes
// the trace, the recording and the WAV file; then the program ends by the
// same signal, so that the shell reports it (status 128 + N: 130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP). A full disk or a closed pipe
// is a failed write the run reports, not a signal that kills it.
//
// The program catches the signals first of all, before it opens any file,
// so that no stop is lost while the run's files are being opened. A wait
// that blocks (for the other player, a connection, a pipe) ends on a stop
// by waiting on StopDescriptor() among its own descriptors.
#pragma once

#include "hosts/hosts_side.h"

namespace run {

// Installs the handlers for the rest of the process; again, it does nothing.
void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();
// A descriptor that is readable from the first stop on, and stays so
// (never read it): poll() it for POLLIN beside what a wait waits for.
// -1 before CatchStopSignals.
int StopDescriptor();
// What the trace's end line says of a run stopped by `signal`.
constexpr int StoppedRunCode(int signal) { return 128 + signal; }
// Returns `code`, or after a stop ends the process by its signal.
int ProcessExit(int code);

}  // namespace run
