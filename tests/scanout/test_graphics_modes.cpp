// The graphics modes: CGA 04h, EGA 0Dh, VGA 13h and Hercules page 0.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "machine/scanout/scanout.h"

namespace {

using scanout::DacColour;
using scanout::HerculesTint;
using scanout::Picture;

std::unique_ptr<pc::VideoState> Screen(pc::DisplayMode mode) {
  auto video = std::make_unique<pc::VideoState>();
  video->mode = mode;
  return video;
}

// Compares the whole picture with a black one in which `lit` names the
// pixels that are not black, with their colours.
struct Lit {
  int x, y;
  uint32_t colour;
};
void ExpectPicture(const Picture& picture, int width, int height, const std::vector<Lit>& lit) {
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(width) * height);
  std::vector<uint32_t> want(picture.pixels.size(), 0);
  for (const Lit& l : lit) want[l.y * width + l.x] = l.colour;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(picture.pixels[y * width + x], want[y * width + x]) << "x " << x << " y " << y;
    }
  }
}

TEST(Picture, TakesTheSizeOfEachModeWhenReused) {
  struct Case {
    pc::DisplayMode mode;
    int width, height;
  };
  const Case cases[] = {
      {pc::DisplayMode::Hercules, 720, 348}, {pc::DisplayMode::Cga, 320, 200}, {pc::DisplayMode::Text, 640, 400},
      {pc::DisplayMode::Ega, 320, 200},      {pc::DisplayMode::Vga, 320, 200}, {pc::DisplayMode::Hercules, 720, 348},
  };
  Picture picture;
  for (const Case& c : cases) {
    auto video = Screen(c.mode);
    scanout::ScanOut(*video, picture);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
  }
}

// Even rows from the first bank, odd rows from the bank at 2000h; four
// pixels a byte, leftmost in bits 7-6, in the palette black, cyan, magenta,
// white.
TEST(Cga, RowsComeFromTheirBankAndUseTheDefaultPalette) {
  struct Case {
    std::size_t offset;
    int row;
  };
  const Case cases[] = {{0, 0}, {0x2000, 1}, {80, 2}, {0x2000 + 80, 3}, {99 * 80, 198}, {0x2000 + 99 * 80, 199}};
  for (const Case& c : cases) {
    auto video = Screen(pc::DisplayMode::Cga);
    video->b800[c.offset + 1] = 0b00'01'10'11;
    video->b800[c.offset + 79] = 0b10'00'00'00;
    Picture picture;
    scanout::ScanOut(*video, picture);
    ExpectPicture(picture, 320, 200,
                  {{5, c.row, 0x55FFFF}, {6, c.row, 0xFF55FF}, {7, c.row, 0xFFFFFF}, {316, c.row, 0xFF55FF}});
  }
}

