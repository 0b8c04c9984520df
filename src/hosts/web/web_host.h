// The game on a web page: the picture on a canvas, the speaker through Web
// Audio, the page's keyboard and game controllers, in real time that stops
// while the page is hidden. With --headless the run is in virtual time, as
// the headless run's (for scripted tests in the browser): it still draws on
// the canvas, hands its snapshots to the page, and lets the page run now
// and then.
#pragma once

#include "hosts/hosts_side.h"
#include "hosts/run/host_layer.h"
#include "hosts/run/run_options.h"

namespace web {

// Runs game() from power-on with the options' script, trace and ends, and
// returns the exit code as the other hosts do; `layer` (a network game)
// between the host and the machine, its status line on the page.
int RunInBrowser(const run::RunOptions& options, void (*game)(), run::HostLayer* layer = nullptr);

}  // namespace web
