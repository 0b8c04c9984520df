// The scoreboard: the dial dots, the panel picture on each layout, its one
// allocation, and what ShowScoreboard puts on the screen.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/graphics/scoreboard.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

class ScoreboardTest : public ::testing::Test {
 protected:
  void SetUp() override { UseAdapter(AdapterVga); }

  // Starts again on another adapter, also in the middle of a test. The profile must be set before
  // the colour table, which depends on its layout. With image null the next BuildPanel allocates
  // from the new heap instead of drawing through the old pointer.
  static void UseAdapter(int16_t adapter) {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    videoCard.adapter = adapter;
    videoCard.profile = ProfileOf(adapter);
    SetVideoMode();
    scoreboardPanel.image = nullptr;  // the heap it came from is gone
    spriteTables.colours = DefaultColourTable(videoCard.profile.bufferLayout);
    spriteTables.font.fill(0);
    ComputeClockDots();
    scoreboardPanel.clockDots = 0;
  }

  // Colour of panel pixel (x, y), 1-based, from the panel image in its layout.
  static int PanelPixel(int x, int y) {
    // Packed rows are 80 bytes with the leftmost pixel in the top two bits; a plane is 24 rows of
    // 40 bytes, 960 in all. Packed pixel (27, 5) is in byte 4 x 80 + 6, shifted right by 2.
    const int x0 = x - 1, y0 = y - 1;
    switch (videoCard.profile.bufferLayout) {
      case LayoutPacked: return (scoreboardPanel.image[y0 * 80 + x0 / 4] >> (6 - 2 * (x0 % 4))) & 3;
      case LayoutPlanar: {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((scoreboardPanel.image[p * 960 + y0 * 40 + x0 / 8] >> (7 - x0 % 8)) & 1) << p;
        return c;
      }
      default: return scoreboardPanel.image[y0 * 320 + x0];
    }
  }

  // Colour of screen pixel (x, y) from the adapter's memory (not Hercules).
  static int ScreenPixel(int x, int y) {
    // CGA keeps even and odd rows, counted from 0, in separate banks 0x2000 apart: y = 8 is row 7,
    // at 0x2000 + 3 x 80.
    const auto& v = pc::Video();
    const int x0 = x - 1, y0 = y - 1;
    switch (videoCard.adapter) {
      case AdapterCga: return (v.b800[(y0 / 2) * 80 + (y0 % 2) * 0x2000 + x0 / 4] >> (6 - 2 * (x0 % 4))) & 3;
      case AdapterEga: {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((v.planes[p][y0 * 40 + x0 / 8] >> (7 - x0 % 8)) & 1) << p;
        return c;
      }
      default: return v.vga[y0 * 320 + x0];
    }
  }

  // Leaves the character a single dot in its top left corner, so a coloured pixel on the screen
  // gives the left edge of the letter directly.
  static void SetCornerGlyph(char c) {
    for (int r = 0; r < 10; ++r) spriteTables.font[14 + 10 * static_cast<unsigned char>(c) + r] = r == 0 ? 0x80 : 0;
  }

  static std::vector<int> ScreenColumnsOfColour(int y, int x1, int x2, int colour) {
    std::vector<int> xs;
    for (int x = x1; x <= x2; ++x)
      if (ScreenPixel(x, y) == colour) xs.push_back(x);
    return xs;
  }
};

struct Dot {
  int n, x, y;
};

