// The exact functions against MPFR's correctly rounded ones over the
// sweeps: every result must be the exact value rounded to nearest, and
// every double-double value behind it within its documented 2^-100. How
// often the C library's own functions give another double is counted and
// printed, not checked: it is the C library's affair.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "math/bits.h"
#include "math/constants.h"
#include "math/exact.h"
#include "math/exact_wide.h"
#include "math/sweeps.h"

namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The exact value of f(x) rounded to the nearest double, subnormals too.
double Correct(MpfrFunction f, double x) {
  // The exponent range is MPFR's own state and outlives this call, so it is saved here and put
  // back at the end. Log2RelativeError needs the wider range.
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  // MPFR keeps its significand in [1/2, 1), so the smallest double, 2^-1074, has exponent -1073
  // and the largest has 1024.
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t a, y;
  mpfr_init2(a, 53);
  mpfr_init2(y, 53);
  mpfr_set_d(a, x, MPFR_RNDN);
  const int inexact = f(y, a, MPFR_RNDN);
  // Results in the subnormal range have fewer than 53 bits. Passing on the direction of the first
  // rounding lets MPFR round to those bits as if only once; rounding the 53-bit value afresh could
  // give the wrong neighbour.
  mpfr_subnormalize(y, inexact, MPFR_RNDN);
  const double out = mpfr_get_d(y, MPFR_RNDN);
  mpfr_clears(a, y, nullptr);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return out;
}

// Any NaN equals any other, but 0 and -0 differ because their bits do.
bool SameDouble(double a, double b) { return (a != a && b != b) || exact::BitsOf(a) == exact::BitsOf(b); }

// log2 of |value * 2^scale - f(x)| / |f(x)|, worked out to 400 bits.
double Log2RelativeError(MpfrFunction f, double x, exact::DD value, int scale) {
  mpfr_t a, ref, v;
  mpfr_inits2(400, a, ref, v, nullptr);
  mpfr_set_d(a, x, MPFR_RNDN);
  f(ref, a, MPFR_RNDN);
  mpfr_set_d(v, value.hi, MPFR_RNDN);
  mpfr_add_d(v, v, value.lo, MPFR_RNDN);
  mpfr_mul_2si(v, v, scale, MPFR_RNDN);
  // Minus infinity stands for no error at all, and it stays when the value equals the reference or
  // both are zero.
  double out = -std::numeric_limits<double>::infinity();
  if (!mpfr_zero_p(ref)) {
    mpfr_sub(v, v, ref, MPFR_RNDN);
    mpfr_div(v, v, ref, MPFR_RNDN);
    if (!mpfr_zero_p(v)) {
      mpfr_abs(v, v, MPFR_RNDN);
      long e = 0;
      // The fraction d is in [1/2, 1) with the exponent kept apart, so an error too small for a
      // double still has a usable logarithm.
      const double d = mpfr_get_d_2exp(&e, v, MPFR_RNDN);
      out = std::log2(d) + static_cast<double>(e);
    }
  } else if (value.hi != 0 || value.lo != 0) {
    // A relative error has no meaning against zero. Returning 0 means an error of 2^0, which fails
    // the -100 limit.
    out = 0;
  }
  mpfr_clears(a, ref, v, nullptr);
  return out;
}

struct Function {
  const char* name;
  double (*exact)(double);
  double (*libc)(double);
  MpfrFunction reference;
  std::vector<sweeps::Sweep> sweeps;
};

// The standard functions are overloaded; these wrappers give each a single double version whose
// address fits the table.
double LibcAtan(double x) { return std::atan(x); }
double LibcSin(double x) { return std::sin(x); }
double LibcCos(double x) { return std::cos(x); }
double LibcExp(double x) { return std::exp(x); }
double LibcLog(double x) { return std::log(x); }

const std::vector<Function>& Functions() {
  // Built on the first call and shared by the tests that loop over it, since the sweeps are large.
  static const std::vector<Function> all = {
      {"atan", exact::Atan, LibcAtan, mpfr_atan, sweeps::ForAtan()},
      {"sin", exact::Sin, LibcSin, mpfr_sin, sweeps::ForSinCos()},
      {"cos", exact::Cos, LibcCos, mpfr_cos, sweeps::ForSinCos()},
      {"exp", exact::Exp, LibcExp, mpfr_exp, sweeps::ForExp()},
      {"log", exact::Log, LibcLog, mpfr_log, sweeps::ForLog()},
  };
  return all;
}

