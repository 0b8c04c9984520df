#include "net/relay_socket.h"

#include "net/page_socket.h"

namespace net {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A connect under way is looked at this often.
constexpr milliseconds kLookWhileConnecting(100);

}  // namespace

// The page's one socket: a RelaySocket owns it from its Connect on, so that
// one made to replace it closes nothing it did not open.
struct RelaySocket::Socket {
  bool owned = false;
  uint64_t bytesSent = 0, bytesReceived = 0, framesSent = 0, framesReceived = 0;
};

RelaySocket::RelaySocket() : socket_(std::make_unique<Socket>()) {}

RelaySocket::~RelaySocket() {
  if (socket_->owned) fudbal_ws_close();
}

bool RelaySocket::Connect(const std::string& host, uint16_t port, const std::string& gameId, RelayRole role,
                          std::chrono::milliseconds patience, std::string& error) {
  const std::string where =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  const std::string url =
      (fudbal_ws_secure() != 0 ? "wss://" : "ws://") + where + std::string(kRelayPathPrefix) + gameId;
  fudbal_ws_open(url.c_str(), std::string(kRelayProtocol).c_str(), static_cast<int>(role));
  socket_->owned = true;
  socket_->bytesSent += 1;  // the role's frame, sent on the upgrade
  socket_->framesSent += 1;
  const auto until = Clock::now() + patience;
  while (fudbal_ws_state() == kConnecting && Clock::now() < until) {
    fudbal_ws_wait(static_cast<int>(kLookWhileConnecting.count()));
  }
  if (Open()) return true;
  error = "no relay answered at " + where;
  return false;
}

// The browser queues what it is given: nothing waits here.
void RelaySocket::Send(std::span<const uint8_t> frame) {
  if (!Open()) return;
  fudbal_ws_send(frame.data(), static_cast<int>(frame.size()));
  socket_->bytesSent += frame.size();
  socket_->framesSent += 1;
}

void RelaySocket::Service(std::chrono::milliseconds wait) {
  if (socket_->owned && fudbal_ws_next_size() < 0) fudbal_ws_wait(static_cast<int>(wait.count()));
}

std::optional<std::vector<uint8_t>> RelaySocket::Next() {
  const int size = socket_->owned ? fudbal_ws_next_size() : -1;
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> frame(static_cast<std::size_t>(size));
  fudbal_ws_take(frame.data());
  socket_->bytesReceived += frame.size();
  socket_->framesReceived += 1;
  return frame;
}

bool RelaySocket::Open() const { return socket_->owned && fudbal_ws_state() == kOpen; }
bool RelaySocket::Closed() const { return socket_->owned && fudbal_ws_state() == kEnded; }

// The browser sends what it was given before the close: the wait is for
// the end, so that the page leaves before the run ends.
void RelaySocket::Close(std::chrono::milliseconds patience) {
  if (!socket_->owned) return;
  fudbal_ws_close();
  const auto until = Clock::now() + patience;
  while (fudbal_ws_state() != kEnded && Clock::now() < until) {
    fudbal_ws_wait(static_cast<int>(kLookWhileConnecting.count()));
    while (Next()) {
    }
  }
}

uint64_t RelaySocket::BytesSent() const { return socket_->bytesSent; }
uint64_t RelaySocket::BytesReceived() const { return socket_->bytesReceived; }
uint64_t RelaySocket::FramesSent() const { return socket_->framesSent; }
uint64_t RelaySocket::FramesReceived() const { return socket_->framesReceived; }

}  // namespace net
