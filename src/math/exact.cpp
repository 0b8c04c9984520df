#include "math/exact.h"

#include <cfloat>
#include <cstdint>
#include <limits>
#include <span>

#include "math/bits.h"
#include "math/constants.h"
#include "math/exact_wide.h"

// The results are the same everywhere only where doubles are evaluated as
// doubles: not on an x87 unit keeping 80 bits between operations.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated as doubles");
static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE-754");

namespace exact {
namespace {

using namespace constants;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Below this the rounded atan and sin of x are x, and the rounded cos is 1:
// x^3 / 3 is less than a quarter of an ulp of x.
constexpr double kTiny = 0x1p-27;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

double Abs(double x) { return x < 0 ? -x : x; }

// 2^e for a normal power of two.
double Pow2(int e) { return DoubleOf(static_cast<uint64_t>(e + 1023) << 52); }

// The whole number nearest to v, ties to even: below 2^52, adding 2^52
// leaves no bits below the point.
double NearestWhole(double v) {
  const double a = Abs(v);
  if (a >= 0x1p52) return v;
  const double n = (a + 0x1p52) - 0x1p52;
  return v < 0 ? -n : n;
}

constexpr DD Scale(DD a, double power_of_two) { return {a.hi * power_of_two, a.lo * power_of_two}; }

// c0 + c1 u + c2 u^2 + ... over count coefficients taken every stride from
// table[first], the signs alternating when asked: Horner's rule. Terms from
// `wide` on are below 2^-56 of the sum, so that they are summed in plain
// doubles: their rounding errors stay below 2^-108 of it.
DD Series(std::span<const DD> table, int first, int stride, int count, int wide, DD u, bool alternate) {
  auto coefficient = [&](int i) {
    const DD c = table[first + i * stride];
    return alternate && i % 2 != 0 ? Negate(c) : c;
  };
  double tail = coefficient(count - 1).hi;
  for (int i = count - 2; i >= wide; --i) tail = tail * u.hi + coefficient(i).hi;
  DD p{tail, 0};
  for (int i = wide - 1; i >= 0; --i) p = Add(Mul(p, u), coefficient(i));
  return p;
}

DD SinKernel(DD r) { return Mul(r, Series(kInverseFactorial, 1, 2, 15, 9, Mul(r, r), true)); }
DD CosKernel(DD r) { return Series(kInverseFactorial, 0, 2, 16, 9, Mul(r, r), true); }

// atan y for 0 <= y <= 1, from the nearest eighth.
DD AtanUpToOne(DD y) {
  const int i = static_cast<int>(y.hi * 8 + 0.5);
  const double c = i / 8.0;
  const DD t = Div(Sub(y, DD{c, 0}), Add(DD{1, 0}, Mul(y, c)));
  return Add(kAtanOfEighths[i], Mul(t, Series(kInverseOdd, 0, 1, 14, 7, Mul(t, t), true)));
}

// ---------------------------------------------------------------- angle reduction
constexpr int kWindowLimbs = 9;                  // bits of 2/pi used: 288
constexpr int kProductLimbs = kWindowLimbs + 2;  // room for a 53-bit multiplier
constexpr int kFractionLimbs = 6;                // bits of the fraction kept: 192

using Product = std::array<uint32_t, kProductLimbs>;

// Bits pos..pos+31 of a product.
uint32_t Bits32(const Product& s, int pos) {
  const int i = pos / 32, shift = pos % 32;
  const uint64_t high = i + 1 < kProductLimbs ? uint64_t{s[i + 1]} << 32 : 0;
  return static_cast<uint32_t>((high | s[i]) >> shift);
}

// s += multiplier * window * 2^(32 offset).
void MultiplyAdd(Product& s, uint64_t multiplier, const std::array<uint32_t, kWindowLimbs>& window, int offset) {
  uint64_t carry = 0;
  for (int j = 0; j < kWindowLimbs; ++j) {
    const uint64_t t = multiplier * window[j] + s[j + offset] + carry;
    s[j + offset] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  for (int j = kWindowLimbs + offset; j < kProductLimbs; ++j) {
    const uint64_t t = s[j] + carry;
    s[j] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
}

// The fraction of a product below bit `point`, as a double-double in
// [-1/2, 1/2]; `quadrant` gets the two whole bits above it, plus one when
// the fraction is taken from the next whole number down.
DD Fraction(const Product& s, int point, int& quadrant) {
  std::array<uint32_t, kFractionLimbs> g;
  for (int i = 0; i < kFractionLimbs; ++i) g[i] = Bits32(s, point - 32 * (i + 1));
  quadrant = static_cast<int>(Bits32(s, point) & 3);
  const bool upper = (g[0] & 0x80000000u) != 0;
  if (upper) {  // f - 1 = -(1 - f): the two's complement of the bits
    ++quadrant;
    uint64_t carry = 1;
    for (int i = kFractionLimbs - 1; i >= 0; --i) {
      const uint64_t t = uint64_t{static_cast<uint32_t>(~g[i])} + carry;
      g[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  DD f;
  for (int i = kFractionLimbs - 1; i >= 0; --i) f = Add(f, DD{g[i] * Pow2(-32 * (i + 1)), 0});
  return upper ? Negate(f) : f;
}

// ---------------------------------------------------------------- exp's rounding
// v * 2^k rounded once to the subnormal spacing 2^-1074, for -1075 <= k <= -1022.
double RoundSubnormal(DD v, int k) {
  const double scale = Pow2(k + 1074);  // the spacing becomes 1
  const double h = v.hi * scale, l = v.lo * scale;
  double n = NearestWhole(h);
  const double f = h - n;
  const bool odd = NearestWhole(n / 2) * 2 != n;
  const double above = (f - 0.5) + l, below = (f + 0.5) + l;
  if (above > 0 || (above == 0 && odd)) n += 1;
  if (below < 0 || (below == 0 && odd)) n -= 1;
  return n * 0x1p-52 * 0x1p-1022;
}

// v * 2^k rounded to the nearest double.
double RoundScaled(DD v, int k) {
  if (k < -1075) return 0;
  if (k <= -1022) return RoundSubnormal(v, k);
  return Round(v) * Pow2(k / 2) * Pow2(k - k / 2);
}

}  // namespace

// ---------------------------------------------------------------- wide values
DD AtanWide(double x) {
  const double a = Abs(x);
  DD r;
  if (a > 0x1p60)
    r = Sub(kHalfPi, DD{1 / a, 0});
  else if (a > 1)
    r = Sub(kHalfPi, AtanUpToOne(Div(DD{1, 0}, DD{a, 0})));
  else
    r = AtanUpToOne(DD{a, 0});
  return x < 0 ? Negate(r) : r;
}

Reduced ReduceAngle(double x) {
  // |x| = m 2^e with m a 53-bit whole number; x * 2/pi modulo 4 needs only
  // the bits of 2/pi from where m 2^e times them stops being a multiple of 4.
  const uint64_t bits = BitsOf(Abs(x));
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const int first = e - 2 >= 32 ? (e - 2) / 32 + 1 : 1;  // limb k weighs 2^-32k
  std::array<uint32_t, kWindowLimbs> window;
  for (int j = 0; j < kWindowLimbs; ++j) window[j] = kTwoOverPiBits[first - 1 + kWindowLimbs - 1 - j];
  Product s{};
  MultiplyAdd(s, m & 0xFFFFFFFFu, window, 0);
  MultiplyAdd(s, m >> 32, window, 1);
  Reduced out;
  const DD f = Fraction(s, 32 * (kWindowLimbs - 1) + 32 * first - e, out.quadrant);
  out.angle = Mul(f, kHalfPi);
  if (x < 0) {
    out.angle = Negate(out.angle);
    out.quadrant = -out.quadrant;
  }
  out.quadrant &= 3;
  return out;
}

DD SinWide(double x) {
  if (Abs(x) <= kQuarterPi) return SinKernel(DD{x, 0});
  const Reduced r = ReduceAngle(x);
  const DD v = r.quadrant % 2 == 0 ? SinKernel(r.angle) : CosKernel(r.angle);
  return r.quadrant >= 2 ? Negate(v) : v;
}

DD CosWide(double x) {
  if (Abs(x) <= kQuarterPi) return CosKernel(DD{x, 0});
  const Reduced r = ReduceAngle(x);
  const DD v = r.quadrant % 2 == 0 ? CosKernel(r.angle) : SinKernel(r.angle);
  return r.quadrant == 1 || r.quadrant == 2 ? Negate(v) : v;
}

Scaled ExpWide(double x) {
  constexpr double kInverseLn2 = 0x1.71547652b82fep0;
  const double k = NearestWhole(x * kInverseLn2);
  // x - k ln 2: the first two parts come off exactly, the third by an
  // exact product.
  DD r = TwoSum(x - k * kLn2Part1, -k * kLn2Part2);
  r = Add(r, TwoProd(-k, kLn2Part3));
  return {Series(kInverseFactorial, 0, 1, 27, 14, r, false), static_cast<int>(k)};
}

DD LogWide(double x) {
  int e = 0;
  if (x < DBL_MIN) {  // subnormal: made normal first
    x *= 0x1p54;
    e = -54;
  }
  const uint64_t bits = BitsOf(x);
  e += static_cast<int>(bits >> 52) - 1023;
  double m = DoubleOf((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
  if (m > 0x1.6a09e667f3bcdp0) {  // sqrt(2)
    m /= 2;
    ++e;
  }
  const DD s = Div(DD{m - 1, 0}, TwoSum(m, 1));
  const DD atanh = Mul(s, Series(kInverseOdd, 0, 1, 21, 11, Mul(s, s), false));
  return Add(Mul(kLn2, static_cast<double>(e)), Scale(atanh, 2));
}

// ---------------------------------------------------------------- rounded
double Atan(double x) {
  if (x != x) return x;
  if (Abs(x) < kTiny) return x;
  if (Abs(x) == kInf) return x < 0 ? -kHalfPi.hi : kHalfPi.hi;
  return Round(AtanWide(x));
}

double Sin(double x) {
  if (x != x || Abs(x) == kInf) return kNaN;
  if (Abs(x) < kTiny) return x;
  return Round(SinWide(x));
}

double Cos(double x) {
  if (x != x || Abs(x) == kInf) return kNaN;
  if (Abs(x) < kTiny) return 1;
  return Round(CosWide(x));
}

double Exp(double x) {
  if (x != x) return x;
  if (x > 710) return kInf;
  if (x < -746) return 0;
  const Scaled s = ExpWide(x);
  return RoundScaled(s.value, s.exponent);
}

double Log(double x) {
  if (x != x) return x;
  if (x < 0) return kNaN;
  if (x == 0) return -kInf;
  if (x == kInf) return x;
  return Round(LogWide(x));
}

}  // namespace exact
