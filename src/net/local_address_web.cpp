// A page cannot see its machine's addresses (the browser keeps them), so
// it has only the last of ThisMachinesAddress's answers. A page never
// hosts, so nobody is told it.
#include "net/address.h"

namespace net {

std::string ThisMachinesAddress() { return "127.0.0.1"; }

}  // namespace net
