// The font file that make_font writes from the game's text art.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tool runs once for the whole suite, and the tests share its output through the static
// members. If it writes nothing, bytes_ stays empty, so each test asserts the size before
// indexing.
class MadeFont : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "fudbal-font-file-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string.
    dir_ = mkdtemp(pattern.data());
    const fs::path file = dir_ / "ZAMBRO.SFT";
    exitStatus_ = std::system((std::string(FUDBAL_BUILD_DIR "/make_font ") + "'" + file.string() + "'").c_str());
    std::ifstream in(file, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Ten bytes a glyph, one for each row, after 14 leading bytes: 'A' (65) starts at 14 + 650 =
  // 664. The last code, 122, ends at byte 1243, which leaves the four closing bytes. The range is
  // not checked.
  static std::vector<uint8_t> Glyph(int code) {
    const auto first = bytes_.begin() + 14 + 10 * code;
    return std::vector<uint8_t>(first, first + 10);
  }
  static bool Blank(const std::vector<uint8_t>& glyph) {
    for (uint8_t b : glyph)
      if (b != 0) return false;
    return true;
  }

  static inline fs::path dir_;
  static inline int exitStatus_ = -1;
  static inline std::vector<uint8_t> bytes_;
};

TEST_F(MadeFont, IsOneBlockOf1248Bytes) {
  EXPECT_EQ(exitStatus_, 0);
  ASSERT_EQ(bytes_.size(), 1248u);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(bytes_[i], 0) << "byte " << i;
  for (int i = 1244; i < 1248; ++i) EXPECT_EQ(bytes_[i], 0) << "byte " << i;
}

// Fixed offsets here pin down the formula in Glyph, which the next test relies on.
TEST_F(MadeFont, TheGlyphOfAIsBytes664To673) {
  ASSERT_EQ(bytes_.size(), 1248u);
  const std::vector<uint8_t> a(bytes_.begin() + 664, bytes_.begin() + 674);
  EXPECT_FALSE(Blank(a));
  EXPECT_EQ(a, Glyph('A'));
}

TEST_F(MadeFont, EveryPrintableCodeUpTo122IsDrawnAndNothingElse) {
  ASSERT_EQ(bytes_.size(), 1248u);
  for (int code = 0; code < 32; ++code) EXPECT_TRUE(Blank(Glyph(code))) << "code " << code;
  EXPECT_TRUE(Blank(Glyph(' ')));
  std::set<std::vector<uint8_t>> shapes;
  for (int code = 33; code <= 122; ++code) {
    const std::vector<uint8_t> g = Glyph(code);
    EXPECT_FALSE(Blank(g)) << "code " << code;
    // The insert fails when an equal glyph is already in the set, which catches two codes drawn
    // alike.
    EXPECT_TRUE(shapes.insert(g).second) << "code " << code << " looks like another character";
    // The rightmost column is the space between unsqueezed characters.
    for (uint8_t row : g) EXPECT_EQ(row & 0x01, 0) << "code " << code;
  }
}

// The first call lacks the output path; the second names a folder that does not exist. Only a
// non-zero status is required, not a particular code.
TEST(MakeFont, RefusesAWrongCallAndAPlaceItCannotWrite) {
  const std::string tool = FUDBAL_BUILD_DIR "/make_font";
  EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " /nonexistent-folder/ZAMBRO.SFT 2>/dev/null").c_str()), 0);
}

}  // namespace
