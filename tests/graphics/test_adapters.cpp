// Pixel output at the level of the adapters' video memory.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <set>
#include <vector>

#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "screen_pixel.h"

using namespace game;

namespace {

// Checks drawing by reading the adapters' video memory rather than trusting what the drawing calls
// report. A test selects a card with UseAdapter, which leaves a freshly reset machine in that
// card's mode, then draws with PutPixel or PutScreenRow and compares bytes or decoded colours.
// EncodeRow turns plain colour numbers into the row format of the card, and ScreenPixel goes the
// other way from memory. The named Hercules, CGA and EGA tests pin down exact bytes, while the
// parameterised ones put the same demands on all four cards.
constexpr uint16_t kHgc = 0xB000, kCga = 0xB800;

// The adapter and its profile are set before SetVideoMode, which takes no arguments. The reset
// comes first, so nothing drawn for an earlier case remains.
void UseAdapter(int16_t adapter) {
  pc::ResetMachine();
  videoCard.adapter = adapter;
  videoCard.profile = ProfileOf(adapter);
  SetVideoMode();
}

// A row of 320 colours in the adapter's layout.
std::vector<uint8_t> EncodeRow(int16_t adapter, const std::array<int, 320>& colours) {
  std::vector<uint8_t> row;
  switch (ProfileOf(adapter).bufferLayout) {
    case LayoutPacked:
      row.assign(80, 0);
      // The leftmost pixel takes the top two bits: x = 5 goes to byte 1, shifted left by 4.
      for (int x = 0; x < 320; ++x) row[x / 4] |= static_cast<uint8_t>((colours[x] & 3) << (6 - 2 * (x % 4)));
      break;
    case LayoutPlanar:
      // Four planes of 40 bytes follow one another. Colour 5 at x = 9 sets mask 0x40 in row[1]
      // (plane 0) and row[81] (plane 2).
      row.assign(160, 0);
      for (int x = 0; x < 320; ++x)
        for (int p = 0; p < 4; ++p)
          if (colours[x] >> p & 1) row[p * 40 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      break;
    default:
      for (int c : colours) row.push_back(static_cast<uint8_t>(c));
  }
  return row;
}

// Compares the full 64 KB, so a stray write far from the intended line shows up too. A byte
// rewritten with its old value does not count as changed.
std::set<uint32_t> ChangedHgcBytes(const std::array<uint8_t, 0x10000>& before) {
  std::set<uint32_t> changed;
  for (uint32_t i = 0; i < before.size(); ++i)
    if (pc::Video().b000[i] != before[i]) changed.insert(i);
  return changed;
}

TEST(Hercules, ModeSetProgramsTheCardAndClearsItsPage) {
  pc::ResetMachine();
  for (const uint16_t at : std::initializer_list<uint16_t>{0, 5, 0x2005, 32495}) pc::PokeByte(kHgc, at, 0x5A);
  pc::PokeByte(kHgc, 32496, 0x5A);  // beyond the page the game uses
  videoCard.adapter = AdapterHgc;
  videoCard.profile = ProfileOf(AdapterHgc);
  SetVideoMode();
  EXPECT_EQ(pc::Video().mode, pc::DisplayMode::Hercules);
  for (const uint16_t at : std::initializer_list<uint16_t>{0, 5, 0x2005, 32495})
    EXPECT_EQ(pc::PeekByte(kHgc, at), 0) << at;
  EXPECT_EQ(pc::PeekByte(kHgc, 32496), 0x5A);
  EXPECT_EQ(videoCard.herculesLineTable[0], 5);
  EXPECT_EQ(videoCard.herculesLineTable[1], 0x2005);
  EXPECT_EQ(videoCard.herculesLineTable[6], 0x4000 + 90 + 5);
  EXPECT_EQ(videoCard.herculesLineTable[347], 0x6000 + 90 * 86 + 5);
}

TEST(Hercules, EvenRowsTakeOneScanLineOddRowsTwo) {
  struct Case {
    int16_t x, y;
    std::set<int> lines;
  };
  for (const Case& c : {Case{1, 1, {21}}, Case{7, 2, {22, 23}}, Case{320, 2, {22, 23}}, Case{100, 3, {24}},
                        Case{33, 4, {25, 26}}, Case{320, 199, {318}}, Case{1, 200, {319, 320}}}) {
    UseAdapter(AdapterHgc);
    const auto before = pc::Video().b000;
    // Colour 3 sets both dots, so a touched byte must differ from the cleared memory.
    PutPixel(c.x, c.y, 3);
    std::set<uint32_t> expected;
    for (int n : c.lines) expected.insert(HgcByte(n, 5 + (c.x - 1) / 4));
    EXPECT_EQ(ChangedHgcBytes(before), expected) << c.x << "," << c.y;
  }
}

TEST(Hercules, ColourIsTheDotPairPattern) {
  UseAdapter(AdapterHgc);
  PutPixel(1, 1, 3);
  EXPECT_EQ(pc::Video().b000[HgcByte(21, 5)], 0xC0);
  PutPixel(2, 1, 1);  // right dot of the second pair
  PutPixel(4, 1, 2);  // left dot of the fourth
  EXPECT_EQ(pc::Video().b000[HgcByte(21, 5)], 0xC0 | 0x10 | 0x02);
  // Drawing colour 0 has to clear the pair, not merely OR into it: 0xD2 becomes 0x12.
  PutPixel(1, 1, 0);
  EXPECT_EQ(pc::Video().b000[HgcByte(21, 5)], 0x12);
}

TEST(Hercules, OddRowOfAWholeRowIsWrittenTwice) {
  UseAdapter(AdapterHgc);
  std::array<int, 320> colours{};
  for (int x = 0; x < 320; ++x) colours[x] = (x * 7 + 1) % 4;
  const auto row = EncodeRow(AdapterHgc, colours);
  const auto before = pc::Video().b000;
  PutScreenRow(2, row.data());
  std::set<uint32_t> allowed;
  for (int n : {22, 23})
    for (int b = 5; b < 85; ++b) {
      EXPECT_EQ(pc::Video().b000[HgcByte(n, b)], row[b - 5]) << n << " " << b;
      allowed.insert(HgcByte(n, b));
    }
  // Being a subset is enough here, since the loop above has already compared the bytes that must
  // be written.
  for (uint32_t i : ChangedHgcBytes(before)) EXPECT_TRUE(allowed.count(i)) << i;
}

TEST(Cga, OddRowsLieInTheSecondBank) {
  UseAdapter(AdapterCga);
  pc::PokeByte(kCga, 0x2000, 0x6D);  // 01 101101
  const auto before = pc::Video().b800;
  PutPixel(1, 2, 2);
  EXPECT_EQ(pc::PeekByte(kCga, 0x2000), 0xAD);  // 10 101101
  for (uint32_t i = 0; i < before.size(); ++i) {
    if (i == 0x2000) continue;
    EXPECT_EQ(pc::Video().b800[i], before[i]) << i;
  }
}

TEST(Cga, PixelKeepsTheOtherThreeOfItsByte) {
  UseAdapter(AdapterCga);
  // Row 5 is even: bank 0, offset 2 x 80; pixel 6 is the second of byte 1.
  pc::PokeByte(kCga, 161, 0xFF);
  PutPixel(6, 5, 1);
  // Pixel 6 owns bits 5 and 4, so colour 1 turns 11 11 11 11 into 11 01 11 11.
  EXPECT_EQ(pc::PeekByte(kCga, 161), 0xDF);
  PutPixel(6, 5, 7);  // only the low two bits count
  EXPECT_EQ(pc::PeekByte(kCga, 161), 0xFF);
}

TEST(Ega, PlotsThroughLatchesAndMasks) {
  for (int x = 1; x <= 16; ++x)
    for (int colour = 0; colour < 16; ++colour) {
      UseAdapter(AdapterEga);
      // The byte around the pixel starts with eight different colours.
      std::array<int, 320> colours{};
      // Stepping by 5 modulo 16 makes any eight neighbours differ: the first are 3, 8, 13, 2, 7,
      // 12, 1, 6.
      for (int i = 0; i < 320; ++i) colours[i] = (i * 5 + 3) % 16;
      PutScreenRow(10, EncodeRow(AdapterEga, colours).data());
      // Colour 15 first sets the pixel's bit in all four planes, so the next call must also clear
      // the planes its colour lacks.
      PutPixel(static_cast<int16_t>(x), 10, 15);
      PutPixel(static_cast<int16_t>(x), 10, static_cast<int16_t>(colour));
      colours[x - 1] = colour;
      for (int i = 1; i <= 320; ++i)
        ASSERT_EQ(ScreenPixel(AdapterEga, i, 10), colours[i - 1]) << x << " " << colour << " " << i;
    }
}

TEST(Ega, ColourNineSetsPlanesZeroAndThreeOnly) {
  UseAdapter(AdapterEga);
  PutPixel(3, 1, 9);
  const auto& v = pc::Video();
  EXPECT_EQ(v.planes[0][0], 0x20);
  EXPECT_EQ(v.planes[1][0], 0x00);
  EXPECT_EQ(v.planes[2][0], 0x00);
  EXPECT_EQ(v.planes[3][0], 0x20);
  PutPixel(3, 1, 0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(v.planes[p][0], 0) << p;
}

TEST(Ega, WholeRowAfterAPixelWritesEveryBit) {
  UseAdapter(AdapterEga);
  // Pixel 13 is mask 0x08 of its byte. Were that mask still in force, the row would change one
  // pixel in eight.
  PutPixel(13, 7, 5);  // leaves the bit mask at one pixel
  std::array<int, 320> colours{};
  for (int i = 0; i < 320; ++i) colours[i] = 15 - i % 16;
  PutScreenRow(7, EncodeRow(AdapterEga, colours).data());
  for (int i = 1; i <= 320; ++i) ASSERT_EQ(ScreenPixel(AdapterEga, i, 7), colours[i - 1]) << i;
}

// The parameter is the adapter number, which also indexes the mode and name tables below; their
// order must follow the adapter constants.
class EachAdapter : public testing::TestWithParam<int16_t> {};

TEST_P(EachAdapter, ModeSetChoosesTheMode) {
  UseAdapter(GetParam());
  constexpr pc::DisplayMode modes[] = {pc::DisplayMode::Cga, pc::DisplayMode::Ega, pc::DisplayMode::Vga,
                                       pc::DisplayMode::Hercules};
  EXPECT_EQ(pc::Video().mode, modes[GetParam()]);
}

TEST_P(EachAdapter, RowsAndPixelsLandWhereTheScreenShowsThem) {
  const int16_t a = GetParam();
  UseAdapter(a);
  const int colourCount = ProfileOf(a).colourCount;
  // Both parities matter, because CGA banks and Hercules line doubling depend on them; 1 and 200
  // are the screen's edges.
  for (const int16_t y : std::initializer_list<int16_t>{1, 2, 3, 100, 113, 199, 200}) {
    std::array<int, 320> colours{};
    for (int x = 0; x < 320; ++x) colours[x] = (x * 3 + y) % colourCount;
    PutScreenRow(y, EncodeRow(a, colours).data());
    for (int x = 1; x <= 320; ++x) ASSERT_EQ(ScreenPixel(a, x, y), colours[x - 1]) << y << " " << x;
  }
  for (const int16_t x : std::initializer_list<int16_t>{1, 2, 8, 9, 160, 319, 320})
    for (const int16_t y : std::initializer_list<int16_t>{1, 2, 57, 200}) {
      const auto colour = static_cast<int16_t>((x + y) % colourCount);
      PutPixel(x, y, colour);
      ASSERT_EQ(ScreenPixel(a, x, y), colour) << x << "," << y;
    }
}

TEST_P(EachAdapter, OutsideTheScreenNothingChanges) {
  UseAdapter(GetParam());
  // 320 bytes suffice for the longest row format, one byte per pixel. The 0xFF rows at the top and
  // bottom make a zero that lands there visible.
  std::vector<uint8_t> row(320, 0xFF);
  PutScreenRow(1, row.data());
  PutScreenRow(200, row.data());
  // A copy, not a reference, or the comparison would be of the state with itself.
  const pc::VideoState before = pc::Video();
  for (auto [x, y] : {std::pair<int16_t, int16_t>{0, 1}, {321, 1}, {1, 0}, {1, 201}, {-1, -1}, {320, -200}, {32767, 5}})
    PutPixel(x, y, 0);
  const std::vector<uint8_t> zeros(320, 0);
  for (const int16_t y : std::initializer_list<int16_t>{0, 201, -1, 32767}) PutScreenRow(y, zeros.data());
  const pc::VideoState& after = pc::Video();
  EXPECT_EQ(after.b800, before.b800);
  EXPECT_EQ(after.b000, before.b000);
  EXPECT_EQ(after.vga, before.vga);
  EXPECT_EQ(after.planes, before.planes);
}

// The test framework needs unique alphanumeric suffixes, so the cards get names.
std::string AdapterName(const testing::TestParamInfo<int16_t>& info) {
  constexpr const char* names[] = {"Cga", "Ega", "Vga", "Hgc"};
  return names[info.param];
}
INSTANTIATE_TEST_SUITE_P(Adapters, EachAdapter, testing::Values(AdapterCga, AdapterEga, AdapterVga, AdapterHgc),
                         AdapterName);

TEST(Profiles, TheFourAdaptersDifferWhereTheirScreensDo) {
  struct Row {
    int16_t adapter;
    AdapterProfile p;
  };
  // Horizontal limits are in bytes of the card's layout: cullRight is 320 / pixelsPerByte - 1,
  // which gives 79, 39 and 319.
  const Row rows[] = {
      {AdapterCga, {0, 4, 2, 4, 1, 49, 100, -3, 79, 3, 0, 2}},
      {AdapterEga, {1, 8, 1, 16, 1, 24, 50, -3, 39, 15, 0, 7}},
      {AdapterVga, {2, 1, 8, 256, 4, 196, 400, -12, 319, 15, 0, 7}},
      {AdapterHgc, {0, 4, 2, 4, 1, 49, 100, -3, 79, 3, 0, 2}},
  };
  for (const Row& r : rows) {
    const AdapterProfile& p = ProfileOf(r.adapter);
    // Adds the adapter number to a failure, which the field comparisons alone would not tell.
    SCOPED_TRACE(r.adapter);
    EXPECT_EQ(p.bufferLayout, r.p.bufferLayout);
    EXPECT_EQ(p.pixelsPerByte, r.p.pixelsPerByte);
    EXPECT_EQ(p.scrollPerUnit, r.p.scrollPerUnit);
    EXPECT_EQ(p.colourCount, r.p.colourCount);
    EXPECT_EQ(p.cameraStep, r.p.cameraStep);
    EXPECT_EQ(p.cameraOffset, r.p.cameraOffset);
    EXPECT_EQ(p.scrollMax, r.p.scrollMax);
    EXPECT_EQ(p.cullLeft, r.p.cullLeft);
    EXPECT_EQ(p.cullRight, r.p.cullRight);
    EXPECT_EQ(p.textColour, r.p.textColour);
    EXPECT_EQ(p.textBackColour, r.p.textBackColour);
    EXPECT_EQ(p.dimColour, r.p.dimColour);
  }
}

}  // namespace
