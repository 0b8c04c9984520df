// The page's link: the browser's WebSocket to the host that served the page
// (ws://HOST:PORT/play, or wss:// on a secure page), subprotocol "fudbal".
// A game through a relay is relay_link.cpp's, over the page's RelaySocket
// (relay_socket_web.cpp).
// Each binary message is one sealed message, the bytes an ENet packet of
// the reliable channel carries; TCP keeps them in order, so both kinds of
// send go on that one stream, in the order they are made. A page only
// joins or watches: it cannot listen, and has no callers of its own.
//
// The socket is the page's one (page_socket.h).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "net/link.h"
#include "net/page_socket.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A connect that failed is tried again after this, until its patience is
// out; a connect still under way asks whether to keep waiting this often.
constexpr milliseconds kRetryAfter(500);
constexpr milliseconds kLookWhileConnecting(200);

// A WebSocket frame's header as it crosses the wire: 2 bytes, the longer
// length's 2 or 8, and a client's 4-byte mask.
uint64_t FrameBytes(std::size_t payload, bool masked) {
  const uint64_t length = payload < 126 ? 0 : payload < 65536 ? 2 : 8;
  return payload + 2 + length + (masked ? 4 : 0);
}

class PageLink final : public Link {
 public:
  // `role`: the first frame, a relay's (0: none).
  PageLink(const GameKeys& keys, std::string path, std::string protocol, uint8_t role)
      : sealer_(keys, Direction::ToHost),
        opener_(keys, Direction::FromHost),
        path_(std::move(path)),
        protocol_(std::move(protocol)),
        role_(role) {}
  ~PageLink() override { fudbal_ws_close(); }

  bool Listen(uint16_t, const std::optional<PeerAddress>&, std::string& error) override {
    error = "a page cannot host a game: the native program hosts it";
    return false;
  }
  bool AwaitPlayer(TimePoint) override { return false; }
  void SetAsideWatcher(const Message&) override {}
  void LetGo() override {}

  bool Connect(const PeerAddress& to, milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override {
    const std::string host = to.ipv6 ? "[" + to.host + "]" : to.host;
    name_ = host + ":" + std::to_string(to.port);
    const std::string url = (fudbal_ws_secure() != 0 ? "wss://" : "ws://") + name_ + path_;
    const TimePoint until = SteadyClock::now() + patience;
    for (;;) {
      fudbal_ws_open(url.c_str(), protocol_.c_str(), role_);
      while (fudbal_ws_state() == kConnecting && SteadyClock::now() < until && keepWaiting()) {
        fudbal_ws_wait(static_cast<int>(kLookWhileConnecting.count()));
      }
      if (fudbal_ws_state() == kOpen) {
        connected_ = true;
        lastHeard_ = SteadyClock::now();
        std::fprintf(stderr, "fudbal: connected to %s\n", name_.c_str());
        return true;
      }
      fudbal_ws_close();
      if (SteadyClock::now() >= until || !keepWaiting()) break;
      fudbal_ws_pause(static_cast<int>(kRetryAfter.count()));
    }
    error = "nobody answered at " + url + " (check the link: its address is the host's, and the host must be running)";
    return false;
  }

  void Send(const Message& message) override {
    const std::vector<uint8_t> bytes = sealer_.Seal(Encode(message));
    fudbal_ws_send(bytes.data(), static_cast<int>(bytes.size()));
    bytesSent_ += FrameBytes(bytes.size(), true);
    packetsSent_ += 1;
  }
  void SendUnsequenced(const Message& message) override { Send(message); }
  // Each message left as it was sent.
  void Flush() override {}

  void Service(milliseconds wait, const Take& take) override {
    ServiceUntil(wait, take, [] { return false; });
  }
  void ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) override {
    if (fudbal_ws_next_size() < 0) fudbal_ws_wait(static_cast<int>(wait.count()));
    while (!done() && fudbal_ws_next_size() >= 0) TakeOne(take);
    if (connected_ && fudbal_ws_state() == kEnded) lost_ = true;
  }

  // Nobody calls a page.
  void OnCaller(std::function<bool(Caller, const Message&)>) override {}
  void SendTo(Caller, const Message&, bool) override {}
  void SendToWatchers(const Message&) override {}
  bool HasWatchers() const override { return false; }

  bool Connected() const override { return connected_ && !lost_; }
  bool Lost() const override { return lost_; }
  TimePoint LastHeard() const override { return lastHeard_; }
  uint64_t Dropped() const override { return dropped_; }
  std::string PeerName() const override { return name_; }

  // The browser sends what was given it before the close; the page waits
  // for the end, at most `patience`, so that it leaves before the run ends.
  void Close(milliseconds patience) override {
    fudbal_ws_close();
    const TimePoint until = SteadyClock::now() + patience;
    while (fudbal_ws_state() != kEnded && SteadyClock::now() < until) {
      fudbal_ws_wait(static_cast<int>(std::chrono::duration_cast<milliseconds>(until - SteadyClock::now()).count()) +
                     1);
      while (fudbal_ws_next_size() >= 0) TakeOne([](const Message&) {});
    }
    connected_ = false;
  }

  // The frames' bytes, headers included (not TCP's own).
  uint64_t BytesSent() const override { return bytesSent_; }
  uint64_t BytesReceived() const override { return bytesReceived_; }
  uint64_t PacketsSent() const override { return packetsSent_; }
  uint64_t PacketsReceived() const override { return packetsReceived_; }

 private:
  void TakeOne(const Take& take) {
    std::vector<uint8_t> sealed(static_cast<std::size_t>(fudbal_ws_next_size()));
    fudbal_ws_take(sealed.data());
    bytesReceived_ += FrameBytes(sealed.size(), false);
    packetsReceived_ += 1;
    std::optional<Message> m;
    if (const std::optional<std::vector<uint8_t>> plain = opener_.Open(sealed)) m = Decode(*plain);
    if (!m) {
      dropped_ += 1;
      return;
    }
    lastHeard_ = SteadyClock::now();
    take(*m);
  }

  Sealer sealer_;
  Opener opener_;
  std::string path_, protocol_;
  uint8_t role_;
  std::string name_;
  bool connected_ = false, lost_ = false;
  TimePoint lastHeard_{};
  uint64_t dropped_ = 0;
  uint64_t bytesSent_ = 0, bytesReceived_ = 0, packetsSent_ = 0, packetsReceived_ = 0;
};

}  // namespace

std::unique_ptr<Link> MakeLink(const GameKeys& keys, const run::RunOptions&) {
  return std::make_unique<PageLink>(keys, "/play", "fudbal", 0);
}

}  // namespace net
