/*
 * Draws codes letter by letter with libsodium and brings typed ones to the same spelling, so that
 * they compare as plain text.
 */
#include "net/game_code.h"

#include <sodium.h>

#include <cctype>
#include <stdexcept>

namespace net {

char DrawCodeLetter() {
  // A repeated sodium_init returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("the cryptography library cannot start");
  // Uniform over the 31 letters, where a plain remainder would favour some.
  return kCodeAlphabet[randombytes_uniform(static_cast<uint32_t>(kCodeAlphabet.size()))];
}

std::string MakeGameCode() {
  std::string code;
  for (std::size_t i = 0; i < kCodeLength; ++i) {
    if (i == kCodeLength / 2) code += '-';
    code += DrawCodeLetter();
  }
  return code;
}

std::optional<std::string> ReadGameCode(std::string_view typed) {
  std::string letters;
  for (const char c : typed) {
    if (c == '-' || c == ' ') continue;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An eleventh letter is refused here, too few after the loop.
    if (kCodeAlphabet.find(lower) == std::string_view::npos || letters.size() == kCodeLength) return std::nullopt;
    letters += lower;
  }
  if (letters.size() != kCodeLength) return std::nullopt;
  return letters.substr(0, kCodeLength / 2) + "-" + letters.substr(kCodeLength / 2);
}

}  // namespace net