TEST(ExactFunctions, GiveTheCorrectlyRoundedDoubleOverEverySweep) {
  for (const Function& f : Functions()) {
    for (const sweeps::Sweep& s : f.sweeps) {
      int wrong = 0, libcDiffers = 0;
      for (const double x : s.args) {
        const double want = Correct(f.reference, x), got = f.exact(x);
        if (!SameDouble(got, want)) {
          // Every mismatch is counted but only the first five are reported, so that a broken
          // function does not flood the output.
          if (++wrong <= 5) ADD_FAILURE() << f.name << "(" << std::hexfloat << x << ") = " << got << ", not " << want;
        }
        if (!SameDouble(f.libc(x), got)) ++libcDiffers;
      }
      EXPECT_EQ(wrong, 0) << f.name << " over " << s.name;
      std::printf("%-4s %-30s %7zu arguments, C library differs on %d\n", f.name, s.name.c_str(), s.args.size(),
                  libcDiffers);
    }
  }
}

// The wide value of f at x as value * 2^scale, or false where f has none.
bool Wide(const std::string& name, double x, exact::DD& value, int& scale) {
  // Only the size matters for the limits on atan and exp below; the calls themselves take the
  // signed x.
  const double a = std::fabs(x);
  if (!std::isfinite(x)) return false;
  scale = 0;
  // A smaller argument to atan falls through to the last branch and is skipped by the caller, as
  // are log of zero or a negative number and exp beyond 746 either way.
  if (name == "atan" && a >= 0x1p-27)
    value = exact::AtanWide(x);
  else if (name == "sin")
    value = exact::SinWide(x);
  else if (name == "cos")
    value = exact::CosWide(x);
  else if (name == "log" && x > 0)
    value = exact::LogWide(x);
  else if (name == "exp" && a <= 746) {
    // The result comes as a pair and a power of two, so the pair need not overflow or lose bits
    // where exp(x) itself would.
    const exact::Scaled s = exact::ExpWide(x);
    value = s.value;
    scale = s.exponent;
  } else {
    return false;
  }
  return true;
}

TEST(ExactFunctions, WideValuesStayWithinTwoToTheMinus100) {
  for (const Function& f : Functions()) {
    // A starting floor for the printout: an exact match gives minus infinity and does not replace
    // it.
    double worst = -1000;
    for (const sweeps::Sweep& s : f.sweeps) {
      for (const double x : s.args) {
        exact::DD value;
        int scale = 0;
        if (!Wide(f.name, x, value, scale)) continue;
        const double e = Log2RelativeError(f.reference, x, value, scale);
        EXPECT_LT(e, -100) << f.name << "(" << std::hexfloat << x << ")";
        if (e > worst) worst = e;
      }
    }
    std::printf("%-4s largest relative error of the wide value: 2^%.1f\n", f.name, worst);
  }
}

// Each constant's hi is the constant rounded to a double and its lo the
// rest rounded, as the tables say.
void ExpectRounded(const mpfr_t exact_value, exact::DD c, const std::string& what) {
  mpfr_t rest;
  mpfr_init2(rest, 2000);
  EXPECT_EQ(c.hi, mpfr_get_d(exact_value, MPFR_RNDN)) << what;
  // The rest is taken from the full 2000-bit value after hi is removed, so lo holds the bits that
  // follow hi and may be negative when hi was rounded up.
  mpfr_sub_d(rest, exact_value, c.hi, MPFR_RNDN);
  EXPECT_EQ(c.lo, mpfr_get_d(rest, MPFR_RNDN)) << what;
  mpfr_clear(rest);
}

