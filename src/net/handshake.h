// The start of a network game, before either machine powers on: the guest
// says which game it is, the host turns away another version or build and
// waits on, times a few round trips and chooses the input delay, and tells
// the guest to start. Only callers with the game's code get this far
// (enet_link.h). Each failure of the guest's, or of the host's once it has
// its player, is told on stderr and ends the run (pc::ProgramExit with a
// code of net_game.h); a stop signal ends every wait at once.
#pragma once

#include "net/net_side.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/net_game.h"
#include "hosts/run/host_layer.h"

namespace net {

// What a guest back on a new connection is told after the delay: the
// game's input so far (Input messages, as a watcher gets them), and its
// own word as the host holds it (a Resume).
struct Resumption {
  std::vector<Message> history;
  Message own;
};

struct Agreement {
  int ticks = 0;
  int64_t delayMs = 0;
  double roundTripMs = 0;                // the median of the host's pings
  double spreadMs = 0;                   // the median of their deviations from it
  std::optional<Resumption> resumption;  // a guest that rejoined
};

// How a wait before the game goes on: the front's status line, and
// `keep`, asked often, false when the person has closed the window (it
// throws pc::ProgramExit when the run is to stop).
struct Waiting {
  run::HostFront& front;
  std::function<bool()> keep;
};

// Where the host is hosted, and the code it tells.
struct Hosting {
  uint16_t port = 0;
  std::optional<PeerAddress> listen;  // --listen; every address when none
  std::string code;                   // as the friend is told it
  bool relayed = false;               // through the relay at `listen` and `port`
};

// Opens the port and waits (as long as it takes, the window answering its
// system) for a player, then agrees with it.
Agreement HostGame(Link& link, const Hosting& hosting, const Identity& me, const Waiting& waiting);
// How a guest calls: to play from the start, to follow the game without
// playing, or to take its seat again in a game under way.
enum class Calling : uint8_t { Play, Watch, Rejoin };

// Connects to the host and waits for its word.
Agreement JoinGame(Link& link, const PeerAddress& to, const Identity& me, const Waiting& waiting, Calling calling);

// "fudbal 1.0.0 (build abc)".
std::string Describe(const std::string& version, const std::string& build);

}  // namespace net
