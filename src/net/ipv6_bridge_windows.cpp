#include "net/ipv6_bridge.h"

// The Windows build carries no IPv6 yet: its sockets differ from the
// bridge's POSIX ones (handles, WSAPoll, closesocket). A host there is
// reached over IPv4 alone, and a guest asked for an IPv6 address says so.
namespace net {

Ipv6Bridge::~Ipv6Bridge() = default;

bool Ipv6Bridge::Reach(const std::string& address, uint16_t, uint16_t, std::string& error) {
  error = "[" + address + "]: this Windows build reaches IPv4 addresses only";
  return false;
}

bool Ipv6Bridge::Serve(uint16_t, const std::string&) { return false; }

std::optional<std::string> Ipv6Bridge::NameOf(uint16_t) const { return std::nullopt; }

std::optional<uint64_t> Ipv6Bridge::MappingAt(uint16_t) const { return std::nullopt; }

void Ipv6Bridge::Forget(uint64_t) {}

}  // namespace net
