#include "net/address.h"

// The Windows build reaches IPv4 alone: ENet resolves the name.
namespace net {

std::optional<PeerAddress> Resolved(const PeerAddress& to) { return to; }

}  // namespace net
