// The double-double values behind math/exact.h, before their one rounding:
// the tests measure their error against a multiple-precision library.
#pragma once

#include "math/double_double.h"

namespace exact {

// A value times 2^exponent.
struct Scaled {
  DD value;
  int exponent = 0;
};

// For finite x with |x| >= 2^-27 (below that the rounded value is x).
DD AtanWide(double x);
// For finite x.
DD SinWide(double x);
DD CosWide(double x);
// For |x| <= 746: exp(x) = value * 2^exponent with value in [0.7, 1.42].
Scaled ExpWide(double x);
// For finite x > 0.
DD LogWide(double x);

// x = quadrant pi/2 + angle, |angle| <= pi/4 (a little more at the edges),
// for finite |x| > pi/4; quadrant is taken modulo 4.
struct Reduced {
  DD angle;
  int quadrant = 0;
};
Reduced ReduceAngle(double x);

}  // namespace exact
