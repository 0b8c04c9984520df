// Text drawing: glyph pixels, squeezing, the opaque background rule and the
// outline, on the VGA screen where a byte is a pixel.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

constexpr uint8_t kPaper = 5;  // what the screen holds before the text
constexpr int16_t kInk = 15, kBack = 1;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    videoCard.adapter = AdapterVga;
    videoCard.profile = ProfileOf(AdapterVga);
    SetVideoMode();
    std::array<uint8_t, 320> row;
    row.fill(kPaper);
    for (int16_t y = 1; y <= 200; ++y) PutScreenRow(y, row.data());
    spriteTables.font.fill(0);
  }

  static void SetGlyph(char c, const std::array<uint8_t, 10>& rows) {
    for (int r = 0; r < 10; ++r) spriteTables.font[14 + 10 * static_cast<unsigned char>(c) + r] = rows[r];
  }
  // A glyph whose only pixel is its top left corner: where it lands is the
  // character's left edge.
  static void SetCornerGlyph(char c) { SetGlyph(c, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

  static int Pixel(int x, int y) { return pc::Video().vga[static_cast<std::size_t>((y - 1) * 320 + (x - 1))]; }

  // Every pixel of the screen that is no longer paper, as (x, y) -> colour.
  static std::vector<std::pair<std::pair<int, int>, int>> Changed() {
    std::vector<std::pair<std::pair<int, int>, int>> out;
    for (int y = 1; y <= 200; ++y)
      for (int x = 1; x <= 320; ++x)
        if (Pixel(x, y) != kPaper) out.push_back({{x, y}, Pixel(x, y)});
    return out;
  }

  static std::vector<int> InkColumnsOfRow(int y) {
    std::vector<int> xs;
    for (int x = 1; x <= 320; ++x)
      if (Pixel(x, y) == kInk) xs.push_back(x);
    return xs;
  }
};

TEST_F(TextTest, GlyphBitsLandInRowsAndColumnsAndLeaveTheRestUntouched) {
  const std::array<uint8_t, 10> glyph = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0, 0xAA, 0x55, 0xFF};
  SetGlyph('A', glyph);
  DrawText(100, 50, 8, kInk, "A");
  for (int r = 0; r < 10; ++r)
    for (int q = 0; q < 8; ++q)
      EXPECT_EQ(Pixel(100 + q, 50 + r), (glyph[r] & (0x80 >> q)) ? kInk : kPaper) << "row " << r << " column " << q;
  int inkPixels = 0;
  for (const auto& c : Changed()) {
    EXPECT_GE(c.first.first, 100);
    EXPECT_LE(c.first.first, 107);
    EXPECT_GE(c.first.second, 50);
    EXPECT_LE(c.first.second, 59);
    ++inkPixels;
  }
  EXPECT_EQ(inkPixels, 2 + 2 + 2 + 2 + 4 + 4 + 0 + 4 + 4 + 8);
}

struct SqueezeCase {
  std::string text;
  int16_t width;
  std::vector<int> offsets;  // of the left edges from x
};

TEST_F(TextTest, LeftEdgesAreSpreadOverTheWidthWhenTheTextIsTooWide) {
  const std::vector<SqueezeCase> cases = {
      {"REPLAY", 48, {0, 8, 16, 24, 32, 40}},                      // fits exactly: no squeezing
      {"REPLAY", 200, {0, 8, 16, 24, 32, 40}},                     // room to spare: still 8 apart
      {"II", 12, {0, 6}},                                          // the second half
      {"ABCDEFGHIJ", 70, {0, 7, 14, 21, 28, 35, 42, 49, 56, 63}},  // a long team name
      {"ABC", 20, {0, 7, 13}},                                     // 6.67 and 13.33 to the nearest pixel
      {"ABC", 16, {0, 5, 11}},                                     // a three-digit score: 5.33, 10.67
      {"ABCD", 10, {0, 3, 5, 8}},                                  // 2.5 and 7.5 round away from zero
  };
  for (const SqueezeCase& sc : cases) {
    SetUp();
    for (char c = 'A'; c <= 'Z'; ++c) SetCornerGlyph(c);
    DrawText(30, 40, sc.width, kInk, sc.text);
    std::vector<int> expected;
    for (int o : sc.offsets) expected.push_back(30 + o);
    EXPECT_EQ(InkColumnsOfRow(40), expected) << sc.text << " in " << sc.width;
    EXPECT_EQ(Changed().size(), expected.size()) << sc.text;
  }
}

TEST_F(TextTest, CodesWithoutAGlyphDrawNothingButKeepTheirPlace) {
  // Every byte of the font set: anything read past code 122 would draw.
  spriteTables.font.fill(0xFF);
  for (const std::string& text : {std::string("{"), std::string("\x7F"), std::string("\xC8\xFF"), std::string()}) {
    DrawText(10, 10, 100, kInk, text);
    DrawTextOpaque(10, 30, 100, kInk, kBack, text);
    DrawTextOutlined(10, 50, 100, kInk, kBack, text);
    EXPECT_TRUE(Changed().empty()) << "code " << (text.empty() ? -1 : static_cast<unsigned char>(text[0]));
  }
  spriteTables.font.fill(0);
  SetCornerGlyph('A');
  SetCornerGlyph('B');
  DrawText(10, 10, 100, kInk, "A{B");
  EXPECT_EQ(InkColumnsOfRow(10), (std::vector<int>{10, 26}));
}

