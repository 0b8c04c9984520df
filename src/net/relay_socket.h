// One side's WebSocket to a relay (relay_wire.h), on libwebsockets' client:
// it upgrades at /relay/GAMEID, says its role, then carries whole frames
// each way. Its own lws context, so that a side waits on nothing else.
#pragma once

#include "net/net_side.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/relay_lws.h"
#include "net/relay_wire.h"

namespace net {

class RelaySocket {
 public:
  RelaySocket() = default;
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
  bool Open() const { return open_ && !closed_; }
  bool Closed() const { return closed_; }
  // Writes what is queued (at most `patience`), then closes.
  void Close(std::chrono::milliseconds patience);

  uint64_t BytesSent() const { return bytesSent_; }
  uint64_t BytesReceived() const { return bytesReceived_; }
  uint64_t FramesSent() const { return framesSent_; }
  uint64_t FramesReceived() const { return framesReceived_; }

  // libwebsockets' callback's work.
  int Event(lws* wsi, int reason, const void* in, std::size_t len);

 private:
  int Received(lws* wsi, const void* in, std::size_t len);
  int Writable(lws* wsi);

  lws_context* context_ = nullptr;
  lws* wsi_ = nullptr;
  lws_protocols protocols_[2]{};
  FrameQueue out_;
  std::deque<std::vector<uint8_t>> in_;
  std::vector<uint8_t> partial_;
  bool open_ = false, closed_ = false, closing_ = false;
  std::string failure_;
  uint64_t bytesSent_ = 0, bytesReceived_ = 0, framesSent_ = 0, framesReceived_ = 0;
};

}  // namespace net
