// The decimal text of doubles against this C++ library's own std::to_chars
// and std::from_chars, which the game used before: the same characters for
// every double of the sweeps, the same verdict and value for every text.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "math/bits.h"
#include "math/decimal.h"
#include "math/sweeps.h"

namespace {

std::string ToChars(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// What the script reader accepted through std::from_chars: the whole text,
// a finite number in range.
bool FromChars(const std::string& text, double& value) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

TEST(Decimal, WritesWhatToCharsWritesAndReadsItBack) {
  for (const sweeps::Sweep& s : sweeps::ForShortest()) {
    int differ = 0, lost = 0;
    for (const double x : s.args) {
      const std::string text = decimal::Shortest(x);
      if (text != ToChars(x) && ++differ <= 5) ADD_FAILURE() << text << " where to_chars writes " << ToChars(x);
      double back = 0;
      if (std::isfinite(x) && (!decimal::Parse(text, back) || exact::BitsOf(back) != exact::BitsOf(x)) && ++lost <= 5)
        ADD_FAILURE() << text << " reads back as " << back;
    }
    EXPECT_EQ(differ, 0) << s.name;
    EXPECT_EQ(lost, 0) << s.name;
  }
}

TEST(Decimal, AppendsAfterWhatIsThere) {
  std::string line = "\"ms\":";
  decimal::AppendShortest(line, 99.99983238097792);
  decimal::AppendShortest(line, -0.0);
  EXPECT_EQ(line, "\"ms\":99.99983238097792-0");
}

TEST(Decimal, ReadsAndRefusesTextsAsFromCharsDid) {
  const std::string texts[] = {
      "0", "-0", "1", "1.", ".5", "-.5e-3", "00012", "1E5", "1e-0", "12.5e+2", "0.1", "3e-324", "5e-324",
      "2.4703282292062328e-324", "1e-320", "2.2250738585072011e-308", "1.797693134862315807e308",
      "123456789012345678901234567890", "0.000000000000000000000000000000000000001",
      // refused
      "", "-", ".", "+1", " 1", "1 ", "1e", "1e+", "1x", "--1", "0x10", "inf", "-inf", "nan", "infinity", "1e400",
      "-1e400", "1.7976931348623159e308", "2e-324", "2.4703282292062327e-324", "1e-400", "1,5", "١"};
  for (const std::string& t : texts) {
    double want = -42, got = -42;
    const bool accepted = FromChars(t, want);
    EXPECT_EQ(decimal::Parse(t, got), accepted) << '"' << t << '"';
    EXPECT_EQ(exact::BitsOf(got), exact::BitsOf(want)) << '"' << t << "\" (a refusal leaves the value as it was)";
  }
}

TEST(Decimal, ReadsRandomTextsAsFromChars) {
  int differ = 0, accepted = 0;
  for (const std::string& t : sweeps::DecimalTexts(200000)) {
    double want = -42, got = -42;
    const bool ok = FromChars(t, want);
    if ((decimal::Parse(t, got) != ok || exact::BitsOf(got) != exact::BitsOf(want)) && ++differ <= 5)
      ADD_FAILURE() << t;
    accepted += ok;
  }
  EXPECT_EQ(differ, 0);
  // The texts reach past both ends of the doubles' range, and most are inside.
  EXPECT_GT(accepted, 100000);
  EXPECT_LT(accepted, 200000);
}

}  // namespace
