// Outside text (a token of the command line or of a script, a path, a line
// of a file) as a message shows it: every byte that is not a printable
// ASCII character as \xNN, so that a hostile name or file cannot garble
// the terminal or split a one-line message. Every message that shows such
// text shows it through one of these.
#pragma once

#include "hosts/hosts_side.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace run {

constexpr std::size_t kQuotedCharacters = 40;

// 'text', or 'the first kQuotedCharacters characters...'.
std::string Quoted(std::string_view text);
// All of `text`, unquoted, its control bytes escaped and bytes above
// ASCII as they are, so that a path in UTF-8 reads as it is.
std::string Printable(std::string_view text);

}  // namespace run
