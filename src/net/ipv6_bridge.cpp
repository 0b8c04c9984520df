/*
 * Carries datagrams between IPv6 peers and an ENet that listens on IPv4 loopback. Each remote
 * address gets a mapping with a loopback socket of its own, so ENet tells peers apart by port, and
 * NameOf and MappingAt lead from that port back to the peer. Reach sets up a guest's one mapping;
 * Serve lets a host's mappings arise as datagrams come in. Either starts the thread that runs Run
 * until the destructor stops it. From then on that thread alone changes the mappings, locking for
 * each change but not for its own reads; other threads lock to read.
 */
#include "net/ipv6_bridge.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace net {
namespace {

// A host talks to a handful of would-be players at most; more are dropped.
constexpr std::size_t kMaxMappings = 8;
// Nothing wakes the poll for a stop or a Forget, so on a quiet line either may wait this long to
// be noticed.
constexpr int kPollMs = 20;

bool SameAddress(const sockaddr_in6& a, const sockaddr_in6& b) {
  // Compared by field, leaving out the flow label, which does not identify a peer. The scope tells
  // apart equal link-local addresses on two interfaces.
  return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0 &&
         a.sin6_scope_id == b.sin6_scope_id;
}

std::string Name(const sockaddr_in6& a) {
  char text[INET6_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
  return "[" + std::string(text) + "]:" + std::to_string(ntohs(a.sin6_port));
}

}  // namespace

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

Ipv6Bridge::~Ipv6Bridge() {
  stop_ = true;
  // The thread must end before the sockets it uses are closed. It is not joinable if Reach or
  // Serve failed or was never called.
  if (thread_.joinable()) thread_.join();
  for (const Mapping& m : mappings_) close(m.v4);
  if (v6_ >= 0) close(v6_);
}

bool Ipv6Bridge::AddMapping(const sockaddr_in6& remote, const sockaddr_in& enet) {
  Mapping m;
  m.remote = remote;
  m.v4 = socket(AF_INET, SOCK_DGRAM, 0);
  // Port 0 lets the system choose; getsockname then reads back the port by which ENet will know
  // this remote.
  sockaddr_in any = LoopbackAddress(0);
  socklen_t length = sizeof any;
  if (m.v4 < 0 || bind(m.v4, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      getsockname(m.v4, reinterpret_cast<sockaddr*>(&any), &length) != 0) {
    if (m.v4 >= 0) close(m.v4);
    return false;
  }
  m.localPort = ntohs(any.sin_port);
  // The system may give a closed socket's port to a later mapping, but an id is not used twice, so
  // a late Forget cannot hit a newcomer.
  m.id = nextId_++;
  m.enet = enet;
  const std::lock_guard lock(mutex_);
  mappings_.push_back(m);
  return true;
}

bool Ipv6Bridge::Reach(const std::string& address, uint16_t port, uint16_t enetPort, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET6;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST;  // an address, never a name to look up
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr) {
    error = "[" + address + "] is not an IPv6 address";
    return false;
  }
  sockaddr_in6 remote{};
  std::memcpy(&remote, found->ai_addr, sizeof remote);
  freeaddrinfo(found);
  v6_ = socket(AF_INET6, SOCK_DGRAM, 0);
  const sockaddr_in enet = LoopbackAddress(enetPort);
  // Connecting a UDP socket sends nothing, but it makes the system find a route, so a missing one
  // shows here. It also limits the socket to datagrams from this remote. The order matters:
  // front() exists only once AddMapping has succeeded.
  if (v6_ < 0 || connect(v6_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 ||
      !AddMapping(remote, enet) ||
      connect(mappings_.front().v4, reinterpret_cast<const sockaddr*>(&enet), sizeof enet) != 0) {
    error = "this machine has no IPv6 route to [" + address + "]";
    return false;
  }
  // `hostEnet_` stays unset for a guest, which keeps FromPeer from adding mappings and
  // DropForgotten from removing the only one.
  guestPort_ = mappings_.front().localPort;
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool Ipv6Bridge::Serve(uint16_t port, const std::string& address) {
  const int only = 1;
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  any.sin6_port = htons(port);
  any.sin6_addr = in6addr_any;
  // An empty address keeps the any-address set above; otherwise it must be a literal, as inet_pton
  // looks up no names.
  if (!address.empty() && inet_pton(AF_INET6, address.c_str(), &any.sin6_addr) != 1) return false;
  v6_ = socket(AF_INET6, SOCK_DGRAM, 0);
  // IPv4 stays ENet's own.
  if (v6_ < 0 || setsockopt(v6_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) != 0 ||
      bind(v6_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    return false;
  }
  // Set before the thread starts, which reads it without a lock.
  hostEnet_ = LoopbackAddress(port);
  thread_ = std::thread([this] { Run(); });
  return true;
}

std::optional<std::string> Ipv6Bridge::NameOf(uint16_t localPort) const {
  const std::lock_guard lock(mutex_);
  for (const Mapping& m : mappings_) {
    if (m.localPort == localPort) return Name(m.remote);
  }
  return std::nullopt;
}

void Ipv6Bridge::FromPeer() {
  // Larger than any UDP payload over plain IPv6, so no datagram is cut short.
  uint8_t buffer[65536];
  sockaddr_in6 from{};
  socklen_t length = sizeof from;
  const ssize_t n = recvfrom(v6_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return;
  Mapping* to = nullptr;
  for (Mapping& m : mappings_) {
    if (SameAddress(m.remote, from)) to = &m;
  }
  // A host meets a new IPv6 address: ENet will see it at a port of its own.
  if (to == nullptr && hostEnet_ && MakeRoom() && AddMapping(from, *hostEnet_)) to = &mappings_.back();
  // Dropped: a host with no room left, or a sender that a guest has no mapping for.
  if (to == nullptr) return;
  sendto(to->v4, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to->enet), sizeof to->enet);
}

bool Ipv6Bridge::MakeRoom() {
  if (mappings_.size() < kMaxMappings) return true;
  // Mappings stand in order of arrival, so the oldest one ENet never answered gives way. With 8
  // mappings, all answered, the result is false and the newcomer is turned away.
  const auto stray = std::find_if(mappings_.begin(), mappings_.end(), [](const Mapping& m) { return !m.answered; });
  if (stray == mappings_.end()) return false;
  Drop(stray);
  return true;
}

void Ipv6Bridge::Drop(std::vector<Mapping>::iterator m) {
  // Closed outside the lock, since the other threads' lookups do not use the socket. The iterator
  // is invalid after the erase.
  close(m->v4);
  const std::lock_guard lock(mutex_);
  mappings_.erase(m);
}

std::optional<uint64_t> Ipv6Bridge::MappingAt(uint16_t localPort) const {
  const std::lock_guard lock(mutex_);
  for (const Mapping& m : mappings_) {
    if (m.localPort == localPort) return m.id;
  }
  return std::nullopt;
}

void Ipv6Bridge::Forget(uint64_t mapping) {
  // Only queued, as the thread may be polling or reading this mapping's socket right now.
  const std::lock_guard lock(mutex_);
  forgotten_.push_back(mapping);
}

// On the bridge's own thread, which alone changes the mappings.
void Ipv6Bridge::DropForgotten() {
  std::vector<uint64_t> ids;
  {
    const std::lock_guard lock(mutex_);
    // Taken out in one step because Drop locks the same mutex, which must be free by then. An id
    // already gone is passed over.
    ids.swap(forgotten_);
  }
  for (const uint64_t id : ids) {
    const auto m = std::find_if(mappings_.begin(), mappings_.end(), [id](const Mapping& x) { return x.id == id; });
    if (m != mappings_.end() && hostEnet_) Drop(m);
  }
}

void Ipv6Bridge::FromEnet(Mapping& m) {
  uint8_t buffer[65536];
  sockaddr_in from{};
  socklen_t length = sizeof from;
  const ssize_t n = recvfrom(m.v4, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
  if (n < 0) return;
  // Only ENet's own datagrams go on (the guest's socket is connected to it).
  if (from.sin_port != m.enet.sin_port || from.sin_addr.s_addr != m.enet.sin_addr.s_addr) return;
  // ENet has replied to this peer, so MakeRoom will no longer pick it.
  m.answered = true;
  sendto(v6_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&m.remote), sizeof m.remote);
}

void Ipv6Bridge::Run() {
  std::vector<pollfd> fds;
  while (!stop_) {
    DropForgotten();
    // Rebuilt on each pass to keep the places in step: entry 0 is the IPv6 socket, and entry i
    // belongs to mapping i - 1.
    fds.assign(1, pollfd{v6_, POLLIN, 0});
    for (const Mapping& m : mappings_) fds.push_back({m.v4, POLLIN, 0});
    if (poll(fds.data(), fds.size(), kPollMs) <= 0) continue;
    // ENet's side first: a mapping made room for below is gone by then.
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) FromEnet(mappings_[i - 1]);
    }
    // Last, because it may erase or add mappings and so shift those places. One datagram is read
    // per ready socket; if more wait, the next poll returns at once.
    if (fds[0].revents & POLLIN) FromPeer();
  }
}

}  // namespace net
