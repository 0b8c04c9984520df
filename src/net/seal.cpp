/*
 * Derives a game's two keys from its code, seals and opens messages, and computes short keyed tags
 * over datagrams. A Sealer writes prefix, counter and ciphertext; an Opener checks length, prefix
 * and counter before it decrypts, and changes its own state only once decryption has succeeded.
 * Both ends must be built with the same direction and stream, or nothing opens.
 */
#include "net/seal.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace net {
namespace {

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
// The nonce is 24 bytes, prefix and counter together, so the start of a sealed message can be
// passed to libsodium as the nonce directly.
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kSealPrefixBytes + 8);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == 16);
// DatagramTag keeps libsodium's state in a plain array of 384 bytes, which must be large enough
// for it.
static_assert(sizeof(crypto_generichash_state) <= 384);

constexpr std::size_t kCounterBytes = 8;
constexpr uint64_t kWindow = 64;

// The same on every machine, so that a code is all both sides need.
constexpr unsigned char kSalt[crypto_pwhash_SALTBYTES + 1] = "fudbal game code";
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "fudbalnt";

void StartSodium() {
  // Calling sodium_init again is harmless: it returns 1 when already started, and only a negative
  // result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("the cryptography library cannot start");
}

// Lowest byte first whatever the processor's own order: 258 becomes 02 01 and six zeros.
void PutCounter(uint64_t n, uint8_t* out) {
  for (std::size_t i = 0; i < kCounterBytes; ++i) out[i] = static_cast<uint8_t>(n >> (8 * i));
}

uint64_t GetCounter(const uint8_t* in) {
  uint64_t n = 0;
  for (std::size_t i = 0; i < kCounterBytes; ++i) n |= static_cast<uint64_t>(in[i]) << (8 * i);
  return n;
}

}  // namespace

GameKeys DeriveGameKeys(const std::string& code) {
  StartSodium();
  std::array<uint8_t, crypto_kdf_KEYBYTES> master{};
  if (crypto_pwhash(master.data(), master.size(), code.data(), code.size(), kSalt, kCodeHashOps, kCodeHashMemory,
                    crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("not enough memory to derive the game's key");
  }
  GameKeys keys;
  // The numbers 1 and 2 make the two keys differ; changing either, or the context, cuts off peers
  // that still use the old ones.
  crypto_kdf_derive_from_key(keys.datagram.data(), keys.datagram.size(), 1, kKdfContext, master.data());
  crypto_kdf_derive_from_key(keys.message.data(), keys.message.size(), 2, kKdfContext, master.data());
  // Unlike a plain memset, this wipe is not dropped by the optimizer.
  sodium_memzero(master.data(), master.size());
  return keys;
}

Sealer::Sealer(const GameKeys& keys, Direction direction, uint8_t stream)
    : key_(keys.message), ad_{static_cast<uint8_t>(direction), stream} {
  StartSodium();
  // Each Sealer counts from 0 under the same message key, so a fresh random prefix is what keeps
  // nonces from repeating.
  randombytes_buf(prefix_.data(), prefix_.size());
}

std::vector<uint8_t> Sealer::Seal(std::span<const uint8_t> plain) {
  std::vector<uint8_t> out(kSealOverhead + plain.size());
  std::memcpy(out.data(), prefix_.data(), prefix_.size());
  PutCounter(counter_++, out.data() + kSealPrefixBytes);
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + kSealPrefixBytes + kCounterBytes, nullptr, plain.data(),
                                             plain.size(), ad_.data(), ad_.size(), nullptr, out.data(), key_.data());
  return out;
}

// With highest_ at 100, counter 37 is 63 back and may still open once, while 36 is 64 back and is
// refused. The window test comes first because shifting by 64 or more is undefined.
bool Opener::Fresh(uint64_t n) const {
  if (!prefix_ || n > highest_) return true;
  const uint64_t back = highest_ - n;
  return back < kWindow && (window_ & (uint64_t{1} << back)) == 0;
}

// Going from 10 to 13 shifts the window by 3, so bit 3 now stands for 10 and bit 0 for 13. Call it
// only for a counter Fresh has accepted, or the last shift may be out of range.
void Opener::Mark(uint64_t n) {
  if (n > highest_) {
    const uint64_t shift = n - highest_;
    window_ = shift >= kWindow ? 0 : window_ << shift;
    highest_ = n;
  }
  window_ |= uint64_t{1} << (highest_ - n);
}

std::optional<std::vector<uint8_t>> Opener::Open(std::span<const uint8_t> sealed) {
  if (sealed.size() < kSealOverhead) return std::nullopt;
  std::array<uint8_t, kSealPrefixBytes> prefix{};
  std::memcpy(prefix.data(), sealed.data(), prefix.size());
  if (prefix_ && *prefix_ != prefix) return std::nullopt;
  const uint64_t n = GetCounter(sealed.data() + kSealPrefixBytes);
  if (!Fresh(n)) return std::nullopt;
  std::vector<uint8_t> plain(sealed.size() - kSealOverhead);
  const std::span<const uint8_t> cipher = sealed.subspan(kSealPrefixBytes + kCounterBytes);
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), nullptr, nullptr, cipher.data(), cipher.size(),
                                                 ad_.data(), ad_.size(), sealed.data(), key_.data()) != 0) {
    return std::nullopt;
  }
  // Done only after decryption, so a forged message can neither fix the prefix nor move the
  // window. The first counter need not be 0.
  if (!prefix_) {
    prefix_ = prefix;
    highest_ = n;
    window_ = 0;
  }
  Mark(n);
  return plain;
}

DatagramTag::DatagramTag(const std::array<uint8_t, 32>& key) {
  crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(state_), key.data(), key.size(), 16);
}

void DatagramTag::Add(const void* data, std::size_t size) {
  crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(state_),
                            static_cast<const unsigned char*>(data), size);
}

// Finishes the hash, so no Add or second Value may follow. The 16 bytes must match the length
// given in the constructor.
uint32_t DatagramTag::Value() {
  unsigned char out[16];
  crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(state_), out, sizeof out);
  uint32_t v = 0;
  std::memcpy(&v, out, sizeof v);
  return v;
}

}  // namespace net
