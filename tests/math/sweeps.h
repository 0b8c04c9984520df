// The arguments the exact functions are tried on: the game's own, dense
// runs over the ranges it uses, wide random ones and the edge cases. They
// are made with whole-number arithmetic and exact double operations only,
// so that a native build and a WebAssembly build try the very same ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sweeps {

struct Sweep {
  std::string name;
  std::vector<double> args;
};

// Each function's sweeps; every argument is a finite double unless the
// sweep's name says "edge".
std::vector<Sweep> ForAtan();
std::vector<Sweep> ForSinCos();
std::vector<Sweep> ForExp();
std::vector<Sweep> ForLog();

// Doubles to write as shortest decimal text: edge cases, any bit pattern,
// whole numbers past 2^53, short decimals, and the neighbours of powers of
// ten, where the notation changes.
std::vector<Sweep> ForShortest();
// Decimal texts to read: random digits, points and exponents, from far
// below the smallest double to past the largest.
std::vector<std::string> DecimalTexts(int n);

// The edge cases every function is tried on: zeros, the smallest and
// largest doubles, infinities, NaN.
std::vector<double> EdgeCases();

// A small random source with the same sequence everywhere (SplitMix64).
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // Uniform in [lo, hi).
  double Between(double lo, double hi);
  // |x| = 2^e (1 + f) with e uniform in [lowest, highest], either sign.
  double Spread(int lowest, int highest);

 private:
  uint64_t state_;
};

}  // namespace sweeps
