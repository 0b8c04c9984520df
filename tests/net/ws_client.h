// A WebSocket client of the tests' own, on plain sockets, so that it can
// send what no browser would (text frames, oversized or endless messages,
// unmasked frames) as well as the game's sealed messages; and an HTTP
// request of any shape. Loopback only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace net_test {

// A TCP connection to 127.0.0.1:port; -1 when it cannot be made.
int ConnectTcp(uint16_t port);

// Sends `request` as it is and reads the answer until the server closes or
// `ms` pass; "" when nothing came.
std::string HttpExchange(uint16_t port, const std::string& request, int ms = 5000);

class WsClient {
 public:
  WsClient() = default;
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;
  WsClient(WsClient&& other) noexcept : fd_(other.fd_), buffer_(std::move(other.buffer_)) { other.fd_ = -1; }
  ~WsClient();

  // Asks for `path` with `protocol` ("" asks for none): the answer's status
  // code (101 upgraded), 0 when none came within `ms`.
  int Open(uint16_t port, const std::string& path = "/play", const std::string& protocol = "fudbal", int ms = 5000);

  enum Opcode : uint8_t { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };
  // One frame, masked as a client's must be.
  bool SendFrame(uint8_t opcode, const std::vector<uint8_t>& payload, bool final = true);
  bool SendBinary(const std::vector<uint8_t>& payload) { return SendFrame(kBinary, payload); }

  // The next data message (pings answered on the way), or nothing when the
  // connection closed or nothing came within `ms`.
  std::optional<std::vector<uint8_t>> Next(int ms);
  // Whether the server ends the connection within `ms` (whatever else it
  // sends before).
  bool ClosedWithin(int ms);
  bool IsOpen() const { return fd_ >= 0 && !closed_; }
  int Descriptor() const { return fd_; }

 private:
  bool Fill(int ms);
  std::optional<std::vector<uint8_t>> Frame(uint8_t& opcode, bool& final);

  int fd_ = -1;
  bool closed_ = false;
  std::vector<uint8_t> buffer_;
};

}  // namespace net_test
