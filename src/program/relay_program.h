// fudbal --relay [PORT]: the relay (net/relay.h) as a program of its own
// kind, no game and no data folder: it serves until a stop signal.
#pragma once

#include "hosts/run/run_options.h"

// The exit code: 0 after a stop, 2 when the port cannot be opened.
int RunRelayProgram(const run::RunOptions& options);
