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
#include "net/link.h"
#include "net/protocol.h"
#include "net/seal.h"

namespace net {

class EnetLink final : public Link {
 public:
  explicit EnetLink(const GameKeys& keys) : keys_(keys) {}
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;
  ~EnetLink() override;

  // Listens on every address of this machine, IPv4 and IPv6, or on `at`
  // alone (an address, IPv6 in brackets).
  bool Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) override;
  // ENet resends its connect while it is serviced; a name that does not
  // resolve, or nobody answering to this code, is the error.
  bool Connect(const PeerAddress& to, std::chrono::milliseconds patience, const std::function<bool()>& keepWaiting,
               std::string& error) override;
  // Watchers set aside meanwhile hear from the host every second, so that
  // they do not give it up for silent.
  bool AwaitPlayer(TimePoint until) override;
  void SetAsideWatcher(const Message& first) override;
  void LetGo() override;

  void Send(const Message& message) override;
  void SendUnsequenced(const Message& message) override;
  void Flush() override;
  // Malformed packets are counted and dropped.
  void Service(std::chrono::milliseconds wait, const Take& take) override;
  void ServiceUntil(std::chrono::milliseconds wait, const Take& take, const std::function<bool()>& done) override;

  void OnCaller(std::function<bool(Caller, const Message&)> take) override;
  bool TakeSeat(Caller caller) override;
  void SendTo(Caller caller, const Message& message, bool reliable = true) override;
  void SendToWatchers(const Message& message) override;
  bool HasWatchers() const override { return !watchers_.empty(); }

  bool Connected() const override { return peer_ != nullptr; }
  bool Lost() const override { return lost_; }
  TimePoint LastHeard() const override { return lastHeard_; }
  uint64_t Dropped() const override { return dropped_; }
  std::string PeerName() const override;

  // The disconnect follows the queued messages, and is waited for.
  void Close(std::chrono::milliseconds patience) override;

  // UDP payload, ENet's own headers and acknowledgements included.
  uint64_t BytesSent() const override;
  uint64_t BytesReceived() const override;
  uint64_t PacketsSent() const override { return host_ != nullptr ? host_->totalSentPackets : 0; }
  uint64_t PacketsReceived() const override { return host_ != nullptr ? host_->totalReceivedPackets : 0; }
  // The socket a wait on several transports at once polls (host_links.h).
  ENetSocket Socket() const { return host_ != nullptr ? host_->socket : ENET_SOCKET_NULL; }

 private:
  bool Init(std::string& error);
  void LetWatchersHaveAll(std::chrono::milliseconds patience);
  // One ENet event; false when none came within `wait`.
  bool Next(std::chrono::milliseconds wait, const Take& take);
  void Received(const ENetEvent& event, const Take& take);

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
