// Where to find the other player: what --host and --join are given.
#pragma once

#include "net/net_side.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/run/run_options.h"

namespace net {

// The UDP port a game is hosted on unless told otherwise.
constexpr uint16_t kDefaultPort = run::kDefaultNetPort;

struct PeerAddress {
  std::string host;  // a name, an IPv4 address, or an IPv6 address without brackets
  uint16_t port = kDefaultPort;
  bool ipv6 = false;  // given in brackets
};

// "NAME", "NAME:PORT", "1.2.3.4:PORT", "[::1]" or "[::1]:PORT". Nothing
// for anything else (an empty name, a bad port, an IPv6 address without
// its brackets).
std::optional<PeerAddress> ParsePeerAddress(std::string_view text);
// What the other player would call this machine: its first IPv4 address
// that is not loopback, else its first IPv6 one (in brackets), else
// "127.0.0.1".
std::string ThisMachinesAddress();
// A name as its first address in getaddrinfo's order, IPv6 or IPv4 alike
// (an address is itself); nothing when it does not resolve.
std::optional<PeerAddress> Resolved(const PeerAddress& to);
// A port 1..65535 in decimal.
std::optional<uint16_t> ParsePort(std::string_view text);

}  // namespace net
