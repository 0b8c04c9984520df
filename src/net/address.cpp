/*
 * Splits typed text into host and port without looking anything up: ParsePeerAddress finds where
 * the host ends, and ParsePort reads what follows the colon.
 */
#include "net/address.h"

#include <charconv>

namespace net {

std::optional<uint16_t> ParsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so the end check turns down "80x"; 70000 is read
  // whole and fails the range.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

std::optional<PeerAddress> ParsePeerAddress(std::string_view text) {
  PeerAddress a;
  std::string_view rest;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    a.host = std::string(text.substr(1, close - 1));
    a.ipv6 = true;
    // The colon stays in rest: "[::1]:" fails on its empty port, while "[::1]" leaves rest empty
    // and keeps the default port.
    rest = text.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
  } else {
    const std::size_t colon = text.find(':');
    // Two colons without brackets: an IPv6 address whose port cannot be told.
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    a.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) rest = text.substr(colon);
  }
  if (a.host.empty()) return std::nullopt;
  if (!rest.empty()) {
    const std::optional<uint16_t> port = ParsePort(rest.substr(1));
    if (!port) return std::nullopt;
    a.port = *port;
  }
  return a;
}

}  // namespace net
