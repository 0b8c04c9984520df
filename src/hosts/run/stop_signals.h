// A run stopped from outside (SIGINT, SIGTERM, SIGHUP) ends as cleanly as
// one that ran out: the host sees the stop at its next wait and finishes
// the trace, the recording and the WAV file; then the program ends by the
// same signal, so that the shell reports it (status 128 + N: 130 for
// SIGINT, 143 for SIGTERM, 129 for SIGHUP). A full disk or a closed pipe
// is a failed write the run reports, not a signal that kills it.
#pragma once

#include "hosts/hosts_side.h"

namespace run {

// Installs the handlers for the rest of the process.
void CatchStopSignals();
// The signal that asked the run to stop, or 0.
int StopSignal();
// What the trace's end line says of a run stopped by `signal`.
constexpr int StoppedRunCode(int signal) { return 128 + signal; }
// Returns `code`, or after a stop ends the process by its signal.
int ProcessExit(int code);

}  // namespace run
