#include "net/address.h"

// The Windows build does not look through its network interfaces: the host
// tells the friend to put in its address.
namespace net {

std::string ThisMachinesAddress() { return "THIS-MACHINES-ADDRESS"; }

}  // namespace net
