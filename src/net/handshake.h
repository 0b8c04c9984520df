// The start of a network game, before either machine powers on: the guest
// says which game it is, the host refuses another version or build, times
// a few round trips and chooses the input delay, and tells the guest to
// start. Each failure is told on stderr and ends the run (pc::ProgramExit
// with a code of net_game.h).
#pragma once

#include "net/net_side.h"

#include <cstdint>

#include "net/enet_link.h"
#include "net/net_game.h"
#include "hosts/run/host_layer.h"

namespace net {

struct Agreement {
  int ticks = 0;
  int64_t delayMs = 0;
  double worstRoundTripMs = 0;
};

// Opens the port and waits (as long as it takes, the window answering its
// system) for a player, then agrees with it.
Agreement HostGame(EnetLink& link, uint16_t port, const Identity& me, run::HostFront& front);
// Connects to the host and waits for its word; `watch`: to follow the game
// without playing.
Agreement JoinGame(EnetLink& link, const PeerAddress& to, const Identity& me, run::HostFront& front, bool watch);

// "fudbal 1.0.0 (build abc)".
std::string Describe(const std::string& version, const std::string& build);

}  // namespace net
