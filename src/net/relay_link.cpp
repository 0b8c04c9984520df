/*
 * Carries a game's messages through a relay over one WebSocket. Going out, a message is encoded,
 * sealed and sent; coming in, ServiceUntil takes frames off the socket, Frame opens and decodes
 * them, and the caller's `take` gets the result. The guest's link does this for one side; the
 * host's wraps each sealed message in a side frame and holds a sealer and an opener for each side.
 * The host picks its player in AwaitPlayer, passing over candidates with LetGo or SetAsideWatcher,
 * until OnCaller is given its callback; from then on a new side can only become a watcher or be
 * turned away.
 */
#include "net/relay_link.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "net/net_game.h"
#include "net/relay_socket.h"
#include "machine/pc/machine.h"

namespace net {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A join that finds no game at the relay yet (its host a moment late) asks
// again this often; and what the host waits for a relay's upgrade.
constexpr milliseconds kAskAgainEvery(300);
constexpr milliseconds kRelayPatience(5000);
// The host tells the relay it is still there while it waits for a player.
constexpr milliseconds kKeepEvery(20000);

std::string Where(const PeerAddress& at) {
  return (at.ipv6 ? "[" + at.host + "]" : at.host) + ":" + std::to_string(at.port);
}

milliseconds TimeLeft(Clock::time_point until) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(until - Clock::now()));
}

// What both kinds of relayed link count and how they open a message.
class RelayedLink : public Link {
 public:
  explicit RelayedLink(const GameKeys& keys) : keys_(keys) {}

  void Flush() override { socket_->Service(milliseconds(0)); }
  void Service(milliseconds wait, const Take& take) override {
    ServiceUntil(wait, take, [] { return false; });
  }
  void ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) override {
    // A socket neither open nor closed is passed over at once, without the wait. A closed one goes
    // on, so that frames it still holds are read.
    if (!socket_->Open() && !socket_->Closed()) return;
    socket_->Service(wait);
    // `done` is asked before each frame, so the frame after the one that satisfied it stays queued
    // for the next call; AwaitPlayer depends on this.
    while (!done()) {
      std::optional<std::vector<uint8_t>> frame = socket_->Next();
      if (!frame) break;
      Frame(*frame, take);
    }
    socket_->Service(milliseconds(0));
  }
  TimePoint LastHeard() const override { return lastHeard_; }
  uint64_t Dropped() const override { return dropped_; }
  void Close(milliseconds patience) override { socket_->Close(patience); }
  uint64_t BytesSent() const override { return socket_->BytesSent(); }
  uint64_t BytesReceived() const override { return socket_->BytesReceived(); }
  uint64_t PacketsSent() const override { return socket_->FramesSent(); }
  uint64_t PacketsReceived() const override { return socket_->FramesReceived(); }

 protected:
  virtual void Frame(std::span<const uint8_t> frame, const Take& take) = 0;
  // Counts the frame as dropped whether the seal or the decoding failed; the caller gets nothing
  // either way.
  std::optional<Message> Open(Opener& opener, std::span<const uint8_t> sealed) {
    const std::optional<std::vector<uint8_t>> plain = opener.Open(sealed);
    std::optional<Message> m;
    if (plain) m = Decode(*plain);
    if (!m) ++dropped_;
    return m;
  }

  GameKeys keys_;
  std::unique_ptr<RelaySocket> socket_ = std::make_unique<RelaySocket>();
  std::string relay_;
  TimePoint lastHeard_{};
  uint64_t dropped_ = 0;
};

// A guest's or a watcher's: one side, its messages verbatim.
class RelayGuestLink final : public RelayedLink {
 public:
  RelayGuestLink(const GameKeys& keys, std::string gameId, RelayRole role)
      : RelayedLink(keys),
        gameId_(std::move(gameId)),
        role_(role),
        sealer_(keys, Direction::ToHost),
        opener_(keys, Direction::FromHost) {}

  bool Listen(uint16_t, const std::optional<PeerAddress>&, std::string& error) override {
    error = "a guest's link hosts nothing";
    return false;
  }
  bool AwaitPlayer(TimePoint) override { return false; }
  void SetAsideWatcher(const Message&) override {}
  void LetGo() override {}

