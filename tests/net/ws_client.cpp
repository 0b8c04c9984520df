/*
 * Speaks enough of the WebSocket protocol over a loopback socket for a test to drive a server by
 * hand. Open sends the upgrade request and collects the answer in buffer_; bytes behind the
 * answer's head stay there as the first frames. Next cuts whole frames from that buffer with Frame
 * and calls Fill for more when none is complete. closed_ is set only on the reading side, by Fill
 * at the end of the stream or by Next on a close frame, so a connection that ended is noticed by
 * reading and not by a failed send.
 */
#include "net/ws_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace net_test {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end. Less than a
// millisecond left becomes 0, which polls without waiting.
int MsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // send may take only a part, hence the loop. MSG_NOSIGNAL turns a write to a closed connection
    // into an error return; otherwise SIGPIPE would end the test process.
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int ConnectTcp(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  const int one = 1;
  // Small frames go out at once instead of being held back to be joined with later ones.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::string HttpExchange(uint16_t port, const std::string& request, int ms) {
  const int fd = ConnectTcp(port);
  if (fd < 0) return "";
  SendAll(fd, request.data(), request.size());
  std::string answer;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  // The deadline covers the whole answer, not each read. A server that keeps the connection open
  // therefore costs the full time, and what came until then is still returned.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MsLeft(until)) <= 0) break;
    char bytes[65536];
    const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
    if (n <= 0) break;
    answer.append(bytes, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

WsClient::~WsClient() {
  if (fd_ >= 0) close(fd_);
}

int WsClient::Open(uint16_t port, const std::string& path, const std::string& protocol, int ms) {
  fd_ = ConnectTcp(port);
  if (fd_ < 0) return 0;
  std::string request = "GET " + path +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  if (!protocol.empty()) request += "Sec-WebSocket-Protocol: " + protocol + "\r\n";
  request += "\r\n";
  if (!SendAll(fd_, request.data(), request.size())) return 0;
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  const std::string end = "\r\n\r\n";
  for (;;) {
    const auto at = std::search(buffer_.begin(), buffer_.end(), end.begin(), end.end());
    if (at != buffer_.end()) {
      const std::string head(buffer_.begin(), at);
      // The four bytes of the blank line go with the head. Anything after them already belongs to
      // frames and must stay for Next.
      buffer_.erase(buffer_.begin(), at + 4);
      const std::size_t space = head.find(' ');
      // In "HTTP/1.1 101 Switching Protocols" the first space is at index 8, so atoi starts at
      // index 9 and stops at the next space with 101.
      return space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
    }
    if (!Fill(MsLeft(until))) return 0;
  }
}

bool WsClient::SendFrame(uint8_t opcode, const std::vector<uint8_t>& payload, bool final) {
  if (fd_ < 0) return false;
  std::vector<uint8_t> frame{static_cast<uint8_t>((final ? 0x80 : 0) | opcode)};
  const std::size_t n = payload.size();
  // The high bit of the length byte says that the frame is masked. Up to 125 the length fits
  // beside it; up to 65535 the marker 126 and two bytes follow, high byte first, so 300 becomes FE
  // 01 2C; beyond that it is 127 and eight bytes.
  if (n < 126) {
    frame.push_back(static_cast<uint8_t>(0x80 | n));
  } else if (n < 65536) {
    frame.insert(frame.end(), {0x80 | 126, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  } else {
    frame.push_back(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(uint64_t{n} >> shift));
  }
  // The mask goes ahead of the payload, and the receiver undoes it with the same XOR. It is fixed,
  // so the same call always writes the same bytes.
  const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  frame.insert(frame.end(), mask, mask + 4);
  for (std::size_t i = 0; i < n; ++i) frame.push_back(payload[i] ^ mask[i % 4]);
  return SendAll(fd_, frame.data(), frame.size());
}

// Makes one read at most. False means either that nothing came in time or that the stream ended;
// closed_ tells the two apart.
bool WsClient::Fill(int ms) {
  if (fd_ < 0 || closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  uint8_t bytes[65536];
  const ssize_t n = recv(fd_, bytes, sizeof bytes, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + n);
  return true;
}

// A whole frame from the buffer, or nothing yet.
std::optional<std::vector<uint8_t>> WsClient::Frame(uint8_t& opcode, bool& final) {
  // Nothing is taken from the buffer until the frame is whole, so the call can be repeated after
  // each Fill. The opcode and final flag may be set without a payload being returned and count
  // only together with one.
  if (buffer_.size() < 2) return std::nullopt;
  opcode = buffer_[0] & 0x0f;
  final = (buffer_[0] & 0x80) != 0;
  uint64_t n = buffer_[1] & 0x7f;
  std::size_t at = 2;
  // For the bytes 82 7E 01 2C the short length is 126, so two more bytes are read, n becomes 300
  // and the payload starts at 4: the buffer must hold 304 bytes.
  const std::size_t extra = n == 126 ? 2 : n == 127 ? 8 : 0;
  if (buffer_.size() < at + extra) return std::nullopt;
  if (extra > 0) {
    n = 0;
    for (std::size_t i = 0; i < extra; ++i) n = (n << 8) | buffer_[at + i];
    at += extra;
  }
  if (buffer_.size() < at + n) return std::nullopt;
  std::vector<uint8_t> payload(buffer_.begin() + static_cast<std::ptrdiff_t>(at),
                               buffer_.begin() + static_cast<std::ptrdiff_t>(at + n));
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at + n));
  return payload;
}

std::optional<std::vector<uint8_t>> WsClient::Next(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  std::vector<uint8_t> message;
  for (;;) {
    uint8_t opcode = 0;
    bool final = false;
    // Buffered frames are used up before the time is looked at, so a call with 0 ms can still
    // return a message.
    while (std::optional<std::vector<uint8_t>> payload = Frame(opcode, final)) {
      if (opcode == kClose) {
        closed_ = true;
        return std::nullopt;
      }
      if (opcode == kPing) {
        SendFrame(kPong, *payload);
        continue;
      }
      // Control frames may come between the pieces of a message; skipping them leaves the pieces
      // gathered so far untouched.
      if (opcode == kPong) continue;
      message.insert(message.end(), payload->begin(), payload->end());
      // An empty final frame yields an empty message, which is not the same as nothing.
      if (final) return message;
    }
    if (!Fill(MsLeft(until))) return std::nullopt;
  }
}

bool WsClient::ClosedWithin(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (!closed_ && Clock::now() < until) {
    // Messages are read and thrown away, since the end of the stream lies behind whatever the
    // server sent before it.
    Next(MsLeft(until));
  }
  return closed_;
}

}  // namespace net_test
