// IPv6 for a network library that has only IPv4: Debian's ENet (1.3) keeps
// 32-bit addresses. The game's ENet datagrams are carried unchanged between
// an IPv6 socket and ENet's socket on this machine: each IPv6 address the
// bridge talks to gets a loopback IPv4 port of its own, where ENet sees that
// peer, so that ENet's own rules (one player, the others turned away) hold
// as they do over IPv4. Nothing of the game's messages is read here.
#pragma once

#include "net/net_side.h"

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace net {

// 127.0.0.1:port, as the sockets API takes it.
sockaddr_in LoopbackAddress(uint16_t port);

class Ipv6Bridge {
 public:
  Ipv6Bridge() = default;
  Ipv6Bridge(const Ipv6Bridge&) = delete;
  Ipv6Bridge& operator=(const Ipv6Bridge&) = delete;
  ~Ipv6Bridge();

  // The guest: carries the datagrams of ENet's socket at 127.0.0.1:enetPort
  // to [address]:port (an IPv6 address, not a name) and back; ENet connects
  // to 127.0.0.1:LocalPort(). Both sockets are connected, so that nobody
  // else's datagrams come through either way. False with `error`.
  bool Reach(const std::string& address, uint16_t port, uint16_t enetPort, std::string& error);
  // The host: IPv6 datagrams to [address]:port (every address when empty)
  // go to ENet on 127.0.0.1:port. False when this machine has no IPv6 (the
  // game is then hosted on IPv4 alone) or not that address.
  bool Serve(uint16_t port, const std::string& address);
  // The guest's stand-in for the host.
  uint16_t LocalPort() const { return guestPort_; }
  // The IPv6 peer ENet sees at 127.0.0.1:localPort, "[addr]:port"; none
  // when that port is not one of the bridge's.
  std::optional<std::string> NameOf(uint16_t localPort) const;
  // The mapping ENet sees at 127.0.0.1:localPort now, by a number never
  // given twice (a port may be given again to a later one).
  std::optional<uint64_t> MappingAt(uint16_t localPort) const;
  // ENet's connection through that mapping has ended: its place is free.
  void Forget(uint64_t mapping);

 private:
  struct Mapping {
    sockaddr_in6 remote{};
    uint64_t id = 0;
    int v4 = -1;  // bound to 127.0.0.1, ENet's peer there
    uint16_t localPort = 0;
    sockaddr_in enet{};     // where ENet's socket is
    bool answered = false;  // ENet has sent something back
  };
  bool AddMapping(const sockaddr_in6& remote, const sockaddr_in& enet);
  void Drop(std::vector<Mapping>::iterator m);
  void DropForgotten();
  // Room for one more: the oldest address ENet never answered (stray
  // datagrams) gives way. False when every one is a live peer.
  bool MakeRoom();
  void Run();
  void FromPeer();
  void FromEnet(Mapping& m);

  int v6_ = -1;
  std::optional<sockaddr_in> hostEnet_;  // the host's ENet, for every mapping
  uint16_t guestPort_ = 0;
  mutable std::mutex mutex_;  // the mappings, read by NameOf; the ports forgotten
  std::vector<Mapping> mappings_;
  std::vector<uint64_t> forgotten_;
  uint64_t nextId_ = 1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace net
