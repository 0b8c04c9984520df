/*
 * Opens the port before announcing it, so a failed listen ends the run without the ready line.
 */
#include "program/relay_program.h"

#include <cstdio>

#include "hosts/run/stop_signals.h"
#include "net/relay.h"

int RunRelayProgram(const run::RunOptions& options) {
  // Port 0 counts as none chosen.
  const uint16_t port = options.netPort != 0 ? options.netPort : run::kDefaultNetPort;
  net::Relay relay({}, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  std::string error;
  if (!relay.Listen(port, options.netListen, error)) {
    std::fprintf(stderr, "fudbal: %s\n", error.c_str());
    return 2;
  }
  std::fprintf(stderr, "fudbal: relaying games on TCP port %u (WebSocket /relay/GAMEID); stop with Ctrl+C\n",
               static_cast<unsigned>(port));
  // Serve learns of a stop through this callback; main's Run installs the signal catching
  // beforehand.
  relay.Serve([] { return run::StopSignal() != 0; });
  return 0;
}