  // The relay closes a side that comes to no game: asked again until the
  // host is there or patience runs out.
  bool Connect(const PeerAddress& to, milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override {
    relay_ = Where(to);
    const auto until = Clock::now() + patience;
    // Each round starts with a new socket. A connection that was made proves little, since the
    // relay may close it a moment later; it counts once it is still open after a service of
    // kAskAgainEvery.
    while (keepWaiting()) {
      socket_ = std::make_unique<RelaySocket>();
      if (socket_->Connect(to.host, to.port, gameId_, role_, TimeLeft(until), error)) {
        socket_->Service(kAskAgainEvery);
        if (socket_->Open()) {
          lastHeard_ = Clock::now();
          std::fprintf(stderr, "fudbal: connected to the relay at %s\n", relay_.c_str());
          return true;
        }
        error = "the relay at " + relay_ + " has no game " + gameId_ + " (has its host started?)";
      }
      // With 300 ms or less left no further round is begun: a patience of 5000 ms ends the asking
      // at a failure from 4700 ms on. `error` keeps the last round's reason.
      if (Clock::now() + kAskAgainEvery >= until) return false;
    }
    return false;
  }

  void Send(const Message& message) override {
    // Without an open socket the message is dropped without a word; the caller can tell by
    // Connected() or Lost().
    if (socket_->Open()) socket_->Send(sealer_.Seal(Encode(message)));
  }
  void SendUnsequenced(const Message& message) override { Send(message); }
  void OnCaller(std::function<bool(Caller, const Message&)>) override {}
  void SendTo(Caller, const Message&, bool = true) override {}
  void SendToWatchers(const Message&) override {}
  bool HasWatchers() const override { return false; }
  bool Connected() const override { return socket_->Open(); }
  bool Lost() const override { return socket_->Closed(); }
  std::string PeerName() const override { return "the host through the relay at " + relay_; }

 private:
  void Frame(std::span<const uint8_t> frame, const Take& take) override {
    const std::optional<Message> m = Open(opener_, frame);
    if (!m) return;
    // Only a message that opened and decoded counts as hearing the host; other frames from the
    // relay do not.
    lastHeard_ = Clock::now();
    take(*m);
  }

  std::string gameId_;
  RelayRole role_;
  Sealer sealer_;
  Opener opener_;
};

// The host's: every side on one connection, each with its own sealer (so
// that what one side was sent does not open at another) and opener. Which
// side plays, which wait for the game and which watch is decided as over
// ENet (enet_link.h).
class RelayHostLink final : public RelayedLink {
 public:
  RelayHostLink(const GameKeys& keys, std::string gameId) : RelayedLink(keys), gameId_(std::move(gameId)) {}

  bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) override {
    if (!at) {
      error = "no relay's address";
      return false;
    }
    relay_ = Where(*at);
    if (!socket_->Connect(at->host, port, gameId_, RelayRole::Host, kRelayPatience, error)) return false;
    socket_->Service(kAskAgainEvery);
    if (socket_->Open()) return true;
    error = "the relay at " + relay_ + " refused the game (full, or this game's id taken)";
    return false;
  }
  // The relay gone (stopped, or the game dropped) ends the wait: nobody
  // could come any more.
  bool AwaitPlayer(TimePoint until) override {
    while (!peer_) {
      KeepUp();
      if (socket_->Closed()) {
        std::fprintf(stderr, "fudbal: the relay at %s closed the game (stopped, or the game quiet too long)\n",
                     relay_.c_str());
        throw pc::ProgramExit{kExitLost};
      }
      // The wait is cut to 100 ms so that KeepUp and the check for a closed socket get their turn.
      // Reading stops as soon as Joined sets peer_: the candidate's first message stays in the
      // socket for the next service instead of being lost to the empty `take`.
      ServiceUntil(
          std::min(TimeLeft(until), milliseconds(100)), [](const Message&) {}, [this] { return peer_.has_value(); });
      if (!peer_ && Clock::now() >= until) return false;
    }
    return true;
  }
  void SetAsideWatcher(const Message& first) override {
    if (!peer_) return;
    // The side stays in sides_, so its sealer and opener are ready when OnCaller decides it.
    early_.emplace_back(*peer_, first);
    NextCandidate();
  }
  void LetGo() override {
    if (!peer_) return;
    Dismiss(*peer_);
    NextCandidate();
  }
  bool Connect(const PeerAddress&, milliseconds, const std::function<bool()>&, std::string& error) override {
    error = "a host's link joins nothing";
    return false;
  }

  void Send(const Message& message) override {
    if (peer_) SendTo(CallerOf(*peer_), message);
  }
  void SendUnsequenced(const Message& message) override { Send(message); }
  void OnCaller(std::function<bool(Caller, const Message&)> take) override {
    // Set before the loop, because Decide turns watchers away while onCaller_ is empty.
    onCaller_ = std::move(take);
    for (const auto& [side, first] : early_) Decide(side, first);
    early_.clear();
  }
  void SendTo(Caller caller, const Message& message, bool = true) override {
    const auto it = sides_.find(SideOf(caller));
    if (it == sides_.end() || !socket_->Open()) return;
    socket_->Send(EncodeSideFrame(SideKind::Data, it->first, it->second.sealer.Seal(Encode(message))));
  }
  void SendToWatchers(const Message& message) override {
    for (const uint8_t w : watchers_) SendTo(CallerOf(w), message);
  }
  bool HasWatchers() const override { return !watchers_.empty(); }
  bool Connected() const override { return peer_.has_value() && socket_->Open(); }
  bool Lost() const override { return lost_ || socket_->Closed(); }
  std::string PeerName() const override { return "the guest through the relay at " + relay_; }

