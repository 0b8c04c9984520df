#include "net/address.h"

// The Windows build does not look through its network interfaces: the host
// tells the friend to put in its address.
namespace net {

std::string ThisMachinesAddress() { return "THIS-MACHINES-ADDRESS"; }

// ENet resolves the name, on IPv4.
std::optional<PeerAddress> Resolved(const PeerAddress& to) { return to; }

}  // namespace net