TEST(ExactFunctions, ConstantsAreTheRoundedValues) {
  namespace k = exact::constants;
  mpfr_t v, w;
  mpfr_inits2(2000, v, w, nullptr);
  mpfr_const_log2(v, MPFR_RNDN);
  ExpectRounded(v, k::kLn2, "ln 2");
  // The three parts are taken away in turn and what remains must be below 2^-143, so together they
  // must match ln 2 to that depth.
  mpfr_sub_d(v, v, k::kLn2Part1, MPFR_RNDN);
  mpfr_sub_d(v, v, k::kLn2Part2, MPFR_RNDN);
  mpfr_sub_d(v, v, k::kLn2Part3, MPFR_RNDN);
  EXPECT_LT(std::fabs(mpfr_get_d(v, MPFR_RNDN)), 0x1p-143) << "ln 2 in three parts";
  // Eleven zero bits at the end of a 53-bit significand leave at most 42, so a product with a
  // whole number of up to 11 bits is exact.
  for (const double part : {k::kLn2Part1, k::kLn2Part2})
    EXPECT_EQ(exact::BitsOf(part) & ((uint64_t{1} << 11) - 1), 0u) << "42 bits at most";
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_div_2ui(v, v, 1, MPFR_RNDN);
  ExpectRounded(v, k::kHalfPi, "pi/2");
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  for (std::size_t i = 0; i < k::kTwoOverPiBits.size(); ++i) {
    mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
    // Each pass moves the next 32 bits above the point and cuts them off. Rounding toward zero is
    // essential: to nearest, a limb could come out one too high and the remainder negative.
    const unsigned long limb = mpfr_get_ui(v, MPFR_RNDZ);
    EXPECT_EQ(k::kTwoOverPiBits[i], limb) << "bits of 2/pi, limb " << i;
    mpfr_sub_ui(v, v, limb, MPFR_RNDN);
  }
  for (int i = 0; i <= 8; ++i) {
    mpfr_set_ui(w, i, MPFR_RNDN);
    mpfr_div_ui(w, w, 8, MPFR_RNDN);
    mpfr_atan(v, w, MPFR_RNDN);
    ExpectRounded(v, k::kAtanOfEighths[i], "atan " + std::to_string(i) + "/8");
  }
  mpfr_set_ui(v, 1, MPFR_RNDN);
  for (int n = 0; n < static_cast<int>(k::kInverseFactorial.size()); ++n) {
    // v carries 1/(n-1)! over from the pass before, so the order of n matters; n = 0 is left at 1
    // and avoids dividing by zero.
    if (n > 0) mpfr_div_ui(v, v, n, MPFR_RNDN);
    ExpectRounded(v, k::kInverseFactorial[n], "1/" + std::to_string(n) + "!");
  }
  for (int i = 0; i < static_cast<int>(k::kInverseOdd.size()); ++i) {
    mpfr_set_ui(w, 2 * i + 1, MPFR_RNDN);
    mpfr_ui_div(v, 1, w, MPFR_RNDN);
    ExpectRounded(v, k::kInverseOdd[i], "1/" + std::to_string(2 * i + 1));
  }
  mpfr_clears(v, w, nullptr);
}

// The products the double-double arithmetic rests on are exact: a
// compiler that fused a multiply and an add would break this first.
TEST(ExactFunctions, SplitProductsAreExact) {
  sweeps::Dice dice(7);
  mpfr_t p, q;
  mpfr_inits2(200, p, q, nullptr);
  for (int i = 0; i < 10000; ++i) {
    // Exponents within 60 of zero keep the product and its error term far from overflow and
    // underflow, where the split would not be exact.
    const double a = dice.Spread(-60, 60), b = dice.Spread(-60, 60);
    const exact::DD d = exact::TwoProd(a, b);
    mpfr_set_d(p, a, MPFR_RNDN);
    // Two 53-bit factors need at most 106 bits, so at 200 bits this reference product is not
    // rounded.
    mpfr_mul_d(p, p, b, MPFR_RNDN);
    mpfr_set_d(q, d.hi, MPFR_RNDN);
    mpfr_add_d(q, q, d.lo, MPFR_RNDN);
    ASSERT_TRUE(mpfr_equal_p(p, q)) << std::hexfloat << a << " * " << b;
  }
  mpfr_clears(p, q, nullptr);
}

}  // namespace
