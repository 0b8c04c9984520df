#include "net/relay_link.h"

#include <cstdio>

namespace net {

// libwebsockets is not part of the Windows build.
std::unique_ptr<Link> MakeRelayLink(const GameKeys&, const std::string&, RelayRole) {
  std::fputs("fudbal: games through a relay are not built into the Windows program\n", stderr);
  return nullptr;
}

}  // namespace net
