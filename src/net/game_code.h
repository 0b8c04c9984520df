// Who may join a network game: the one who was told its code. The host
// draws the code from the system's random source when it starts, and the
// person hosting reads it to a friend, who gives it to --join or --watch.
// Ten characters of an alphabet without the letters read as digits (i, l,
// o) and without 0 and 1: about 49 bits, told in two groups of five.
#pragma once

#include "net/net_side.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

constexpr std::string_view kCodeAlphabet = "23456789abcdefghjkmnpqrstuvwxyz";
constexpr std::size_t kCodeLength = 10;

// A new code, "xxxxx-xxxxx".
std::string MakeGameCode();
// One letter of kCodeAlphabet drawn at random. It starts the cryptography
// library first: the page's build finds its source of randomness only then.
char DrawCodeLetter();
// The code as typed (either case, with or without the dash or spaces) in
// its one spelling; nothing when it cannot be a code.
std::optional<std::string> ReadGameCode(std::string_view typed);

}  // namespace net
