// A host's link: a player, and watchers, from either transport, ENet (the
// program) or WebSocket (a page, web_link.h). The first caller whose first
// word opens on either becomes the candidate player, as on one transport;
// the other transport meanwhile takes only watchers and turns players
// away. A wait ends when either has something: one poll on ENet's socket
// and the descriptor the web server's thread writes to when it hands a
// message over, so that nothing is polled in a loop.
#pragma once

#include "net/net_side.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/link.h"

namespace run {
struct RunOptions;
}

namespace net {

class EnetLink;
class WebLink;

// The link of `--host`: ENet and, unless --no-web, WebSocket with the page.
// Where the web side is not built in it says so once and is ENet alone.
std::unique_ptr<Link> MakeHostLinks(const GameKeys& keys, const run::RunOptions& options);

class HostLinks final : public Link {
 public:
  // `web` may be none: ENet alone. `servesPage`: the web side has the
  // site, and the page's address is told; `pageNote` is said once the
  // port is open.
  HostLinks(std::unique_ptr<EnetLink> enet, std::unique_ptr<WebLink> web, bool servesPage, std::string pageNote);
  ~HostLinks() override;

  // ENet's port must open; the web side's failing is said, and the game is
  // hosted on ENet alone.
  bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) override;
  bool Connect(const PeerAddress& to, std::chrono::milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override;
  bool AwaitPlayer(TimePoint until) override;
  void SetAsideWatcher(const Message& first) override;
  void LetGo() override;

  void Send(const Message& message) override;
  void SendUnsequenced(const Message& message) override;
  void Flush() override;
  void Service(std::chrono::milliseconds wait, const Take& take) override;
  void ServiceUntil(std::chrono::milliseconds wait, const Take& take, const std::function<bool()>& done) override;

  void OnCaller(std::function<bool(Caller, const Message&)> take) override;
  // The player back on either transport: the old one lets its player go.
  bool TakeSeat(Caller caller) override;
  void SendTo(Caller caller, const Message& message, bool reliable = true) override;
  void SendToWatchers(const Message& message) override;
  bool HasWatchers() const override;

  bool Connected() const override;
  bool Lost() const override;
  TimePoint LastHeard() const override;
  uint64_t Dropped() const override;
  std::string PeerName() const override;
  void Close(std::chrono::milliseconds patience) override;
  uint64_t BytesSent() const override;
  uint64_t BytesReceived() const override;
  uint64_t PacketsSent() const override;
  uint64_t PacketsReceived() const override;
  std::string PageAddress() const override { return page_; }

 private:
  std::vector<Link*> Links() const;
  // Waits up to `wait` for either; whether ENet's socket has something.
  bool Wait(std::chrono::milliseconds wait) const;

  std::unique_ptr<EnetLink> enet_;
  std::unique_ptr<WebLink> web_;
  bool servesPage_;
  std::string pageNote_;
  std::string page_;
  Link* active_ = nullptr;                        // the one with the player
  bool enetMore_ = false;                         // ENet may hold events a `done` left
  std::vector<std::pair<Caller, Link*>> owners_;  // the watchers' transports
};

}  // namespace net
