// The messages two machines in a network game exchange, and their bytes.
// Only input crosses the network, never game state: each machine runs the
// whole game and the two stay in step because both deliver the same input
// events at the same machine moments.
//
// A message is one ENet packet: a type byte, then its fields. Whole numbers
// are unsigned LEB128 (7 bits a byte, low first), moments are whole
// milliseconds of machine time, a stick's deflection is the 8 bytes of its
// double, low byte first, so that both machines see the same bits. The
// decoder takes bytes from anyone on the network: it checks every field and
// refuses a packet with anything wrong, too short or too long.
//
// Over WebSocket a message is one binary WebSocket message, sealed the same
// way. Through a relay (relay_wire.h) a game has a public id beside its
// secret code, told together as "GAMEID.CODE": the relay pairs the sides by
// the id; the key comes from the code alone, which the relay never sees.
#pragma once

#include "net/net_side.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/pc/machine.h"

namespace net {

// The first field of a hello: a game that speaks something else is told so
// plainly instead of being misread. Raised whenever a message changes.
constexpr uint32_t kProtocolMagic = 0x46554434;  // "FUD4"

// Bounds a decoded message stays within.
constexpr std::size_t kMaxNameBytes = 64;  // a version or build string
constexpr std::size_t kMaxEventsPerMessage = 4096;
constexpr int64_t kMaxMoment = 10'000'000'000;  // ms: far beyond any match

enum class MessageType : uint8_t {
  Hello = 'H',   // guest -> host: who is asking to play
  Watch = 'W',   // a watcher -> host: who is asking to follow the game
  Refuse = 'R',  // host -> guest: not this game; the host's own version and build
  Ping = 'P',    // host -> guest, answered by Pong with the same number
  Pong = 'p',
  Start = 'S',   // host -> guest: the input delay; both machines power on
  Input = 'I',   // input events and the sender's horizon
  Check = 'C',   // the sender's state hash after a frame
  Bye = 'B',     // the sender's game ends, and why
  Delay = 'D',   // host -> guest: the input delay in ticks from momentMs on
  Rejoin = 'J',  // a guest back on a new connection -> host: who asks for its seat again
  Resume = 'U',  // host -> that guest: its own word as the host holds it (an Input's fields)
};

// Why a game ends, told to the other side.
enum class ByeReason : uint8_t {
  Ended = 1,   // the run ended normally (its time limit, or after a quit)
  Desync = 2,  // the state hashes differed
  Failed = 3,  // the sender's run stopped on an error
  Lost = 4,    // the sender heard nothing from the other side for too long
  Busy = 5,    // a host with its two players, to a third that called
};

struct Message {
  MessageType type = MessageType::Bye;
  // Hello, Watch, Refuse, Rejoin
  uint32_t magic = kProtocolMagic;
  std::string version, build;
  // Ping, Pong: the number; Start: the input delay in ms; Delay: in ticks
  uint64_t number = 0;
  // Input (and Resume): "nothing more from me due at or before horizonMs" (the events
  // here included); events in delivery order, all due by the horizon, each
  // at a whole millisecond (pc::MsToClock); "I have your word up to ackMs"
  // (-1: none yet).
  int64_t horizonMs = 0;
  int64_t ackMs = -1;
  std::vector<pc::InputEvent> events;
  // Check: the hash after frame `number`, drawn at momentMs; Delay: from
  // then; Bye: the sender's last horizon, which its last input gave
  int64_t momentMs = 0;
  uint64_t hash = 0;
  // Bye
  ByeReason reason = ByeReason::Ended;
};

std::vector<uint8_t> Encode(const Message& message);
// The message in `bytes`, or nothing for a malformed packet.
std::optional<Message> Decode(std::span<const uint8_t> bytes);

}  // namespace net
