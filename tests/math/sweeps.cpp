/*
 * Builds the argument lists that the exact functions and the decimal conversions are run over.
 * Small builders in the unnamed namespace each return one vector, and the For functions bundle
 * them under the names that the tests print. The random builders own a local Dice with a fixed
 * seed, so a list depends on its seed, its count and the order of draws, and not on which list was
 * built before it. The wall angles and damping exponents are themselves computed with exact::Atan
 * and exact::Log, so a change in those functions also moves the arguments given to sine, cosine
 * and exp.
 */
#include "math/sweeps.h"

#include <cstring>
#include <limits>

#include "math/bits.h"
#include "math/exact.h"

namespace sweeps {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// n points evenly from lo to hi.
std::vector<double> Dense(double lo, double hi, int n) {
  std::vector<double> out;
  // Both ends are included, so n must be at least 2 for the division. With -3, 3 and 200001 the
  // step is 6 / 200000 = 0.00003.
  for (int i = 0; i < n; ++i) out.push_back(lo + (hi - lo) * i / (n - 1));
  return out;
}

std::vector<double> Random(uint64_t seed, int n, double lo, double hi) {
  Dice dice(seed);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(dice.Between(lo, hi));
  return out;
}

std::vector<double> Spread(uint64_t seed, int n, int lowest, int highest) {
  Dice dice(seed);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(dice.Spread(lowest, highest));
  return out;
}

// Neighbouring doubles of one sign have neighbouring bit patterns, so adding to the bits moves by
// that many doubles, even across a power of two: Step(1.0, 1) is 1 + 2^-52 and Step(1.0, -1) is 1
// - 2^-53. For a negative x a positive count moves away from zero.
double Step(double x, int64_t ulps) { return exact::DoubleOf(static_cast<int64_t>(exact::BitsOf(x)) + ulps); }

// The free kick wall: its angle from every ball position on a fine grid of
// the pitch, then the angles of the wall's members either side of it.
std::vector<double> WallAtanArguments() {
  std::vector<double> out;
  // Eighths are exact in binary, so the loop ends exactly on 44.875 and 45 - |x| never falls below
  // 0.125, which keeps the division below finite.
  for (double x = -44.875; x < 45; x += 0.125)
    for (double y = -23; y <= 23; y += 0.125) {
      // The middle line y = 0 counts as negative, so there the slope is (0 - 6) * -1 = 6 over the
      // distance.
      const double sign = y > 0 ? 1 : -1;
      // At x = 0, y = 23 this gives 17 / 45, about 0.378; at x = 44.875 the same y gives 17 /
      // 0.125 = 136.
      out.push_back(((y < 0 ? -y : y) - 6) * sign / (45 - (x < 0 ? -x : x)));
    }
  return out;
}

std::vector<double> WallAngles() {
  std::vector<double> out;
  for (const double t : WallAtanArguments()) {
    double angle = exact::Atan(t);
    for (int member = 0; member < 3; ++member) {
      out.push_back(angle);
      // Repeated subtraction carries its rounding from member to member, so the loop must not be
      // turned into a multiplication if the arguments are to stay the same. For t = 17 / 45 the
      // angles are about 0.361, 0.194 and 0.028.
      angle = angle - (t > 0 ? 1 : -1) * (1.0 / 6);
    }
  }
  return out;
}

// The clock's dots and the speaker's filters and band-limited step.
std::vector<double> ScreenAndSoundAngles() {
  std::vector<double> out;
  for (int i = 0; i <= 60; ++i) out.push_back(i * 3.14159 / 30);
  constexpr double pi = 3.141592653589793;
  for (const double hz : {300.0, 5000.0}) out.push_back(2 * pi * hz / 44100);
  // x runs from -16 to 16 in steps of 1/512, exact in binary, and passes through 0 at i = 8192.
  for (int i = 0; i <= 2 * 16 * 512; ++i) {
    const double x = -16 + static_cast<double>(i) / 512;
    out.push_back(pi * (2 * 0.43 * x));
    out.push_back(pi * x / 16);
    out.push_back(2 * pi * x / 16);
  }
  return out;
}

// The doubles nearest n pi/2 and their neighbours, where the reduction has
// the most to cancel, and the double known to lie nearest a multiple.
std::vector<double> NearQuarterTurns() {
  std::vector<double> out;
  for (int n = 1; n <= 20000; ++n) {
    const double x = n * 1.5707963267948966;
    // Five neighbours for each n, because the product x is itself rounded and the double closest
    // to the true multiple may lie beside it.
    for (int d = -2; d <= 2; ++d) out.push_back(Step(x, d));
  }
  out.push_back(0x1.6ac5b262ca1ffp+849);  // 6381956970095103 * 2^797
  out.push_back(-0x1.6ac5b262ca1ffp+849);
  return out;
}

std::vector<double> DampingExponents() {
  std::vector<double> out;
  for (int i = 1; i <= 40; ++i) {
    // exp of log(0.9) / i is the factor whose i-th power is 0.9, so these small negative numbers
    // lead to results just below 1.
    out.push_back(exact::Log(0.9) / i);
    out.push_back(exact::Log(0.8) / i);
  }
  return out;
}

std::vector<double> NearOne() {
  std::vector<double> out;
  // The logarithm goes through zero here, so a small absolute error would be a large relative one.
  // d = 0 gives 1 itself.
  for (int d = -3000; d <= 3000; ++d) out.push_back(Step(1.0, d));
  return out;
}

// Any positive finite double, from its bits.
std::vector<double> AnyPositive(uint64_t seed, int n) {
  Dice dice(seed);
  std::vector<double> out;
  while (static_cast<int>(out.size()) < n) {
    // Clearing the top bit drops the sign. Subnormals stay in.
    const double x = exact::DoubleOf(dice.Next() & 0x7FFFFFFFFFFFFFFFu);
    // x == x is false only for NaN. A rejected draw is replaced by the next one, so the list still
    // reaches n.
    if (x == x && x != kInf && x != 0) out.push_back(x);
  }
  return out;
}

std::vector<double> WholePastTwoTo53(uint64_t seed, int n) {
  Dice dice(seed);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    // e is 53 to 74. From 2^53 on doubles are at least 2 apart, so whatever fraction bits follow,
    // the value is whole.
    const int e = 53 + static_cast<int>(dice.Next() % 22);
    out.push_back(exact::DoubleOf((static_cast<uint64_t>(e + 1023) << 52) | (dice.Next() >> 12)));
  }
  return out;
}

