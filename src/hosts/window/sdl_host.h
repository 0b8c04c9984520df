// The windowed run: the game in a resizable SDL window at 4:3, with the
// speaker on the sound card, the keyboard and game controllers, in real time.
#pragma once

#include "hosts/hosts_side.h"

#include "hosts/run/host_layer.h"
#include "hosts/run/run_options.h"

namespace window {

// Runs game() in a window; returns the exit code. When no display can be
// opened, prints a one-line message naming --headless and returns 1.
int RunWindowed(const run::RunOptions& options, void (*game)(), run::HostLayer* layer = nullptr);

}  // namespace window