// Plane p holds bit p of the colour, bit 7 of a byte is its leftmost pixel.
TEST(Ega, PlanesCombineIntoTheSixteenColours) {
  const uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  auto video = Screen(pc::DisplayMode::Ega);
  std::vector<Lit> lit;
  for (int c = 1; c < 16; ++c) {
    const int x = c * 21, y = c * 13;
    for (int p = 0; p < 4; ++p) {
      if ((c >> p) & 1) video->planes[p][y * 40 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    lit.push_back({x, y, colours[c]});
  }
  Picture picture;
  scanout::ScanOut(*video, picture);
  ExpectPicture(picture, 320, 200, lit);
}

TEST(Ega, ColourNineIsPlanesZeroAndThree) {
  auto video = Screen(pc::DisplayMode::Ega);
  video->planes[0][199 * 40 + 39] = 0x01;
  video->planes[3][199 * 40 + 39] = 0x01;
  video->planes[3][0] = 0x80;
  Picture picture;
  scanout::ScanOut(*video, picture);
  ExpectPicture(picture, 320, 200, {{319, 199, 0x5555FF}, {0, 0, 0x555555}});
}

// DAC levels of the mode 13h palette: the EGA colours, the grey ramp, hue
// rings starting at blue and turning through magenta, red, yellow, green and
// cyan, and black at the end.
TEST(Vga, DefaultPaletteEntries) {
  struct Case {
    int index;
    DacColour dac;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},    {2, {0, 42, 0}},     {3, {0, 42, 42}},    {4, {42, 0, 0}},
      {5, {42, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},   {8, {21, 21, 21}},   {9, {21, 21, 63}},
      {10, {21, 63, 21}},  {11, {21, 63, 63}}, {12, {63, 21, 21}},  {13, {63, 21, 63}},  {14, {63, 63, 21}},
      {15, {63, 63, 63}},  {16, {0, 0, 0}},    {17, {5, 5, 5}},     {23, {24, 24, 24}},  {28, {45, 45, 45}},
      {31, {63, 63, 63}},  {32, {0, 0, 63}},   {34, {31, 0, 63}},   {36, {63, 0, 63}},   {38, {63, 0, 31}},
      {40, {63, 0, 0}},    {44, {63, 63, 0}},  {46, {31, 63, 0}},   {48, {0, 63, 0}},    {52, {0, 63, 63}},
      {55, {0, 16, 63}},   {56, {31, 31, 63}}, {62, {63, 31, 47}},  {80, {45, 45, 63}},  {91, {63, 58, 45}},
      {103, {45, 49, 63}}, {104, {0, 0, 28}},  {113, {28, 7, 0}},   {128, {14, 14, 28}}, {152, {20, 20, 28}},
      {176, {0, 0, 16}},   {200, {8, 8, 16}},  {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const DacColour got = scanout::VgaDefaultDac(static_cast<uint8_t>(c.index));
    EXPECT_EQ(got, c.dac) << "entry " << c.index << ": " << int(got.red) << " " << int(got.green) << " "
                          << int(got.blue);
  }
}

TEST(Vga, DacLevelsWidenToEightBits) {
  EXPECT_EQ(scanout::DacToRgb({0, 0, 0}), 0x000000u);
  EXPECT_EQ(scanout::DacToRgb({63, 42, 21}), 0xFFAA55u);
  EXPECT_EQ(scanout::DacToRgb({1, 31, 58}), 0x047DEBu);
}

TEST(Vga, BytesShowThroughTheDefaultPalette) {
  auto video = Screen(pc::DisplayMode::Vga);
  video->vga[0] = 38;
  video->vga[1] = 46;
  video->vga[199 * 320 + 319] = 91;
  video->vga[100 * 320 + 7] = 9;
  video->vga[320] = 255;
  Picture picture;
  scanout::ScanOut(*video, picture);
  ExpectPicture(picture, 320, 200, {{0, 0, 0xFF007D}, {1, 0, 0x7DFF00}, {319, 199, 0xFFEBB6}, {7, 100, 0x5555FF}});
}

// Scan line n at 2000h x (n mod 4) + 90 x (n div 4), bit 7 leftmost, a dot
// on in the tint.
TEST(Hercules, ScanLinesInterleaveFourBanks) {
  const int lines[] = {0, 1, 2, 3, 4, 5, 21, 22, 23, 320, 347};
  for (int n : lines) {
    auto video = Screen(pc::DisplayMode::Hercules);
    const std::size_t offset = 0x2000 * (n % 4) + 90 * (n / 4);
    video->b000[offset + 5] = 0x81;
    video->b000[offset + 89] = 0x01;
    Picture picture;
    scanout::ScanOut(*video, picture, HerculesTint::Amber);
    ExpectPicture(picture, 720, 348, {{40, n, 0xFFB000}, {47, n, 0xFFB000}, {719, n, 0xFFB000}});
  }
}

TEST(Hercules, TintColoursTheLitDots) {
  struct Case {
    HerculesTint tint;
    uint32_t colour;
  };
  const Case cases[] = {
      {HerculesTint::White, 0xF0F0F0}, {HerculesTint::Amber, 0xFFB000}, {HerculesTint::Green, 0x33FF33}};
  auto video = Screen(pc::DisplayMode::Hercules);
  video->b000[0x2000 * 2 + 90 * 10] = 0x40;
  for (const Case& c : cases) {
    EXPECT_EQ(scanout::HerculesTintColour(c.tint), c.colour);
    Picture picture;
    scanout::ScanOut(*video, picture, c.tint);
    ExpectPicture(picture, 720, 348, {{1, 42, c.colour}});
  }
}

}  // namespace