std::vector<double> ShortDecimals(uint64_t seed, int n) {
  Dice dice(seed);
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    const double whole = static_cast<double>(dice.Next() % 1000000);
    double scale = 1;
    // Powers of ten up to 10^11 are exact doubles, so whole / scale is the double nearest the
    // short decimal: 1234 and 100 give 12.34.
    for (int k = static_cast<int>(dice.Next() % 12); k > 0; --k) scale *= 10;
    out.push_back((dice.Next() & 1) != 0 ? whole / scale : whole * scale);
  }
  return out;
}

std::vector<double> NearPowersOfTen() {
  std::vector<double> out;
  double p = 1;
  // p is exact up to 10^22 and rounded from there on, while 1 / p is rounded from k = 1.
  for (int k = 0; k <= 30; ++k, p *= 10)
    for (int d = -3; d <= 3; ++d) {
      out.push_back(Step(p, d));
      out.push_back(Step(1 / p, d));
    }
  return out;
}

std::vector<double> AnyFinite(uint64_t seed, int n) {
  Dice dice(seed);
  std::vector<double> out;
  while (static_cast<int>(out.size()) < n) {
    const double x = exact::DoubleOf(dice.Next());
    if (x == x && x != kInf && x != -kInf) out.push_back(x);
  }
  return out;
}

}  // namespace

uint64_t Dice::Next() {
  // Unsigned overflow wraps by definition, which the sequence relies on.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The shift leaves 53 bits, which a double holds exactly, so the factor is a multiple of 2^-53
// from 0 up to 1 - 2^-53.
double Dice::Between(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(Next() >> 11) * 0x1p-53); }