TEST_F(TextTest, PixelsOffTheScreenAreDroppedAndFarCoordinatesNeverWrapBack) {
  SetGlyph('A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  DrawText(317, 195, 8, kInk, "A");
  for (int y = 195; y <= 200; ++y) EXPECT_EQ(InkColumnsOfRow(y), (std::vector<int>{317, 318, 319, 320}));
  EXPECT_EQ(Changed().size(), 4u * 6u);  // nothing wrapped onto row 1 or column 1

  SetUp();
  SetGlyph('A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // 255 characters leftwards from the far left: the last edge is 65407
  // pixels off, which a 16-bit coordinate would wrap to x = 129.
  DrawTextOutlined(-32768, 10, -32768, kInk, kBack, std::string(255, 'A'));
  EXPECT_TRUE(Changed().empty());
}

struct OpaqueCase {
  std::string text;
  int16_t width;
  std::string row;  // the screen from x - 1 on: i ink, b background, p paper
};

TEST_F(TextTest, OpaqueBackgroundCoversOnlyWhatThePreviousCellLeftFree) {
  // "A" is all ink, "B" all background.
  SetGlyph('A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  const std::vector<OpaqueCase> cases = {
      {"BB", 100, "pbbbbbbbbbbbbbbbbp"},       // unsqueezed: whole cells
      {"BAB", 20, "pbbbbbbbiiiiiiiibbbbbbp"},  // third cell paints only its columns 2..7
      {"ABA", 20, "piiiiiiiibbbbbiiiiiiiip"},  // second cell spares the first's last column
  };
  for (const OpaqueCase& oc : cases) {
    SetUp();
    SetGlyph('A', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    DrawTextOpaque(30, 40, oc.width, kInk, kBack, oc.text);
    for (int y = 40; y <= 49; ++y) {
      std::string seen;
      for (int x = 29; x < 29 + static_cast<int>(oc.row.size()); ++x)
        seen += Pixel(x, y) == kInk ? 'i' : (Pixel(x, y) == kBack ? 'b' : 'p');
      EXPECT_EQ(seen, oc.row) << oc.text << " row " << y;
    }
    EXPECT_EQ(Pixel(30, 39), kPaper);
    EXPECT_EQ(Pixel(30, 50), kPaper);
  }
}

TEST_F(TextTest, OpaqueGlyphPixelsKeepTheirColourOverTheBackground) {
  SetGlyph('A', {0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x18});
  DrawTextOpaque(50, 60, 8, kInk, kBack, "A");
  EXPECT_EQ(Pixel(50, 60), kInk);
  EXPECT_EQ(Pixel(51, 60), kBack);
  EXPECT_EQ(Pixel(57, 61), kInk);
  EXPECT_EQ(Pixel(53, 69), kInk);
  EXPECT_EQ(Pixel(54, 69), kInk);
  EXPECT_EQ(Pixel(55, 69), kBack);
}

using Cells = std::set<std::pair<int, int>>;  // (column, row) relative to the cell

Cells CellsOfColour(int x, int y, int colour) {
  Cells out;
  for (int r = -3; r <= 12; ++r)
    for (int q = -3; q <= 10; ++q)
      if (pc::Video().vga[static_cast<std::size_t>((y + r - 1) * 320 + (x + q - 1))] == colour) out.insert({q, r});
  return out;
}

TEST_F(TextTest, OutlineSurroundsTheInkDiagonalsIncluded) {
  SetGlyph('A', {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // the top left corner only
  DrawTextOutlined(100, 100, 8, kInk, kBack, "A");
  EXPECT_EQ(CellsOfColour(100, 100, kInk), (Cells{{0, 0}}));
  EXPECT_EQ(CellsOfColour(100, 100, kBack),
            (Cells{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));

  SetUp();
  SetGlyph('A', {0xC0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0});  // glyph pixels are never painted over
  DrawTextOutlined(100, 100, 8, kInk, kBack, "A");
  EXPECT_EQ(CellsOfColour(100, 100, kInk), (Cells{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(
      CellsOfColour(100, 100, kBack),
      (Cells{{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {2, 0}, {-1, 1}, {1, 1}, {2, 1}, {-1, 2}, {0, 2}, {1, 2}}));

  SetUp();
  SetGlyph('A', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});  // the bottom right corner reaches row 10, column 8
  DrawTextOutlined(100, 100, 8, kInk, kBack, "A");
  EXPECT_EQ(CellsOfColour(100, 100, kBack), (Cells{{6, 8}, {7, 8}, {8, 8}, {6, 9}, {8, 9}, {6, 10}, {7, 10}, {8, 10}}));
}

TEST_F(TextTest, SqueezedOutlineOfTheNextCharacterCoversThePreviousOne) {
  SetCornerGlyph('A');
  DrawTextOutlined(100, 100, 2, kInk, kBack, "AA");  // step 1: the second cell starts one pixel on
  EXPECT_EQ(Pixel(100, 100), kBack);                 // the first ink, under the second's outline
  EXPECT_EQ(Pixel(101, 100), kInk);
  EXPECT_EQ(Pixel(99, 100), kBack);
  EXPECT_EQ(Pixel(102, 100), kBack);
}

}  // namespace
