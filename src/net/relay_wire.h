// How a game goes through a relay (fudbal --relay): what the relay reads,
// which is never a game message. Both sides of a game reach the relay by
// WebSocket at /relay/GAMEID with the subprotocol "fudbal-relay"; GAMEID is
// the public part of a relayed game's name, drawn at random by the host,
// which the relay pairs by. The secret part is the game's code as ever
// (game_code.h): the key comes from the code alone (seal.h), and the relay
// never sees the code, so it can neither read nor alter what it forwards.
// A friend is told both, "GAMEID.CODE": fudbal --join RELAY[:PORT] GAMEID.CODE.
//
// Each WebSocket binary message is one frame. A side's first frame is its
// role, one byte ('H' host, 'G' guest, 'W' watcher); after it a guest's or
// a watcher's frames are the sealed messages, verbatim both ways. The host
// has one connection for all its sides, so there each frame names the
// side, the relay numbering the sides of a game as they come:
//   relay -> host  'J' side role   a side came (role 'G' or 'W')
//                  'L' side        a side left
//                  'D' side bytes  a side's message
//   host -> relay  'D' side bytes  a message for that side
//                  'L' side        let that side go (the relay closes it)
//                  'K'             still here (nothing to forward)
#pragma once

#include "net/net_side.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace net {

constexpr std::string_view kRelayProtocol = "fudbal-relay";
constexpr std::string_view kRelayPathPrefix = "/relay/";
// Twelve letters of the code's alphabet: about 59 bits, so that a stranger
// does not hit a game's id to take its guest's place.
constexpr std::size_t kGameIdLength = 12;
// The largest message a side sends, and a frame with its side header.
constexpr std::size_t kRelayMaxMessage = 64u << 10;
constexpr std::size_t kRelayMaxFrame = kRelayMaxMessage + 2;

enum class RelayRole : uint8_t { Host = 'H', Guest = 'G', Watcher = 'W' };
enum class SideKind : uint8_t { Joined = 'J', Left = 'L', Data = 'D', Keep = 'K' };

std::string MakeGameId();
bool IsGameId(std::string_view id);

// A frame of the host's connection.
struct SideFrame {
  SideKind kind = SideKind::Keep;
  uint8_t side = 0;
  RelayRole role = RelayRole::Guest;  // Joined
  std::span<const uint8_t> bytes;     // Data: the message, within the frame read
};
std::vector<uint8_t> EncodeSideFrame(SideKind kind, uint8_t side, std::span<const uint8_t> bytes = {});
std::vector<uint8_t> EncodeJoined(uint8_t side, RelayRole role);
// The frame in `frame`, or nothing when it is not one of the kinds above
// with exactly its fields (a Data frame carries at least one byte).
std::optional<SideFrame> DecodeSideFrame(std::span<const uint8_t> frame);
// The role a side's first frame gives, or nothing.
std::optional<RelayRole> DecodeRole(std::span<const uint8_t> frame);

// A relayed game's name as the friend is told it: the game's id and its
// code, "GAMEID.CODE".
struct RelayedCode {
  std::string gameId;
  std::string code;  // in its one spelling (ReadGameCode)
};
std::string TellRelayedCode(const RelayedCode& code);
// Either case; nothing when it is not an id, a dot and a code.
std::optional<RelayedCode> ReadRelayedCode(std::string_view typed);

}  // namespace net
