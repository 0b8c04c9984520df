// The host's side of the game over WebSocket, for a page that joins or
// watches from a browser: the connections on /play (subprotocol "fudbal")
// of the host's web server (web_server.h), which also serves the page.
// One binary message is one sealed message (seal.h), the same bytes as
// one ENet packet's on the reliable channel, on stream 0 both ways (TCP
// keeps them in order; what the game sends unsequenced goes the same way).
//
// There is no datagram MAC: the seal authenticates every message. A
// connection whose first message does not open with the game's key, or
// any later one that does not, is closed; one that says nothing is closed
// by the server after a few seconds. Only a connection whose first
// message opened can become the player or a watcher, so that without the
// code nobody holds a place.
#pragma once

#include "net/net_side.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/link.h"
#include "net/web_server.h"

namespace net {

// The WebSocket path and subprotocol of the game.
constexpr const char* kPlayPath = "/play";
constexpr const char* kPlayProtocol = "fudbal";

class WebLink final : public Link, public WebSocketEndpoint {
 public:
  // `site`: the page to serve beside the game, or none.
  WebLink(const GameKeys& keys, std::optional<Site> site, WebBounds bounds = {});
  WebLink(const WebLink&) = delete;
  WebLink& operator=(const WebLink&) = delete;
  ~WebLink() override;

  // On TCP `port`: every address, or `at` alone.
  bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) override;
  // A guest joins over ENet: here it is an error.
  bool Connect(const PeerAddress& to, std::chrono::milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override;
  // Early watchers hear from the host every second meanwhile.
  bool AwaitPlayer(TimePoint until) override;
  void SetAsideWatcher(const Message& first) override;
  void LetGo() override;

  void Send(const Message& message) override;
  void SendUnsequenced(const Message& message) override { Send(message); }
  // The server's thread sends as soon as it is handed a message.
  void Flush() override {}
  void Service(std::chrono::milliseconds wait, const Take& take) override;
  void ServiceUntil(std::chrono::milliseconds wait, const Take& take, const std::function<bool()>& done) override;

  void OnCaller(std::function<bool(Caller, const Message&)> take) override;
  bool TakeSeat(Caller caller) override;
  void SendTo(Caller caller, const Message& message, bool reliable = true) override;
  void SendToWatchers(const Message& message) override;
  bool HasWatchers() const override { return !watchers_.empty(); }

  bool Connected() const override { return player_ != 0; }
  bool Lost() const override { return lost_; }
  TimePoint LastHeard() const override { return lastHeard_; }
  uint64_t Dropped() const override { return dropped_; }
  std::string PeerName() const override;

  // Every connection is closed after what was queued for it.
  void Close(std::chrono::milliseconds patience) override;

  // WebSocket frames, their headers included (not TCP's or HTTP's).
  uint64_t BytesSent() const override { return bytesSent_; }
  uint64_t BytesReceived() const override { return bytesReceived_; }
  uint64_t PacketsSent() const override { return messagesSent_; }
  uint64_t PacketsReceived() const override { return messagesReceived_; }

  // Readable when something has come from the server's thread: for a
  // wait on several transports at once (host_links.h).
  int WakeDescriptor() const { return wake_[0]; }
  // Messages of the player taken in but not yet given to a Take.
  bool Pending() const { return !inbox_.empty(); }
  // What the server has turned away or closed for breaking its bounds.
  WebServer::Counts Tally() const { return server_->Tally(); }

  // The server's thread hands over here (and the fuzz target).
  void Opened(uint64_t id, const std::string& peer, const std::string& path) override;
  void Received(uint64_t id, std::vector<uint8_t> message) override;
  void Closed(uint64_t id) override;

 private:
  struct Event {
    enum class Kind : uint8_t { Opened, Message, Closed } kind;
    uint64_t id;
    std::vector<uint8_t> bytes;  // a message; the peer's address when opened
  };
  void Hand(Event event);

  // This thread: what the server's thread has handed over.
  struct Peer {
    uint64_t id;
    std::string address;
    Opener opener;
    bool heard = false;
  };
  void Drain();
  void Arrived(Event& event);
  void First(Peer& peer, const Message& m);
  void Decide(uint64_t id, const Message& first);
  void TurnAway(uint64_t id);
  void Greet();
  void Wait(std::chrono::milliseconds wait) const;
  Peer* Find(uint64_t id);
  void Gone(uint64_t id);

  GameKeys keys_;
  Sealer sealer_;
  std::unique_ptr<WebServer> server_;
  int wake_[2] = {-1, -1};
  std::mutex eventsMutex_;
  std::deque<Event> events_;

  std::vector<Peer> peers_;
  uint64_t player_ = 0;
  bool wantPlayer_ = false;
  std::deque<Message> inbox_;
  std::function<bool(Caller, const Message&)> onCaller_;
  std::vector<uint64_t> watchers_;
  std::vector<std::pair<uint64_t, Message>> early_;  // asked before the game began
  bool lost_ = false;
  TimePoint lastHeard_{}, lastGreeting_{};
  uint64_t dropped_ = 0, bytesSent_ = 0, bytesReceived_ = 0, messagesSent_ = 0, messagesReceived_ = 0;
};

}  // namespace net