TEST_F(ScoreboardTest, DialDotsFollowTheEdgeOfTheSquareClockwiseFromTheTop) {
  // The dial is a 60-minute face on a square from 267 to 278 across and 7 to 18 down. Dots 0, 15,
  // 30 and 45 fall at the top, right, bottom and left; between 7 and 8 the path steps past the
  // corner pixel (278, 7).
  const std::vector<Dot> named = {{0, 273, 7},   {7, 277, 7},   {8, 278, 8},   {15, 278, 13},
                                  {23, 277, 18}, {30, 273, 18}, {38, 267, 17}, {45, 267, 13}};
  for (const Dot& d : named) {
    EXPECT_EQ(scoreboardPanel.clockDotX[d.n], d.x) << "dot " << d.n;
    EXPECT_EQ(scoreboardPanel.clockDotY[d.n], d.y) << "dot " << d.n;
  }
  // All 46 dots must lie on the border: first the two upright sides are tried, then the two level
  // ones.
  for (int i = 0; i <= 45; ++i) {
    const bool onEdge = ((scoreboardPanel.clockDotX[i] == 267 || scoreboardPanel.clockDotX[i] == 278) &&
                         scoreboardPanel.clockDotY[i] >= 7 && scoreboardPanel.clockDotY[i] <= 18) ||
                        ((scoreboardPanel.clockDotY[i] == 7 || scoreboardPanel.clockDotY[i] == 18) &&
                         scoreboardPanel.clockDotX[i] >= 267 && scoreboardPanel.clockDotX[i] <= 278);
    EXPECT_TRUE(onEdge) << "dot " << i << " at " << scoreboardPanel.clockDotX[i] << "," << scoreboardPanel.clockDotY[i];
  }
}

TEST_F(ScoreboardTest, PlotClockDotPlotsColourThreeAndRemembersTheMinute) {
  PlotClockDot(15);
  EXPECT_EQ(scoreboardPanel.clockDots, 15);
  EXPECT_EQ(ScreenPixel(278, 13), 3);
  // A minute the dial has no dot for changes nothing.
  PlotClockDot(46);
  PlotClockDot(-1);
  EXPECT_EQ(scoreboardPanel.clockDots, 15);
}

struct PanelPoint {
  int x, y, colour;
};

// The bevel and the swatches, the same on VGA and EGA.
const std::vector<PanelPoint> kBevelAndSwatches = {
    {1, 1, 0},    {319, 1, 0},  {320, 1, 7},  {317, 2, 0},  {318, 2, 7},  {1, 24, 0},   {2, 24, 7},
    {3, 23, 0},   {4, 23, 7},   {320, 24, 7}, {4, 12, 0},   {5, 12, 8},   {316, 12, 8}, {317, 12, 7},
    {160, 3, 8},  {160, 22, 8}, {160, 2, 0},  {160, 23, 7}, {24, 5, 8},   {105, 12, 8}, {25, 4, 8},
    {25, 21, 8},  {25, 5, 0},   {26, 5, 0},   {27, 5, 15},  {28, 5, 15},  {29, 20, 0},  {104, 20, 15},
    {128, 12, 8}, {129, 5, 15}, {130, 5, 15}, {131, 5, 4},  {132, 20, 4}, {208, 12, 4}, {209, 12, 8},
};

