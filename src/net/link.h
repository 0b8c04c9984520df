// The connection to the other machine, whatever carries it: what the start
// of a game (handshake.h), the game itself (net_game.cpp) and its watchers
// need of a transport. Every message is sealed (seal.h) on the way out and
// opened on the way in; one that does not open is counted and dropped, so
// that above this line only the other side's own messages are seen. Each
// transport says in its own header how it keeps strangers out before that.
#pragma once

#include "net/net_side.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/address.h"
#include "net/protocol.h"
#include "net/seal.h"

namespace run {
struct RunOptions;
}

namespace net {

// Watchers a host takes at most.
constexpr int kMaxWatchers = 4;

class Link {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Take = std::function<void(const Message&)>;
  // Someone besides the player who called; the transport's own handle.
  using Caller = void*;

  virtual ~Link() = default;

  // ---- the host
  // Opens `port` for one player to join: on every address of this machine,
  // or on `at` alone. False with `error` (the port taken, no network).
  virtual bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) = 0;
  // Waits until a player has called or `until`; false at `until`.
  virtual bool AwaitPlayer(TimePoint until) = 0;
  // The caller taken as the player said `first`, that it only watches: it
  // waits for the game with the other early callers, and AwaitPlayer waits
  // for a player again.
  virtual void SetAsideWatcher(const Message& first) = 0;
  // The caller taken as the player is not one (silent, another build): it
  // is let go, and AwaitPlayer waits for a player again.
  virtual void LetGo() = 0;

  // ---- the guest
  // Connects to a game hosted at `to`, trying again until `patience` has
  // passed, asking `keepWaiting` between tries. False with `error`.
  virtual bool Connect(const PeerAddress& to, std::chrono::milliseconds patience,
                       const std::function<bool()>& keepWaiting, std::string& error) = 0;

  // ---- both
  // Sends a message (queued; Flush or Service sends it), reliably and in
  // order with the others, or unsequenced: once, maybe lost, maybe late,
  // where the transport has such a way.
  virtual void Send(const Message& message) = 0;
  virtual void SendUnsequenced(const Message& message) = 0;
  virtual void Flush() = 0;
  // Takes what has come in, waiting up to `wait` for the first of it:
  // every message from the peer goes to `take`.
  virtual void Service(std::chrono::milliseconds wait, const Take& take) = 0;
  // The same, stopping as soon as `done` says so: what came after stays
  // for the next call.
  virtual void ServiceUntil(std::chrono::milliseconds wait, const Take& take, const std::function<bool()>& done) = 0;

  // Someone else calls while the game is on: `take` sees its first message
  // (a watch or a rejoin) and says whether it stays, as a watcher (the
  // game's input goes to it too) or in the seat it took; otherwise it is told the game has its two players. Callers
  // whose first message came before this was set are decided now.
  virtual void OnCaller(std::function<bool(Caller, const Message&)> take) = 0;
  // The caller is the player back on a new connection: from now on it is
  // the peer, and the player's old connection, if any, is let go. False
  // where the transport cannot (the caller is then turned away).
  virtual bool TakeSeat(Caller /*caller*/) { return false; }
  virtual void SendTo(Caller caller, const Message& message, bool reliable = true) = 0;
  virtual void SendToWatchers(const Message& message) = 0;
  virtual bool HasWatchers() const = 0;

  virtual bool Connected() const = 0;
  // The peer's connection ended (it left, or the transport gave up on it).
  virtual bool Lost() const = 0;
  virtual TimePoint LastHeard() const = 0;
  // Messages from anyone that did not open or decode.
  virtual uint64_t Dropped() const = 0;
  virtual std::string PeerName() const = 0;

  // Says goodbye: the queued messages go first, waiting at most `patience`
  // for them to leave.
  virtual void Close(std::chrono::milliseconds patience) = 0;

  // What has crossed the wire so far, the transport's own bytes included.
  virtual uint64_t BytesSent() const = 0;
  virtual uint64_t BytesReceived() const = 0;
  virtual uint64_t PacketsSent() const = 0;
  virtual uint64_t PacketsReceived() const = 0;

  // Where a browser opens the game once the host listens
  // ("http://ADDRESS:PORT/"), when it serves the page; "" otherwise.
  virtual std::string PageAddress() const { return {}; }
};

// The link a run's network options ask for, with the game's keys: each
// build has its own (the native one on ENet; the page's on its WebSocket).
std::unique_ptr<Link> MakeLink(const GameKeys& keys, const run::RunOptions& options);

}  // namespace net
