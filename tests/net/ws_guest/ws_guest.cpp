// A guest of the tests' own that joins a host over WebSocket, as a page
// does, and plays the whole game headless with the program's own network
// layer: only its link is another (the tests' WebSocket client, on the
// wire format of web_link.h). The command line is the program's:
//   fudbal_ws_guest --headless --data DIR --join 127.0.0.1:PORT CODE ...
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "build_identity.h"
#include "game/match/match_loop.h"
#include "hosts/headless/headless_host.h"
#include "hosts/run/run_options.h"
#include "hosts/run/stop_signals.h"
#include "net/link.h"
#include "net/net_game.h"
#include "net/web_link.h"
#include "net/ws_client.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Runs the link over one WebSocket client: Send seals an encoded message into one binary message,
// and ServiceUntil takes the same steps backwards before handing it to the caller. The hosting
// half of the interface is stubbed to refuse or do nothing. Once lost_ is set it stays set.
class WsGuestLink final : public net::Link {
 public:
  // The two directions are opposite, since this side seals what goes to the host and opens what
  // comes from it.
  explicit WsGuestLink(const net::GameKeys& keys)
      : sealer_(keys, net::Direction::ToHost, 0), opener_(keys, net::Direction::FromHost, 0) {}

  // Tries again every 100 ms, as the host may not be listening yet. Patience is checked only
  // between attempts, so an attempt under way can run past it by up to Open's own time limit. Only
  // the port of the address is used, because the client connects to loopback.
  bool Connect(const net::PeerAddress& to, milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override {
    const auto until = Clock::now() + patience;
    while (Clock::now() < until && keepWaiting()) {
      // A new client for each attempt: replacing the old one closes its socket and discards any
      // half-read answer.
      client_ = std::make_unique<net_test::WsClient>();
      if (client_->Open(to.port, net::kPlayPath, net::kPlayProtocol) == 101) {
        // Silence is counted from the connection on, not from the clock's zero point.
        lastHeard_ = Clock::now();
        return true;
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    error = "no WebSocket answered";
    return false;
  }
  void Send(const net::Message& message) override {
    const std::vector<uint8_t> sealed = sealer_.Seal(net::Encode(message));
    // Counts the sealed bytes without the WebSocket header and mask, and does so even if the write
    // then fails.
    bytesSent_ += sealed.size();
    ++sent_;
    if (!client_->SendBinary(sealed)) lost_ = true;
  }
  // A WebSocket runs over TCP, which keeps everything in order, so there is no separate way to
  // send out of sequence.
  void SendUnsequenced(const net::Message& message) override { Send(message); }
  // Nothing is held back here: Send hands the whole frame to the socket before it returns.
  void Flush() override {}
  void Service(milliseconds wait, const Take& take) override {
    ServiceUntil(wait, take, [] { return false; });
  }
  void ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) override {
    // The first round runs even if done() already holds, and only it waits; later rounds take what
    // has already arrived. With three messages there, the fourth call to Next finds nothing and
    // ends the loop. If done() turns true earlier, the rest stays for the next call.
    for (bool first = true; first || !done(); first = false) {
      std::optional<std::vector<uint8_t>> bytes = client_->Next(first ? static_cast<int>(wait.count()) : 0);
      if (!bytes) break;
      bytesReceived_ += bytes->size();
      ++received_;
      std::optional<std::vector<uint8_t>> plain = opener_.Open(*bytes);
      std::optional<net::Message> m;
      if (plain) m = net::Decode(*plain);
      // Either the opener refused the bytes or they did not decode. Such a message counts as
      // received and dropped but does not renew lastHeard_, so unreadable traffic does not pass
      // for a live host.
      if (!m) {
        ++dropped_;
        continue;
      }
      lastHeard_ = Clock::now();
      take(*m);
    }
    // Checked after the loop, so messages that arrived ahead of the close are handed on first.
    if (!client_->IsOpen()) lost_ = true;
  }
  bool Connected() const override { return client_->IsOpen(); }
  bool Lost() const override { return lost_; }
  TimePoint LastHeard() const override { return lastHeard_; }
  uint64_t Dropped() const override { return dropped_; }
  std::string PeerName() const override { return "the host (WebSocket)"; }
  // Sends the close frame and does not wait for an answer; the socket itself closes when the
  // client is destroyed.
  void Close(milliseconds) override { client_->SendFrame(net_test::WsClient::kClose, {}); }
  uint64_t BytesSent() const override { return bytesSent_; }
  uint64_t BytesReceived() const override { return bytesReceived_; }
  uint64_t PacketsSent() const override { return sent_; }
  uint64_t PacketsReceived() const override { return received_; }

  // A guest hosts nothing.
  bool Listen(uint16_t, const std::optional<net::PeerAddress>&, std::string& error) override {
    error = "a guest";
    return false;
  }
  bool AwaitPlayer(TimePoint) override { return false; }
  void SetAsideWatcher(const net::Message&) override {}
  void LetGo() override {}
  void OnCaller(std::function<bool(Caller, const net::Message&)>) override {}
  void SendTo(Caller, const net::Message&, bool) override {}
  void SendToWatchers(const net::Message&) override {}
  bool HasWatchers() const override { return false; }

 private:
  net::Sealer sealer_;
  net::Opener opener_;
  // Made at once so that it is never null: before Connect, IsOpen and SendFrame on an unopened
  // client simply return false.
  std::unique_ptr<net_test::WsClient> client_ = std::make_unique<net_test::WsClient>();
  bool lost_ = false;
  TimePoint lastHeard_{};
  uint64_t dropped_ = 0, bytesSent_ = 0, bytesReceived_ = 0, sent_ = 0, received_ = 0;
};

}  // namespace

// This program's link, in place of the library's.
std::unique_ptr<net::Link> net::MakeLink(const GameKeys& keys, const run::RunOptions&) {
  return std::make_unique<WsGuestLink>(keys);
}

int main(int argc, char** argv) {
  run::CatchStopSignals();
  run::RunOptions options;
  int code = 0;
  if (!run::ReadCommandLine(argc, argv, FUDBAL_VERSION, options, code)) return code;
  // Changing directory before the game starts makes the relative paths it opens begin in the data
  // directory. An empty option leaves the working directory as it is.
  if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
    std::perror(options.dataDir.c_str());
    return 2;
  }
  return net::RunNetworkGame(options, game::Main, {FUDBAL_VERSION, FUDBAL_BUILD}, headless::RunHeadless);
}
