// Double-double numbers: an unevaluated sum hi + lo of two doubles with
// |lo| <= ulp(hi) / 2, about 106 significant bits. The exact functions work
// in them so that the one rounding left, to a double at the end, is the
// only one that matters.
//
// Everything here is plain IEEE-754 double addition, subtraction,
// multiplication and division, rounded to nearest: the same bits on every
// platform whose doubles are evaluated as doubles (no x87 excess
// precision) and whose compiler does not fuse a multiply and an add (the
// build passes -ffp-contract=off). Products are split by Dekker's method,
// so no fused multiply-add instruction is needed either.
#pragma once

namespace exact {

struct DD {
  double hi = 0;
  double lo = 0;
};

// a + b exactly as s + e, whatever their sizes (Knuth).
constexpr DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a + b exactly as s + e, for |a| >= |b| or a == 0 (Dekker).
constexpr DD FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a as hi + lo with 26 significant bits each, so that their products are
// exact. |a| must stay below 2^996 for the scaled value not to overflow.
constexpr DD Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly as p + e, while neither the product nor the parts underflow.
constexpr DD TwoProd(double a, double b) {
  const double p = a * b;
  const DD x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(s.hi, s.lo + t.lo);
}

constexpr DD Negate(DD a) { return {-a.hi, -a.lo}; }

constexpr DD Sub(DD a, DD b) { return Add(a, Negate(b)); }

constexpr DD Mul(DD a, DD b) {
  const DD p = TwoProd(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr DD Mul(DD a, double b) {
  const DD p = TwoProd(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}

// a / b by three quotient digits, each taken from the remainder left by
// the ones before.
constexpr DD Div(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  const DD r1 = Sub(a, Mul(b, q1));
  const double q2 = r1.hi / b.hi;
  const DD r2 = Sub(r1, Mul(b, q2));
  const double q3 = r2.hi / b.hi;
  return Add(FastTwoSum(q1, q2), DD{q3, 0});
}

// The double nearest to hi + lo (ties to even): the one rounding of the
// value that the pair stands for.
constexpr double Round(DD a) { return a.hi + a.lo; }

}  // namespace exact