TEST_F(ScoreboardTest, VgaPanelHasTheBevelTheSwatchesAndTheDialBox) {
  BuildPanel();
  ASSERT_NE(scoreboardPanel.image, nullptr);
  for (const PanelPoint& p : kBevelAndSwatches) EXPECT_EQ(PanelPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  // The box covers 264 to 279 across and 5 to 20 down, with a line of 7 along its top and left and
  // black inside. The points just outside it must still be grey 8.
  const std::vector<PanelPoint> dial = {{264, 5, 7},  {279, 5, 7},  {280, 5, 8},  {264, 20, 7}, {265, 6, 0},
                                        {279, 20, 0}, {280, 12, 8}, {263, 12, 8}, {264, 21, 8}, {272, 12, 0}};
  for (const PanelPoint& p : dial) EXPECT_EQ(PanelPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(ScoreboardTest, EgaPanelIsTheVgaPictureWithTheDialOnePixelFurtherRight) {
  BuildPanel();
  // The VGA colours are copied out first, because UseAdapter drops the panel image they are read
  // from.
  std::vector<int> vga;
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 320; ++x) vga.push_back(PanelPixel(x, y));

  UseAdapter(AdapterEga);
  BuildPanel();
  for (const PanelPoint& p : kBevelAndSwatches) EXPECT_EQ(PanelPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  // Columns 264 to 281 are left out of the count, as the box starts at 264 on VGA and at 265 here;
  // its points are checked one by one below.
  int differences = 0;
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 320; ++x)
      if ((x < 264 || x > 281) && PanelPixel(x, y) != vga[(y - 1) * 320 + (x - 1)]) ++differences;
  EXPECT_EQ(differences, 0);
  const std::vector<PanelPoint> dial = {{265, 5, 7}, {280, 5, 7},  {281, 5, 8},  {264, 5, 8},  {265, 20, 7},
                                        {266, 6, 0}, {280, 20, 0}, {281, 12, 8}, {264, 12, 8}, {265, 21, 8}};
  for (const PanelPoint& p : dial) EXPECT_EQ(PanelPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

struct PackedByte {
  int row, byte, value;  // byte 1..80
};

TEST_F(ScoreboardTest, PackedPanelBytesOnCgaAndHercules) {
  for (const int16_t adapter : {AdapterCga, AdapterHgc}) {
    UseAdapter(adapter);
    BuildPanel();
    const auto at = [](int row, int byte) { return scoreboardPanel.image[(row - 1) * 80 + (byte - 1)]; };
    // Each byte holds four pixels. Byte 80 covers 317 to 320, so 0x03 in row 1 lights only pixel
    // 320, and 0x3F in row 2 lights 318 to 320. The dial fills bytes 67 to 70, pixels 265 to 280.
    const std::vector<PackedByte> edges = {{1, 1, 0x00},   {1, 40, 0x00}, {1, 80, 0x03},  {2, 80, 0x3F},
                                           {2, 2, 0x00},   {23, 1, 0x03}, {24, 1, 0x3F},  {23, 40, 0xFF},
                                           {24, 80, 0xFF}, {12, 1, 0x00}, {12, 80, 0xFF}, {5, 67, 0xFF},
                                           {5, 70, 0xFF},  {6, 67, 0xC0}, {6, 68, 0x00},  {20, 70, 0x00}};
    for (const PackedByte& b : edges) EXPECT_EQ(at(b.row, b.byte), b.value) << "row " << b.row << " byte " << b.byte;
    // The grey: 55h on every row on CGA; on Hercules 55h and AAh by turns.
    for (int row = 3; row <= 22; ++row)
      for (int byte = 2; byte <= 79; ++byte) {
        // Bytes 7 to 26 are pixels 25 to 104, and bytes 33 to 52 are pixels 129 to 208.
        const bool swatch = row >= 5 && row <= 20 && ((byte >= 7 && byte <= 26) || (byte >= 33 && byte <= 52));
        const bool dial = row >= 5 && row <= 20 && byte >= 67 && byte <= 70;
        if (swatch || dial) continue;
        const int grey = (adapter == AdapterHgc && row % 2 == 0) ? 0xAA : 0x55;
        ASSERT_EQ(at(row, byte), grey) << "adapter " << adapter << " row " << row << " byte " << byte;
      }
    // Team 1 default: shirt colours 0 and 3, team 2: 2 and 3.
    EXPECT_EQ(at(5, 7), 0x0F);
    EXPECT_EQ(at(20, 26), 0x0F);
    // Each shirt colour takes two pixels in turn: 0xAF is 2, 2, 3, 3.
    EXPECT_EQ(at(5, 33), 0xAF);
    EXPECT_EQ(at(20, 52), 0xAF);
  }
}

TEST_F(ScoreboardTest, OnlyPackedSwatchesFollowTheColoursOfTheSetupScreen) {
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
    UseAdapter(adapter);
    // Entries 5 and 6 colour the stripes, row 1 for the left swatch and row -1 for the right. They
    // are set after UseAdapter, which restores the defaults, and before BuildPanel, which reads
    // them.
    spriteTables.colours[1][5] = 2;
    spriteTables.colours[1][6] = 1;
    spriteTables.colours[-1][5] = 3;
    spriteTables.colours[-1][6] = 0;
    BuildPanel();
    if (adapter == AdapterCga) {
      EXPECT_EQ(scoreboardPanel.image[4 * 80 + 6], 0xA5);  // 2, 2, 1, 1
      EXPECT_EQ(scoreboardPanel.image[19 * 80 + 51], 0xF0);
      EXPECT_EQ(PanelPixel(25, 5), 2);
      EXPECT_EQ(PanelPixel(27, 5), 1);
    } else {
      // EGA and VGA keep their fixed stripes, 0 and 15 on the left, 15 and 4 on the right,
      // whatever the table says.
      EXPECT_EQ(PanelPixel(25, 5), 0) << adapter;
      EXPECT_EQ(PanelPixel(27, 5), 15) << adapter;
      EXPECT_EQ(PanelPixel(129, 5), 15) << adapter;
      EXPECT_EQ(PanelPixel(131, 5), 4) << adapter;
    }
  }
}

TEST_F(ScoreboardTest, BuildPanelAllocatesTheImageOnlyTheFirstTime) {
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga, AdapterHgc}) {
    UseAdapter(adapter);
    // Room for exactly one panel: a second allocation would end the run.
    pc::SetHeapLimit(static_cast<std::size_t>(PanelImageBytes(videoCard.profile.bufferLayout)));
    BuildPanel();
    uint8_t* const first = scoreboardPanel.image;
    ASSERT_NE(first, nullptr);
    EXPECT_NO_THROW(BuildPanel());
    EXPECT_EQ(scoreboardPanel.image, first);
  }
}

TEST_F(ScoreboardTest, NoRoomForThePanelEndsTheRunWithHeapOverflow) {
  // The VGA panel takes 320 x 24 = 7680 bytes, so a limit of 7000 is too small for it.
  pc::SetHeapLimit(7000);
  testing::internal::CaptureStderr();
  int code = 0;
  try {
    BuildPanel();
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 203);
  EXPECT_NE(err.find("Runtime error 203 at 18E3:0217."), std::string::npos) << err;
}

TEST_F(ScoreboardTest, ShowScoreboardCopiesThePanelToTheTopRows) {
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
    UseAdapter(adapter);
    BuildPanel();
    ShowScoreboard("", "", 0, 0, 1);  // the font is blank: only the panel and dot 0
    int differences = 0;
    for (int y = 1; y <= 24; ++y)
      for (int x = 1; x <= 320; ++x) {
        // ShowScoreboard plots the dots from 0 up to clockDots, which UseAdapter set to 0, so just
        // one pixel differs from the panel.
        const int expected = (x == 273 && y == 7) ? 3 : PanelPixel(x, y);
        if (ScreenPixel(x, y) != expected) ++differences;
      }
    EXPECT_EQ(differences, 0) << "adapter " << adapter;
    for (int x = 1; x <= 320; ++x) ASSERT_EQ(ScreenPixel(x, 25), 0) << "row 25 is the pitch's";
  }
}

