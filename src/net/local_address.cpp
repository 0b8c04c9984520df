#include "net/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

namespace net {

std::string ThisMachinesAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return "127.0.0.1";
  std::string v4, v6;
  for (const ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || (i->ifa_flags & IFF_LOOPBACK) != 0 || (i->ifa_flags & IFF_UP) == 0) continue;
    char text[INET6_ADDRSTRLEN] = "";
    if (i->ifa_addr->sa_family == AF_INET && v4.empty()) {
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
      v4 = text;
    } else if (i->ifa_addr->sa_family == AF_INET6 && v6.empty()) {
      const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
      if (IN6_IS_ADDR_LINKLOCAL(&a)) continue;  // needs an interface's name besides
      inet_ntop(AF_INET6, &a, text, sizeof text);
      v6 = "[" + std::string(text) + "]";
    }
  }
  freeifaddrs(all);
  return !v4.empty() ? v4 : !v6.empty() ? v6 : "127.0.0.1";
}

std::optional<PeerAddress> Resolved(const PeerAddress& to) {
  if (to.ipv6) return to;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(to.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  PeerAddress a = to;
  char text[INET6_ADDRSTRLEN] = "";
  a.ipv6 = found->ai_family == AF_INET6;
  const void* where = a.ipv6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)
                             : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
  inet_ntop(found->ai_family, where, text, sizeof text);
  freeaddrinfo(found);
  a.host = text;
  return a;
}

}  // namespace net
