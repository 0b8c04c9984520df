#include "net/link.h"

#include "net/enet_link.h"

namespace net {

std::unique_ptr<Link> MakeLink(const GameKeys& keys, const run::RunOptions&) {
  return std::make_unique<EnetLink>(keys);
}

}  // namespace net
