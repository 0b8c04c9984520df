// The trace's JSON values: every line must stay plain ASCII and parse back.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "math/json.h"

namespace {

TEST(Json, StringsAreQuotedAndStayAscii) {
  struct Case {
    std::string_view text;
    std::string_view written;
  };
  // The text with the zero byte is given its length of 3, because a plain literal would end at
  // that byte. Bytes from 0x7f up are escaped one by one, not decoded as UTF-8.
  const Case cases[] = {
      {"", R"("")"},
      {"match", R"("match")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {std::string_view("\0\n\x1f", 3), R"("\u0000\u000a\u001f")"},
      {" ~", R"(" ~")"},
      {"\x7f\x80\xe9\xff", R"("\u007f\u0080\u00e9\u00ff")"},
  };
  for (const Case& c : cases) {
    // Starting from x shows that the string is appended and what was there is kept.
    std::string out = "x";
    json::AppendString(out, c.text);
    EXPECT_EQ(out, "x" + std::string(c.written)) << c.written;
  }
}

TEST(Json, NumbersAreShortestAndNonFiniteOnesAreNull) {
  struct Case {
    double v;
    std::string_view written;
  };
  // JSON has no infinity or NaN, so null takes their place. Negative zero keeps its sign.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {0.1, "0.1"},
      {1e5, "1e+05"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    std::string out;
    json::AppendNumber(out, c.v);
    EXPECT_EQ(out, c.written) << c.v;
  }
}

}  // namespace
