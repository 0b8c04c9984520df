// A token of the command line or of a script as an error message shows it:
// in quotes, its first few dozen characters, every byte that is not a
// printable ASCII character as \xNN, so that a hostile file cannot flood
// or garble the terminal through a message.
#pragma once

#include "hosts/hosts_side.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace run {

constexpr std::size_t kQuotedCharacters = 40;

// 'text', or 'the first kQuotedCharacters characters...'.
std::string Quoted(std::string_view text);

}  // namespace run
