// The game's own atan, sin, cos, exp and log: the same bits on every C
// library and compiler, so that a match is the same on every machine the
// game is built for (the C libraries' own functions differ in the last bit
// for some arguments).
//
// Each result is the exact value rounded to the nearest double (ties to
// even). How: the value is worked out in double-double arithmetic
// (math/double_double.h) to a relative error below 2^-100 and rounded once.
// That rounding is the correct one unless the exact value lies within
// 2^-100 of it from a point halfway between two doubles; for an argument
// taken at random that happens with a chance of about 2^-47, and none of
// the millions of arguments the tests try (the game's own among them) is
// one of them. Only IEEE-754 double +, -, *, / and whole-number arithmetic
// are used, so the bits are the same everywhere even then.
//
// How each is worked out:
//   exp  x = k ln 2 + r with |r| <= ln 2 / 2 (ln 2 in three parts, so that
//        r is exact to 2^-127), exp r by its Taylor series to r^26 / 26!,
//        then scaled by 2^k; a result in the subnormal range is rounded
//        once, onto that range's own spacing.
//   log  x = 2^e m with sqrt(1/2) <= m < sqrt(2), log x = e ln 2 + log m,
//        log m = 2 atanh s with s = (m - 1) / (m + 1), |s| < 0.172, by the
//        series of atanh to s^41.
//   atan |x| > 1 is taken to pi/2 - atan(1/|x|); then, with c = i/8 the
//        eighth nearest to the argument, atan x = atan c + atan t with
//        t = (x - c) / (1 + x c), |t| <= 1/16, by its series to t^27.
//   sin, cos  x = n pi/2 + r with |r| <= pi/4, from x times the bits of
//        2/pi in whole-number arithmetic (exact to 2^-190 for any double,
//        enough for the double nearest a multiple of pi/2, 2^-61 from it),
//        then the Taylor series of sin r to r^29 or of cos r to r^30.
// Each series runs in double-double only as far as its terms matter to
// 2^-108 of the sum; the smaller terms after them are added up in doubles.
// Measured against MPFR over the tests' sweeps, the largest relative error
// of a double-double value is 2^-103.8 (cos), 2^-104.0 (sin, log), 2^-104.7
// (atan), 2^-105.3 (exp).
//
// Special arguments give what IEEE-754 asks for: atan(+-inf) = +-pi/2,
// sin and cos of an infinity are NaN, exp(-inf) = 0, exp(+inf) = +inf,
// log(0) = -inf, log of a negative number is NaN, NaN gives NaN, and the
// sign of a zero is kept by atan and sin. errno is never set.
#pragma once

namespace exact {

double Atan(double x);
double Sin(double x);
double Cos(double x);
double Exp(double x);
double Log(double x);

}  // namespace exact
