// What makes a network game private and unforgeable, all of it libsodium's.
// The game's code becomes a key by a password hash (Argon2id), so that
// trying codes offline costs what the hash costs. From that key come two:
// one for a 32-bit MAC on every ENet datagram (ENet's checksum field, see
// enet_link.h), so that nobody without the code can make ENet connect,
// disconnect or hold a peer; and one that seals every game message
// (XChaCha20-Poly1305), so that a message forged, altered, replayed or
// reflected is dropped.
//
// A sealed message: a 16-byte prefix its sender drew at random for the
// connection, an 8-byte counter it never repeats (the two are the nonce),
// then the ciphertext with its 16-byte tag. Which way it goes (to the host,
// from it) and on which of the connection's streams (ENet's channels: the
// reliable one, in order, and the unsequenced one) is authenticated with it.
#pragma once

#include "net/net_side.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace net {

// The password hash's cost: light enough that a game starts at once (about
// 40 ms on a desktop processor), heavy enough that the code's 49 bits take
// millions of processor-years to try.
constexpr unsigned long long kCodeHashOps = 3;
constexpr std::size_t kCodeHashMemory = 32u << 20;

struct GameKeys {
  std::array<uint8_t, 32> datagram{};
  std::array<uint8_t, 32> message{};
};

// The keys of a code in its one spelling (ReadGameCode). Throws
// std::runtime_error when libsodium cannot start or the hash finds no memory.
GameKeys DeriveGameKeys(const std::string& code);

enum class Direction : uint8_t { ToHost = 'g', FromHost = 'h' };

constexpr std::size_t kSealPrefixBytes = 16;
constexpr std::size_t kSealOverhead = kSealPrefixBytes + 8 + 16;

// One sender's messages, numbered from 0.
class Sealer {
 public:
  Sealer(const GameKeys& keys, Direction direction, uint8_t stream = 0);
  std::vector<uint8_t> Seal(std::span<const uint8_t> plain);

 private:
  std::array<uint8_t, 32> key_;
  std::array<uint8_t, 2> ad_;
  std::array<uint8_t, kSealPrefixBytes> prefix_{};
  uint64_t counter_ = 0;
};

// One connection's messages as they come: each opens at most once. The
// first message that opens fixes the sender's prefix; of the rest, one may
// come late (the network reorders) as long as it is within the last 64.
class Opener {
 public:
  Opener(const GameKeys& keys, Direction direction, uint8_t stream = 0)
      : key_(keys.message), ad_{static_cast<uint8_t>(direction), stream} {}
  std::optional<std::vector<uint8_t>> Open(std::span<const uint8_t> sealed);

 private:
  bool Fresh(uint64_t n) const;
  void Mark(uint64_t n);

  std::array<uint8_t, 32> key_;
  std::array<uint8_t, 2> ad_;
  std::optional<std::array<uint8_t, kSealPrefixBytes>> prefix_;
  uint64_t highest_ = 0;
  uint64_t window_ = 0;  // bit k: highest_ - k has opened
};

// A keyed MAC of a datagram given in pieces, cut to 32 bits.
class DatagramTag {
 public:
  explicit DatagramTag(const std::array<uint8_t, 32>& key);
  void Add(const void* data, std::size_t size);
  uint32_t Value();

 private:
  alignas(64) unsigned char state_[384];
};

}  // namespace net
