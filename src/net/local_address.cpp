/*
 * Picks one address for this machine: the first IPv4 address of an interface that is up and not
 * loopback, else the first such IPv6 one in brackets, else 127.0.0.1.
 */
#include "net/address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace net {

std::string ThisMachinesAddress() {
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return "127.0.0.1";
  std::string v4, v6;
  for (const ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
    // An interface may be listed without an address, so the null test comes before its family is
    // read.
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
  // Both texts are copies by now, so the list can go.
  freeifaddrs(all);
  return !v4.empty() ? v4 : !v6.empty() ? v6 : "127.0.0.1";
}

}  // namespace net
