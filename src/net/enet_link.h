// The connection to the other machine, on ENet: one peer, one channel, every
// message reliable and in order (ENet resends what is lost and puts back in
// order what comes out of it). Every datagram carries a MAC of the game's
// key in ENet's checksum field, and ENet drops a datagram whose MAC is not
// right before it reads a command: without the code nobody can connect,
// disconnect, hold a place or answer for a peer. Every message is sealed
// (seal.h); one that does not open is counted and dropped. A second machine
// that tries to join is turned away. IPv6 goes through a bridge of ENet's
// own datagrams (ipv6_bridge.h).
//
// ENet's checksum hook is a plain function without a context: the key of
// the last link made is the process's, one game a process.
#pragma once

#include "net/net_side.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/address.h"
#include "net/ipv6_bridge.h"
#include "net/protocol.h"
#include "net/seal.h"

namespace net {

// Watchers a host takes at most.
constexpr int kMaxWatchers = 4;

class EnetLink {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit EnetLink(const GameKeys& keys) : keys_(keys) {}
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;
  ~EnetLink();

  // Opens UDP `port` for one player to join: on every address of this
  // machine, IPv4 and IPv6, or on `at` alone (an address, IPv6 in
  // brackets). False with `error` (the port taken, no network).
  bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error);
  // Connects to a game hosted at `to`, trying again until `patience` has
  // passed (ENet resends its connect while it is serviced), asking
  // `keepWaiting` between tries. False with `error` (a name that does not
  // resolve, nobody answering to this code).
  bool Connect(const PeerAddress& to, std::chrono::milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error);
  // Waits until a player has joined (Listen) or `until`; false at `until`.
  // Watchers set aside meanwhile hear from the host every second, so that
  // they do not give it up for silent.
  bool AwaitPlayer(TimePoint until);
  // The caller taken as the player said `first`, that it only watches: it
  // waits for the game with the other early callers, and AwaitPlayer waits
  // for a player again.
  void SetAsideWatcher(const Message& first);
  // The caller taken as the player is not one (silent, another build): it
  // is let go, and AwaitPlayer waits for a player again.
  void LetGo();

  // Sends a message (queued; Flush or Service sends it), reliably and in
  // order with the others, or unsequenced: once, maybe lost, maybe late.
  void Send(const Message& message);
  void SendUnsequenced(const Message& message);
  void Flush();
  // Takes what has come in, waiting up to `wait` for the first of it:
  // every sound message from the peer goes to `take`. Malformed packets are
  // counted and dropped.
  void Service(std::chrono::milliseconds wait, const std::function<void(const Message&)>& take);
  // The same, stopping as soon as `done` says so: what came after stays
  // for the next call.
  void ServiceUntil(std::chrono::milliseconds wait, const std::function<void(const Message&)>& take,
                    const std::function<bool()>& done);

  // Someone else calls while the game is on: `take` sees its first message
  // and says whether it stays, as a watcher (the game's input goes to it
  // too); otherwise it is told the game has its two players.
  using Caller = ENetPeer*;
  // Callers whose first message came before this was set are decided now.
  void OnCaller(std::function<bool(Caller, const Message&)> take);
  void SendTo(Caller caller, const Message& message, bool reliable = true);
  void SendToWatchers(const Message& message);
  bool HasWatchers() const { return !watchers_.empty(); }

  bool Connected() const { return peer_ != nullptr; }
  // The peer's connection ended (it left, or ENet gave up on it).
  bool Lost() const { return lost_; }
  TimePoint LastHeard() const { return lastHeard_; }
  uint64_t Dropped() const { return dropped_; }
  std::string PeerName() const;

  // Says goodbye: the queued messages go first, then the disconnect,
  // waiting at most `patience` for it to be acknowledged.
  void Close(std::chrono::milliseconds patience);

  // Bytes sent and received on the wire so far (UDP payload, ENet's own
  // headers and acknowledgements included).
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;
  uint64_t PacketsSent() const { return host_ != nullptr ? host_->totalSentPackets : 0; }
  uint64_t PacketsReceived() const { return host_ != nullptr ? host_->totalReceivedPackets : 0; }

 private:
  bool Init(std::string& error);
  // One ENet event; false when none came within `wait`.
  bool Next(std::chrono::milliseconds wait, const std::function<void(const Message&)>& take);
  void Received(const ENetEvent& event, const std::function<void(const Message&)>& take);

  void Called(const ENetEvent& event);
  void Decide(ENetPeer* caller, const std::optional<Message>& first);
  void TurnAway(ENetPeer* caller);
  // A peer has connected through the bridge (its mapping noted), or its
  // connection has ended: the bridge's place for it is free.
  void Bridged(ENetPeer* peer);
  void Gone(ENetPeer* peer);
  std::vector<std::pair<ENetPeer*, uint64_t>> bridged_;
  // A caller turned away is disconnected a while after its last word.
  void SendOff(ENetPeer* caller);
  void StopSendingOff(ENetPeer* peer);
  void DisconnectLeavers();
  struct Leaving {
    ENetPeer* peer;
    uint32_t connectId;
    TimePoint due;
  };
  std::vector<Leaving> leaving_;

  std::optional<Ipv6Bridge> bridge_;
  std::function<bool(Caller, const Message&)> onCaller_;
  std::vector<ENetPeer*> callers_, watchers_;
  std::vector<std::pair<ENetPeer*, Message>> early_;  // asked before the game began
  // A peer's messages open with their connection's opener.
  Opener& OpenerOf(ENetPeer* peer, uint8_t channel);
  // The message in a peer's packet, or nothing (counted) when it does not
  // open or does not decode.
  std::optional<Message> Open(const ENetEvent& event);
  void Seal(bool host);
  bool MakeHost(const ENetAddress* address, std::size_t peers);

  GameKeys keys_;
  // One sealer and one opener for each channel: the reliable one's
  // messages come in order, the other's in any.
  std::vector<Sealer> sealers_;
  Direction opens_ = Direction::FromHost;
  struct OpenerKey {
    ENetPeer* peer;
    uint32_t connectId;
    uint8_t channel;
    bool operator==(const OpenerKey&) const = default;
  };
  std::vector<std::pair<OpenerKey, Opener>> openers_;
  bool initialised_ = false;
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool lost_ = false;
  TimePoint lastHeard_{};
  TimePoint lastGreeting_{};
  uint64_t dropped_ = 0;
};

}  // namespace net
