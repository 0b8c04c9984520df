// A network game through a relay (relay_wire.h): the same messages, sealed
// the same way, over one WebSocket to the relay instead of ENet to the
// other machine. The guest's and a watcher's link carries the sealed
// messages as they are; the host's carries all its sides on one
// connection, each frame naming its side. TCP keeps the order and resends
// what is lost, so both of a link's ways of sending are one stream. The
// relay sees only the game's id: a side whose first message does not open
// with the code's key is let go, as over ENet.
#pragma once

#include "net/net_side.h"

#include <memory>
#include <string>

#include "net/link.h"
#include "net/relay_wire.h"

namespace net {

// The link of a relayed game `gameId`: the host's (Listen takes the
// relay's address), or a guest's or watcher's (Connect). Nothing where the
// build has no WebSocket (Windows), said on stderr.
std::unique_ptr<Link> MakeRelayLink(const GameKeys& keys, const std::string& gameId, RelayRole role);

}  // namespace net