double Dice::Spread(int lowest, int highest) {
  const uint64_t r = Next();
  // The top 11 bits of r choose the exponent and its lowest bit the sign, so the two do not share
  // bits.
  const int e = lowest + static_cast<int>((r >> 53) % static_cast<uint64_t>(highest - lowest + 1));
  // e + 1023 is the biased exponent, so e must lie in -1022..1023 to give a normal double. The
  // second draw fills the 52 fraction bits.
  const uint64_t bits = (static_cast<uint64_t>(e + 1023) << 52) | (Next() >> 12);
  const double x = exact::DoubleOf(bits);
  return (r & 1) != 0 ? -x : x;
}

std::vector<double> EdgeCases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {0.0,
          -0.0,
          0x1p-1074,
          -0x1p-1074,
          0x1p-1022,
          0x1p-60,
          -0x1p-28,
          0x1.fffffffffffffp-28,
          std::numeric_limits<double>::max(),
          -std::numeric_limits<double>::max(),
          kInf,
          -kInf,
          nan,
          -nan};
}

std::vector<Sweep> ForAtan() {
  return {{"game free-kick wall", WallAtanArguments()},
          {"dense -3..3", Dense(-3, 3, 200001)},
          {"random -50..50", Random(1, 50000, -50, 50)},
          {"wide 2^-30..2^70", Spread(2, 50000, -30, 70)},
          {"edge", EdgeCases()}};
}

std::vector<Sweep> ForSinCos() {
  return {{"game wall members", WallAngles()},
          {"game clock and sound", ScreenAndSoundAngles()},
          {"dense -7..7", Dense(-7, 7, 200001)},
          {"near multiples of pi/2", NearQuarterTurns()},
          {"wide 2^-30..2^1023", Spread(3, 50000, -30, 1023)},
          {"edge", EdgeCases()}};
}

// Above about 709.8 exp overflows and below about -745.1 it rounds to zero, so -746..710 crosses
// both limits.
std::vector<Sweep> ForExp() {
  return {{"game damping", DampingExponents()},
          {"dense -1..1", Dense(-1, 1, 100001)},
          {"random -746..710", Random(4, 50000, -746, 710)},
          {"subnormal results -746..-708", Random(5, 20000, -746, -708)},
          {"edge", EdgeCases()}};
}

std::vector<Sweep> ForLog() {
  return {{"game damping", {0.9, 0.8}},
          {"near 1", NearOne()},
          {"dense 0.5..2", Dense(0.5, 2, 100001)},
          {"any positive double", AnyPositive(6, 50000)},
          {"edge", EdgeCases()}};
}

}  // namespace sweeps

namespace sweeps {

std::vector<Sweep> ForShortest() {
  std::vector<double> edge = EdgeCases();
  for (const double x : {1e5, 1e-5, 1e-3, 1e-4, 1e15, 1e16, 1e21, 1e22, 1e23, 0x1p53, 0x1p53 + 2, 0x1p60, 0.1, 0.3,
                         1.0 / 3, 123456789012345678.0, 99.99983238097792, 1709.9998156190757})
    edge.push_back(x);
  return {{"edge", edge},
          {"any finite double", AnyFinite(8, 200000)},
          {"wide 2^-40..2^80", Spread(9, 100000, -40, 80)},
          {"whole past 2^53", WholePastTwoTo53(10, 20000)},
          {"short decimals", ShortDecimals(11, 50000)},
          {"near powers of ten", NearPowersOfTen()}};
}

std::vector<std::string> DecimalTexts(int n) {
  Dice dice(12);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string t = (dice.Next() & 1) != 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(dice.Next() % 25);
    // A value of 0 puts the point ahead of the first digit, as in .5.
    const int point = static_cast<int>(dice.Next() % (digits + 2)) - 1;  // -1: none
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + dice.Next() % 10);
    }
    // Two texts in three get an exponent, from -360 to 339, so that some values overflow and
    // others underflow.
    if (dice.Next() % 3 != 0) t += 'e' + std::to_string(static_cast<int>(dice.Next() % 700) - 360);
    out.push_back(t);
  }
  return out;
}

}  // namespace sweeps
