// The run without a window: virtual time that jumps to the next due tick or
// scripted event when the game waits, so that a match takes a fraction of a
// second; snapshots of the screen by frame or by time.
#pragma once

#include "hosts/hosts_side.h"

#include "hosts/run/host_layer.h"
#include "hosts/run/run_options.h"

namespace headless {

// Runs game() from power-on with the options' script, trace, snapshots,
// WAV file and ends, and returns the exit code: 0 when the game returns or
// an option ends the run, a run-time error's number, 2 when the options
// cannot be honoured (a bad script, a file that cannot be created; told on
// stderr before the run starts). A layer (the network game) wraps the host
// for the run.
int RunHeadless(const run::RunOptions& options, void (*game)(), run::HostLayer* layer = nullptr);

}  // namespace headless
