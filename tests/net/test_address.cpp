// What --join may be given.
#include <gtest/gtest.h>

#include "net/address.h"

namespace {

// Brackets mark an IPv6 address and are stripped from the host, while a zone such as %eth0 stays.
TEST(PeerAddress, NamesAndAddressesWithAndWithoutAPort) {
  struct Case {
    const char* text;
    const char* host;
    uint16_t port;
    bool ipv6;
  };
  const Case cases[] = {
      {"example.org", "example.org", net::kDefaultPort, false},
      {"192.168.1.20:27001", "192.168.1.20", 27001, false},
      {"[::1]", "::1", net::kDefaultPort, true},
      {"[fe80::1%eth0]:2000", "fe80::1%eth0", 2000, true},
  };
  for (const Case& c : cases) {
    const std::optional<net::PeerAddress> a = net::ParsePeerAddress(c.text);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(a) << c.text;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
    EXPECT_EQ(a->ipv6, c.ipv6);
  }
  // 65536 is one more than a uint16_t holds, and a bare ::1 is refused for want of brackets.
  for (const char* bad :
       {"", ":27001", "host:", "host:0", "host:65536", "host:12x", "::1", "[::1", "[]:80", "[::1]80", "[::1]:"}) {
    EXPECT_FALSE(net::ParsePeerAddress(bad)) << bad;
  }
}

}  // namespace
