/*
 * Appends to the caller's buffer and leaves what is already there; commas and braces are up to the
 * caller.
 */
#include "math/json.h"

#include <cmath>

#include "math/decimal.h"

namespace json {

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    // Unsigned, or a negative char would index kHex below its start.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

void AppendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  decimal::AppendShortest(out, v);
}

}  // namespace json
