/*
 * Builds and parses the frames that pass between relay and host, and the name by which a friend
 * joins a relayed game. The encoders check nothing, while the decoders return nothing for a wrong
 * length, kind or role. A decoded Data frame only points into the buffer it was read from, so that
 * buffer must outlive it.
 */
#include "net/relay_wire.h"

#include <algorithm>
#include <cctype>

#include "net/game_code.h"

namespace net {

std::string MakeGameId() {
  std::string id;
  for (std::size_t i = 0; i < kGameIdLength; ++i) id += DrawCodeLetter();
  return id;
}

bool IsGameId(std::string_view id) {
  return id.size() == kGameIdLength && id.find_first_not_of(kCodeAlphabet) == std::string_view::npos;
}

std::vector<uint8_t> EncodeSideFrame(SideKind kind, uint8_t side, std::span<const uint8_t> bytes) {
  // Keep is one byte on the wire, so side and bytes are ignored; DecodeSideFrame rejects a longer
  // one.
  if (kind == SideKind::Keep) return {static_cast<uint8_t>(kind)};
  std::vector<uint8_t> frame(2 + bytes.size());
  frame[0] = static_cast<uint8_t>(kind);
  frame[1] = side;
  std::copy(bytes.begin(), bytes.end(), frame.begin() + 2);
  return frame;
}

std::vector<uint8_t> EncodeJoined(uint8_t side, RelayRole role) {
  const uint8_t r = static_cast<uint8_t>(role);
  return EncodeSideFrame(SideKind::Joined, side, std::span<const uint8_t>(&r, 1));
}

namespace {

// The caller has checked that two bytes are there. DecodeRole wants exactly one more, so a Joined
// frame is three bytes; a host is never a side of its own connection.
std::optional<SideFrame> Joined(std::span<const uint8_t> frame) {
  const auto role = DecodeRole(frame.subspan(2));
  if (!role || *role == RelayRole::Host) return std::nullopt;
  return SideFrame{SideKind::Joined, frame[1], *role, {}};
}

}  // namespace

std::optional<SideFrame> DecodeSideFrame(std::span<const uint8_t> frame) {
  if (frame.empty() || frame.size() > kRelayMaxFrame) return std::nullopt;
  const auto kind = static_cast<SideKind>(frame[0]);
  // Settled before the two-byte minimum below, which a Keep frame would fail.
  if (kind == SideKind::Keep) return frame.size() == 1 ? std::optional(SideFrame{}) : std::nullopt;
  if (frame.size() < 2) return std::nullopt;
  switch (kind) {
    case SideKind::Joined: return Joined(frame);
    case SideKind::Left:
      if (frame.size() != 2) return std::nullopt;
      return SideFrame{kind, frame[1], RelayRole::Guest, {}};
    case SideKind::Data:
      if (frame.size() == 2) return std::nullopt;
      return SideFrame{kind, frame[1], RelayRole::Guest, frame.subspan(2)};
    default: return std::nullopt;
  }
}

std::optional<RelayRole> DecodeRole(std::span<const uint8_t> frame) {
  if (frame.size() != 1) return std::nullopt;
  const auto role = static_cast<RelayRole>(frame[0]);
  if (role != RelayRole::Host && role != RelayRole::Guest && role != RelayRole::Watcher) return std::nullopt;
  return role;
}

std::string TellRelayedCode(const RelayedCode& code) { return code.gameId + "." + code.code; }

std::optional<RelayedCode> ReadRelayedCode(std::string_view typed) {
  const std::size_t dot = typed.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string id;
  // The cast matters: tolower is undefined for a negative char, which a typed non-ASCII byte can
  // be.
  for (const char c : typed.substr(0, dot)) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Split at the first dot, so a further dot ends up in the code part.
  const auto code = ReadGameCode(typed.substr(dot + 1));
  if (!IsGameId(id) || !code) return std::nullopt;
  return RelayedCode{id, *code};
}

}  // namespace net
