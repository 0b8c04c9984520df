// fudbal --relay: a WebSocket server that pairs the sides of a game by
// its public id and forwards their frames as they are (relay_wire.h), for
// two people who cannot reach each other (both behind routers, or in
// browsers). It opens nothing: the key is the code's, which it never
// sees. What it keeps and forwards is RelayRooms' (relay_rooms.h); this
// class is its sockets, on libwebsockets: one thread, one loop, the
// bounds' waits on a tick.
#pragma once

#include "net/net_side.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/relay_rooms.h"

namespace net {

struct RelaySockets;

class Relay {
 public:
  Relay(const RelayBounds& bounds, std::function<void(const std::string&)> log);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Opens TCP `port` on every address of the machine, or on `at` alone (a
  // numeric address); false with `error` (the port taken).
  bool Listen(uint16_t port, const std::string& at, std::string& error);
  // Serves until `stop`, asked ten times a second, says so; then ends
  // every game (one log line each) and closes.
  void Serve(const std::function<bool()>& stop);

  std::size_t Games() const;

 private:
  std::unique_ptr<RelaySockets> sockets_;
};

}  // namespace net
