/*
 * Copies text into messages byte by byte, escaping what a terminal should not receive raw.
 */
#include "hosts/run/quoted.h"

#include <cstdio>

namespace run {
namespace {

// Bytes above ASCII pass when `eightBit` (a name in UTF-8 stays readable).
void AppendPrintable(std::string_view text, bool eightBit, std::string& out) {
  for (const char ch : text) {
    // Where char is signed, byte 0xE9 would otherwise be negative and miss the test for 0x80 and
    // above.
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 0x20 && c < 0x7F) || (eightBit && c >= 0x80)) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "'";
  // The limit counts bytes of the input, so escapes can make the result longer than 40 characters.
  AppendPrintable(text.substr(0, kQuotedCharacters), false, out);
  if (text.size() > kQuotedCharacters) out += "...";
  out += '\'';
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  AppendPrintable(text, true, out);
  return out;
}

}  // namespace run
