#include <cstdio>

#include "net/enet_link.h"
#include "net/host_links.h"

namespace net {

// This build has no web server: the game is hosted on ENet alone.
std::unique_ptr<Link> MakeHostLinks(const GameKeys& keys, const run::RunOptions&) {
  std::fprintf(stderr, "fudbal: this build serves no page: browsers cannot join, fudbal --join can\n");
  return std::make_unique<EnetLink>(keys);
}

}  // namespace net