 private:
  struct Side {
    Sealer sealer;
    Opener opener;
  };
  // A Caller is only a label here: side 3 becomes the pointer value 3, which this class converts
  // back and never dereferences.
  static Caller CallerOf(uint8_t side) { return reinterpret_cast<Caller>(static_cast<uintptr_t>(side)); }
  static uint8_t SideOf(Caller caller) { return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(caller)); }

  void Frame(std::span<const uint8_t> frame, const Take& take) override {
    const std::optional<SideFrame> f = DecodeSideFrame(frame);
    if (!f) return void(++dropped_);
    if (f->kind == SideKind::Joined) return Joined(f->side);
    if (f->kind == SideKind::Left) return SideLeft(f->side);
    if (f->kind == SideKind::Data) Data(f->side, f->bytes, take);
  }
  void Joined(uint8_t side) {
    // emplace keeps an existing entry, so the old one goes first: a side number used again must
    // start with a fresh sealer and opener.
    sides_.erase(side);
    sides_.emplace(side, Side{Sealer(keys_, Direction::FromHost), Opener(keys_, Direction::ToHost)});
    // Before the game the first caller is taken as the player; during it
    // every caller is decided by its first message.
    if (!peer_ && !onCaller_) {
      peer_ = side;
      lost_ = false;
      lastHeard_ = Clock::now();
    } else {
      callers_.push_back(side);
    }
  }
  // A side that came while the candidate had not yet spoken, and has not
  // spoken itself, is the next candidate (before the game).
  void NextCandidate() {
    // The caller that has waited longest becomes the candidate, and its silence is counted from
    // now, not from the one before it. With nobody waiting, peer_ stays empty and the next side to
    // join is taken.
    peer_.reset();
    if (callers_.empty() || onCaller_) return;
    peer_ = callers_.front();
    callers_.erase(callers_.begin());
    lastHeard_ = Clock::now();
  }
  void SideLeft(uint8_t side) {
    if (peer_ == side) {
      peer_.reset();
      lost_ = true;
    }
    // The number is struck from each list, so that a later side with the same number inherits no
    // role.
    std::erase(callers_, side);
    std::erase(watchers_, side);
    std::erase_if(early_, [side](const auto& e) { return e.first == side; });
    sides_.erase(side);
  }
  void Data(uint8_t side, std::span<const uint8_t> sealed, const Take& take) {
    const auto it = sides_.find(side);
    if (it == sides_.end()) return;
    // Opened before the side's role is looked at, so an unreadable message counts as dropped
    // whether player, caller or watcher sent it.
    const std::optional<Message> m = Open(it->second.opener, sealed);
    if (peer_ == side) {
      if (!m) return;
      lastHeard_ = Clock::now();
      return take(*m);
    }
    const auto caller = std::find(callers_.begin(), callers_.end(), side);
    if (caller == callers_.end()) return;
    // A caller has one message to be decided by: it leaves the list before the decision, and what
    // a watcher sends later is ignored by the test above.
    callers_.erase(caller);
    if (m && m->type == MessageType::Watch && !onCaller_) return void(early_.emplace_back(side, *m));
    Decide(side, m);
  }
  void Decide(uint8_t side, const std::optional<Message>& first) {
    // onCaller_ is asked about a Watch alone; another type, an unreadable first message or a
    // refusal ends in Busy.
    if (first && first->type == MessageType::Watch && onCaller_ && onCaller_(CallerOf(side), *first)) {
      watchers_.push_back(side);
      return;
    }
    Message busy;
    busy.type = MessageType::Bye;
    busy.reason = ByeReason::Busy;
    SendTo(CallerOf(side), busy);
    // Last, because Dismiss erases the sealer that the Bye needs.
    Dismiss(side);
  }
  // The relay writes what was sent to the side before it closes it.
  void Dismiss(uint8_t side) {
    socket_->Send(EncodeSideFrame(SideKind::Left, side));
    sides_.erase(side);
  }
  void KeepUp() {
    // keptAt_ starts at construction, so the first Keep goes out after 20 seconds at the earliest.
    // Only AwaitPlayer calls this.
    if (Clock::now() - keptAt_ < kKeepEvery) return;
    socket_->Send(EncodeSideFrame(SideKind::Keep, 0));
    keptAt_ = Clock::now();
  }

  std::string gameId_;
  std::map<uint8_t, Side> sides_;
  std::optional<uint8_t> peer_;
  std::vector<uint8_t> callers_, watchers_;
  std::vector<std::pair<uint8_t, Message>> early_;
  std::function<bool(Caller, const Message&)> onCaller_;
  bool lost_ = false;
  TimePoint keptAt_ = Clock::now();
};

}  // namespace

std::unique_ptr<Link> MakeRelayLink(const GameKeys& keys, const std::string& gameId, RelayRole role) {
  if (role == RelayRole::Host) return std::make_unique<RelayHostLink>(keys, gameId);
  // Guest and watcher share a link; the role only changes what Connect passes to the socket.
  return std::make_unique<RelayGuestLink>(keys, gameId, role);
}

}  // namespace net
