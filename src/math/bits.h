// A double's bits and back, by copying: every C++ library the game builds
// with has std::memcpy, not all of them std::bit_cast.
#pragma once

#include <cstdint>
#include <cstring>

namespace exact {

inline uint64_t BitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double DoubleOf(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

}  // namespace exact