struct ScoreCase {
  int16_t score;
  std::vector<int> offsets;  // of the digits' left edges from the score's x
};

// A score has 16 pixels, two cells of 8. A single digit goes in the second cell, and three digits
// share the width in thirds, at 0, 5 and 11. The digits all get the same glyph, since only their
// places matter.
TEST_F(ScoreboardTest, ScoresAreRightAlignedAndThreeDigitsAreSqueezed) {
  const std::vector<ScoreCase> cases = {{7, {8}}, {42, {0, 8}}, {100, {0, 5, 11}}};
  for (const ScoreCase& sc : cases) {
    UseAdapter(AdapterVga);
    for (char c = '0'; c <= '9'; ++c) SetCornerGlyph(c);
    BuildPanel();
    ShowScoreboard("", "", sc.score, sc.score, 1);
    std::vector<int> left, right;
    for (int o : sc.offsets) {
      left.push_back(106 + o);
      right.push_back(210 + o);
    }
    // Text starts at row 8, where the corner dots lie. Both ranges keep clear of the swatches,
    // whose colours could be taken for ink.
    EXPECT_EQ(ScreenColumnsOfColour(8, 105, 125, videoCard.profile.textColour), left) << sc.score;
    EXPECT_EQ(ScreenColumnsOfColour(8, 209, 229, videoCard.profile.textColour), right) << sc.score;
  }
}

