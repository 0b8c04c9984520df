/*
 * Chooses the native link: MakeHostLinks's for a host without netNoWeb, a plain EnetLink for
 * everyone else.
 */
#include "net/link.h"

#include "hosts/run/run_options.h"
#include "net/enet_link.h"
#include "net/host_links.h"

namespace net {

std::unique_ptr<Link> MakeLink(const GameKeys& keys, const run::RunOptions& options) {
  if (options.netHost && !options.netNoWeb) return MakeHostLinks(keys, options);
  return std::make_unique<EnetLink>(keys);
}

}  // namespace net
