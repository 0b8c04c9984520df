// One side's WebSocket to a relay (relay_wire.h): it upgrades at
// /relay/GAMEID, says its role, then carries whole frames each way. The
// program's is libwebsockets' client, with its own lws context so that a
// side waits on nothing else (relay_socket.cpp); the page's is the
// browser's WebSocket (relay_socket_web.cpp).
#pragma once

#include "net/net_side.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/relay_wire.h"

namespace net {

class RelaySocket {
 public:
  RelaySocket();
  ~RelaySocket();
  RelaySocket(const RelaySocket&) = delete;
  RelaySocket& operator=(const RelaySocket&) = delete;

  // Connects to the relay at `host`:`port` for game `gameId` as `role`,
  // waiting at most `patience` for the upgrade. False with `error` (no
  // relay there, or it refused).
  bool Connect(const std::string& host, uint16_t port, const std::string& gameId, RelayRole role,
               std::chrono::milliseconds patience, std::string& error);
  // Queues a frame (a Service writes it).
  void Send(std::span<const uint8_t> frame);
  // Waits up to `wait` for a frame, writing what is queued meanwhile.
  void Service(std::chrono::milliseconds wait);
  // The next frame come in, if any.
  std::optional<std::vector<uint8_t>> Next();
  // Upgraded, and not closed since.
  bool Open() const;
  bool Closed() const;
  // Writes what is queued (at most `patience`), then closes.
  void Close(std::chrono::milliseconds patience);

  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;
  uint64_t FramesSent() const;
  uint64_t FramesReceived() const;

  // The build's own socket (relay_socket.cpp, or the page's).
  struct Socket;

 private:
  std::unique_ptr<Socket> socket_;
};

}  // namespace net