TEST_F(ScoreboardTest, NamesAndHalfAreOutlinedInTheirPlaces) {
  // On CGA with swatches in colours 1 and 2 the ink (3) and the outline (0)
  // are the only such pixels in the rows of the text.
  UseAdapter(AdapterCga);
  spriteTables.colours[1][5] = spriteTables.colours[-1][5] = 1;
  spriteTables.colours[1][6] = spriteTables.colours[-1][6] = 2;
  SetCornerGlyph('A');
  SetCornerGlyph('I');
  BuildPanel();
  ShowScoreboard("A", "AAAAAAAAAA", 0, 0, 2);
  const int ink = videoCard.profile.textColour, back = videoCard.profile.textBackColour;
  std::vector<int> inkColumns = {31}, outlineAbove = {30, 31, 32};
  // Letters squeezed to 7 pixels stand at 135, 142 and so on to 198. Each dot has an outline three
  // pixels wide in the row above, so neighbours do not touch and the list stays in ascending
  // order.
  for (int k = 0; k < 10; ++k) {  // a ten-letter name: 7 pixels a letter
    inkColumns.push_back(135 + 7 * k);
    for (int d = -1; d <= 1; ++d) outlineAbove.push_back(135 + 7 * k + d);
  }
  EXPECT_EQ(ScreenColumnsOfColour(8, 20, 240, ink), inkColumns);
  EXPECT_EQ(ScreenColumnsOfColour(7, 20, 240, back), outlineAbove);
  // The half is written as that many letters "I": two of them get 6 pixels each, and a single one
  // stands at 285.
  EXPECT_EQ(ScreenColumnsOfColour(8, 282, 300, ink), (std::vector<int>{285, 291}));  // "II" in 12 pixels
  EXPECT_EQ(ScreenColumnsOfColour(7, 282, 300, back), (std::vector<int>{284, 285, 286, 290, 291, 292}));

  UseAdapter(AdapterVga);
  SetCornerGlyph('I');
  BuildPanel();
  ShowScoreboard("", "", 0, 0, 1);
  EXPECT_EQ(ScreenColumnsOfColour(8, 282, 300, videoCard.profile.textColour), (std::vector<int>{285}));
}

// Copying the panel to the screen wipes the dial, so the dots up to clockDots have to be plotted
// again afterwards. Dot 11 was not reached and must show the black of the box.
TEST_F(ScoreboardTest, ShowScoreboardPutsBackTheDotsAlreadyOnTheDial) {
  BuildPanel();
  for (int16_t i = 0; i <= 10; ++i) PlotClockDot(i);
  ShowScoreboard("", "", 1, 0, 1);
  EXPECT_EQ(scoreboardPanel.clockDots, 10);
  for (int i = 0; i <= 10; ++i)
    EXPECT_EQ(ScreenPixel(scoreboardPanel.clockDotX[i], scoreboardPanel.clockDotY[i]), 3) << "dot " << i;
  EXPECT_EQ(ScreenPixel(scoreboardPanel.clockDotX[11], scoreboardPanel.clockDotY[11]), 0);
}

}  // namespace
