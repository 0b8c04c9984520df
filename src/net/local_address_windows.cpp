// This machine's address from its network adapters (GetAdaptersAddresses),
// as the POSIX twin takes it from getifaddrs.
#include "net/address.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>

namespace net {
namespace {

// The bare numeric form; the caller adds IPv6's brackets. Whatever is not AF_INET is read as a
// sockaddr_in6, so only addresses of these two families may be passed.
std::string Text(const SOCKET_ADDRESS& address) {
  char text[INET6_ADDRSTRLEN] = "";
  const sockaddr* a = address.lpSockaddr;
  const void* bytes = a->sa_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr);
  inet_ntop(a->sa_family, bytes, text, sizeof text);
  return text;
}

}  // namespace

std::string ThisMachinesAddress() {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer(size);
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
  // The adapters and their addresses all lie inside `buffer`, which must outlive the loops. A list
  // larger than its 16 KB makes the call fail, and the loopback address is the answer.
  if (GetAdaptersAddresses(AF_UNSPEC, flags, nullptr, adapters, &size) != NO_ERROR) return "127.0.0.1";
  std::string v4, v6;
  for (const IP_ADAPTER_ADDRESSES* a = adapters; a != nullptr; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      const int family = u->Address.lpSockaddr->sa_family;
      if (family == AF_INET && v4.empty()) v4 = Text(u->Address);
      // Only a cast: sin6_addr is read after the family test below has passed.
      const auto* six = reinterpret_cast<const sockaddr_in6*>(u->Address.lpSockaddr);
      // A link-local address needs an interface's name besides.
      if (family == AF_INET6 && v6.empty() && !IN6_IS_ADDR_LINKLOCAL(&six->sin6_addr))
        v6 = "[" + Text(u->Address) + "]";
    }
  }
  return !v4.empty() ? v4 : !v6.empty() ? v6 : "127.0.0.1";
}

}  // namespace net
