#include "math/decimal.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "math/bits.h"

namespace decimal {
namespace {

// The shortest round-trip digits of a positive finite double: v is
// d1.d2d3... times 10^exponent, with no trailing zeros in digits.
struct Digits {
  std::string digits;
  int exponent = 0;
};

// {fmt}'s "{}" gives the shortest round-trip digits (the nearest, ties to
// even) in a notation of its own; the digits and the exponent are read out
// of that.
Digits ShortestDigits(double v) {
  const std::string text = fmt::format("{}", v);
  const std::size_t e = text.find('e');
  const std::string_view mantissa = std::string_view(text).substr(0, e);
  Digits out;
  int point = -1, leading = 0;
  for (const char c : mantissa) {
    if (c == '.') {
      point = static_cast<int>(out.digits.size()) + leading;
    } else if (c == '0' && out.digits.empty()) {
      ++leading;
    } else {
      out.digits += c;
    }
  }
  const int all = static_cast<int>(out.digits.size()) + leading;
  if (point < 0) point = all;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  const int power = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  out.exponent = point - leading - 1 + power;
  return out;
}

// The exact decimal digits of a whole double, m 2^e with e >= 0: in base
// 10^9, doubled e times.
std::string WholeDigits(double v) {
  const uint64_t bits = exact::BitsOf(v);
  const int e = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  constexpr uint32_t kBase = 1000000000;
  std::vector<uint32_t> limbs{static_cast<uint32_t>(m % kBase), static_cast<uint32_t>(m / kBase % kBase),
                              static_cast<uint32_t>(m / kBase / kBase)};
  for (int i = 0; i < e; ++i) {
    uint32_t carry = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t t = uint64_t{limb} * 2 + carry;
      limb = static_cast<uint32_t>(t % kBase);
      carry = static_cast<uint32_t>(t / kBase);
    }
    if (carry != 0) limbs.push_back(carry);
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
  std::string out = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

std::string Scientific(const Digits& d) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
  const int x = d.exponent < 0 ? -d.exponent : d.exponent;
  out += d.exponent < 0 ? "e-" : "e+";
  if (x < 10) out += '0';
  return out + std::to_string(x);
}

// Fixed notation. A whole number past 2^53 is written with its exact
// digits, as printf's %f would, not the shortest digits padded with zeros.
std::string Fixed(const Digits& d, double v) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1) {
    if (v >= 0x1p53) return WholeDigits(v);
    return d.digits + std::string(d.exponent - (n - 1), '0');
  }
  if (d.exponent >= 0) return d.digits.substr(0, d.exponent + 1) + '.' + d.digits.substr(d.exponent + 1);
  return "0." + std::string(-d.exponent - 1, '0') + d.digits;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is [-] digits [. digits] [(e|E) [+|-] digits] with a digit
// before or after the point; nonzero says whether any mantissa digit is.
bool WellFormed(std::string_view text, bool& nonzero) {
  std::size_t i = 0, digits = 0;
  nonzero = false;
  if (i < text.size() && text[i] == '-') ++i;
  auto mantissaDigits = [&] {
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) nonzero = nonzero || text[i] != '0';
  };
  mantissaDigits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissaDigits();
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == start) return false;
  }
  return i == text.size();
}

}  // namespace

void AppendShortest(std::string& out, double v) {
  const bool negative = (exact::BitsOf(v) >> 63) != 0;
  if (negative) out += '-';
  const double a = negative ? -v : v;
  if (a != a) {
    out += "nan";
  } else if (a == 0) {
    out += '0';
  } else if (a > 0x1.fffffffffffffp1023) {
    out += "inf";
  } else {
    const Digits d = ShortestDigits(a);
    std::string fixed = Fixed(d, a), scientific = Scientific(d);
    out += fixed.size() <= scientific.size() ? fixed : scientific;
  }
}

std::string Shortest(double v) {
  std::string out;
  AppendShortest(out, v);
  return out;
}

// strtod rounds correctly in glibc and musl alike, and reads '.' as the
// point in the "C" locale, which the game never leaves.
bool Parse(std::string_view text, double& value) {
  bool nonzero = false;
  if (!WellFormed(text, nonzero)) return false;
  const std::string copy(text);
  char* end = nullptr;
  const double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return false;
  const double a = v < 0 ? -v : v;
  if (a > 0x1.fffffffffffffp1023 || (a == 0 && nonzero)) return false;
  value = v;
  return true;
}

}  // namespace decimal
