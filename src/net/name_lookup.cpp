// A name as an address, by getaddrinfo: IPv6 and IPv4 alike.
#include "net/address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace net {

std::optional<PeerAddress> Resolved(const PeerAddress& to) {
  // An address already marked IPv6 goes back unchanged, with no lookup.
  if (to.ipv6) return to;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(to.host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  // The copy keeps the port; only the host and the IPv6 mark change.
  PeerAddress a = to;
  char text[INET6_ADDRSTRLEN] = "";
  // Only the first result counts, so the resolver's order picks the family.
  a.ipv6 = found->ai_family == AF_INET6;
  const void* where = a.ipv6
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
  // `where` points into the list at `found`, so the text is made before that is freed.
  inet_ntop(found->ai_family, where, text, sizeof text);
  freeaddrinfo(found);
  a.host = text;
  return a;
}

}  // namespace net
