/*
 * Runs the host's end of a game over WebSocket, with a server on a thread of its own. That thread
 * only queues events and writes to a pipe; the game's thread wakes on the pipe and handles the
 * queue in Drain, so the peers, watchers and inbox are touched there alone and need no lock.
 * Arrived opens and decodes each message, then puts the player's in the inbox and passes another
 * caller's first one to First. ServiceUntil hands the inbox to the game.
 */
#include "net/web_link.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace net {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A Caller is here just a connection's number in a pointer's type, never to be dereferenced; IdOf
// turns it back.
Link::Caller CallerOf(uint64_t id) { return reinterpret_cast<Link::Caller>(static_cast<uintptr_t>(id)); }
uint64_t IdOf(Link::Caller caller) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(caller)); }

// A WebSocket frame's own bytes: its header, and the mask of a client's.
uint64_t FrameBytes(std::size_t payload, bool masked) {
  // The length field grows with the payload: 200 bytes from a client count as 200 + 4 header + 4
  // mask = 208.
  const uint64_t header = payload < 126 ? 2 : payload < 65536 ? 4 : 10;
  return payload + header + (masked ? 4 : 0);
}

}  // namespace

// One sealer serves every connection, so its counter runs across them all and a single peer sees
// gaps, which an Opener accepts.
WebLink::WebLink(const GameKeys& keys, std::optional<Site> site, WebBounds bounds)
    : keys_(keys),
      sealer_(keys, Direction::FromHost, 0),
      server_(std::make_unique<WebServer>(bounds, std::move(site),
                                          std::vector<WebServer::Endpoint>{{kPlayPath, kPlayProtocol, this}})) {
  // Non-blocking at both ends: Drain can read until the pipe is empty, and a full pipe never holds
  // up the server's thread. Listen reports a failure here.
  if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

WebLink::~WebLink() {
  // The server's thread is stopped before what it hands over goes.
  server_.reset();
  for (const int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

bool WebLink::Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) {
  if (wake_[0] < 0) {
    error = "cannot make a pipe";
    return false;
  }
  return server_->Start(port, at ? at->host : "", error);
}

bool WebLink::Connect(const PeerAddress&, milliseconds, const std::function<bool()>&, std::string& error) {
  error = "a game is joined over ENet; WebSocket is the host's";
  return false;
}

// ---- the server's thread

void WebLink::Hand(Event event) {
  {
    // The event is queued before the byte is written, so that a woken Drain finds it.
    std::lock_guard<std::mutex> lock(eventsMutex_);
    events_.push_back(std::move(event));
  }
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);  // a full pipe wakes already
}

void WebLink::Opened(uint64_t id, const std::string& peer, const std::string&) {
  Hand({Event::Kind::Opened, id, std::vector<uint8_t>(peer.begin(), peer.end())});
}
void WebLink::Received(uint64_t id, std::vector<uint8_t> message) {
  Hand({Event::Kind::Message, id, std::move(message)});
}
void WebLink::Closed(uint64_t id) { Hand({Event::Kind::Closed, id, {}}); }

// ---- this thread

void WebLink::Drain() {
  char bytes[256];
  // The pipe is emptied before the queue is taken. An event arriving in between costs one needless
  // wake; in the other order its byte could be swallowed and Wait would sleep on a queued event.
  while (read(wake_[0], bytes, sizeof bytes) > 0) {
  }
  std::deque<Event> events;
  {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    // Swapping keeps the lock short, and Arrived then runs without it, so the server's thread can
    // go on queuing.
    events.swap(events_);
  }
  for (Event& e : events) Arrived(e);
}

WebLink::Peer* WebLink::Find(uint64_t id) {
  const auto p = std::find_if(peers_.begin(), peers_.end(), [id](const Peer& k) { return k.id == id; });
  return p == peers_.end() ? nullptr : &*p;
}

void WebLink::Arrived(Event& e) {
  if (e.kind == Event::Kind::Opened) {
    peers_.push_back({e.id, std::string(e.bytes.begin(), e.bytes.end()), Opener(keys_, Direction::ToHost, 0)});
    return;
  }
  if (e.kind == Event::Kind::Closed) {
    Gone(e.id);
    return;
  }
  Peer* peer = Find(e.id);
  // Messages may still be queued from a connection already dropped below.
  if (peer == nullptr) return;
  ++messagesReceived_;
  bytesReceived_ += FrameBytes(e.bytes.size(), true);
  const std::optional<std::vector<uint8_t>> plain = peer->opener.Open(e.bytes);
  std::optional<Message> m;
  if (plain) m = Decode(*plain);
  // Over TCP nothing comes twice or out of order: a message that does not
  // open is a stranger's, or a broken stream.
  if (!m) {
    ++dropped_;
    server_->Close(e.id);
    Gone(e.id);
    return;
  }
  // Any other caller is heard once, through First; its later messages must still open and decode,
  // but go nowhere.
  if (e.id == player_) {
    lastHeard_ = Clock::now();
    inbox_.push_back(std::move(*m));
  } else if (!peer->heard) {
    First(*peer, *m);
  }
  // Looked up again because First can run the outside callback, after which the earlier pointer
  // may no longer hold.
  if (Peer* still = Find(e.id)) still->heard = true;
}

// A caller's first word: the player while the host waits for one, else a
// watcher or turned away, as over ENet.
void WebLink::First(Peer& peer, const Message& m) {
  // The first message takes the seat whatever its type; SetAsideWatcher gives the seat up again if
  // it was only a watcher's.
  if (wantPlayer_ && player_ == 0) {
    player_ = peer.id;
    lost_ = false;
    lastHeard_ = Clock::now();
    inbox_.push_back(m);
  } else if (m.type == MessageType::Watch && !onCaller_) {
    // Nobody can decide yet, so the request waits for OnCaller.
    early_.emplace_back(peer.id, m);
  } else {
    Decide(peer.id, m);
  }
}

void WebLink::Decide(uint64_t id, const Message& first) {
  const bool asks = first.type == MessageType::Watch || first.type == MessageType::Rejoin;
  if (asks && onCaller_ && onCaller_(CallerOf(id), first)) {
    // A returning player may have been given the seat by the callback through TakeSeat, and must
    // not be listed as a watcher as well.
    if (id != player_) watchers_.push_back(id);
  } else {
    TurnAway(id);
  }
}

void WebLink::TurnAway(uint64_t id) {
  Message busy;
  busy.type = MessageType::Bye;
  busy.reason = ByeReason::Busy;
  // The reason is sent before the close, so that the caller can learn why.
  SendTo(CallerOf(id), busy);
  server_->Close(id);
}

// May run twice for one connection, first for a bad message and then for the server's Closed; the
// second time finds nothing. Only the loss of the present player sets lost_, and as 0 means no
// player, no connection may have that number.
void WebLink::Gone(uint64_t id) {
  if (id == player_) {
    player_ = 0;
    lost_ = true;
  }
  std::erase(watchers_, id);
  std::erase_if(early_, [id](const auto& e) { return e.first == id; });
  std::erase_if(peers_, [id](const Peer& p) { return p.id == id; });
}

// Pings the watchers still waiting for a decision, at most once a second.
void WebLink::Greet() {
  if (early_.empty() || Clock::now() - lastGreeting_ < std::chrono::seconds(1)) return;
  Message ping;
  ping.type = MessageType::Ping;
  for (const auto& [id, first] : early_) SendTo(CallerOf(id), ping);
  lastGreeting_ = Clock::now();
}

void WebLink::Wait(milliseconds wait) const {
  pollfd fd{wake_[0], POLLIN, 0};
  poll(&fd, 1, static_cast<int>(wait.count()));
}

bool WebLink::AwaitPlayer(TimePoint until) {
  wantPlayer_ = true;
  for (;;) {
    Drain();
    Greet();
    if (player_ != 0 || Clock::now() >= until) break;
    // Waits at most a second, so that Greet gets its turn. The added millisecond makes up for
    // rounding down: with 0.4 ms left the wait would be 0 and the loop would spin.
    Wait(
        std::min(milliseconds(1000), std::chrono::duration_cast<milliseconds>(until - Clock::now()) + milliseconds(1)));
  }
  wantPlayer_ = false;
  return player_ != 0;
}

// The connection stays open and only changes lists, its first message kept for OnCaller to decide
// on.
void WebLink::SetAsideWatcher(const Message& first) {
  if (player_ == 0) return;
  early_.emplace_back(player_, first);
  player_ = 0;
  inbox_.clear();
}

void WebLink::LetGo() {
  if (player_ == 0) return;
  server_->Close(player_);
  // Cleared at once, so that the Closed event to come does not count as a lost player.
  player_ = 0;
  inbox_.clear();
}

void WebLink::Send(const Message& message) {
  if (player_ != 0) SendTo(CallerOf(player_), message);
}

bool WebLink::TakeSeat(Caller caller) {
  const uint64_t id = IdOf(caller);
  if (player_ != 0 && player_ != id) server_->Close(player_);
  // The seat changes hands before the old connection's Closed is handled, so Gone will not take
  // that for the loss of the new player.
  player_ = id;
  lost_ = false;
  lastHeard_ = Clock::now();
  inbox_.clear();  // the old connection's
  return true;
}

// The unnamed flag has no effect here, as everything goes over the one TCP stream.
void WebLink::SendTo(Caller caller, const Message& message, bool) {
  std::vector<uint8_t> sealed = sealer_.Seal(Encode(message));
  ++messagesSent_;
  bytesSent_ += FrameBytes(sealed.size(), false);
  server_->Send(IdOf(caller), std::move(sealed));
}

void WebLink::SendToWatchers(const Message& message) {
  for (const uint64_t id : watchers_) SendTo(CallerOf(id), message);
}

void WebLink::OnCaller(std::function<bool(Caller, const Message&)> take) {
  onCaller_ = std::move(take);
  // The callback runs while early_ is being walked, so it must not add to it or remove from it.
  for (const auto& [id, first] : early_) Decide(id, first);
  early_.clear();
}

void WebLink::Service(milliseconds wait, const Take& take) {
  ServiceUntil(wait, take, [] { return false; });
}

// Waits only when nothing is in the inbox. Once done returns true, the remaining messages stay for
// the next call.
void WebLink::ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) {
  Drain();
  if (inbox_.empty() && wait.count() > 0) {
    Wait(wait);
    Drain();
  }
  Greet();
  // The first is taken whatever `done` says, as over ENet.
  for (bool first = true; !inbox_.empty() && (first || !done()); first = false) {
    // Taken out before the call, since take may empty the inbox, as TakeSeat does.
    const Message m = std::move(inbox_.front());
    inbox_.pop_front();
    take(m);
  }
}

std::string WebLink::PeerName() const {
  for (const Peer& p : peers_) {
    if (p.id == player_ && player_ != 0) return p.address + " (WebSocket)";
  }
  return "the other player";
}

void WebLink::Close(milliseconds patience) {
  // Brings in connections still in the queue, so that they are closed too. Each Closed event then
  // removes its peer in Drain, until none is left or patience runs out.
  Drain();
  for (const Peer& p : peers_) server_->Close(p.id);
  const TimePoint until = Clock::now() + patience;
  while (!peers_.empty() && Clock::now() < until) {
    Wait(std::chrono::duration_cast<milliseconds>(until - Clock::now()) + milliseconds(1));
    Drain();
  }
  player_ = 0;
}

}  // namespace net
