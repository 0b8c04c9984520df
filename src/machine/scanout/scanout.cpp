#include "machine/scanout/scanout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "machine/scanout/text_font.h"

namespace scanout {
namespace {

// The 16 colours of the text attributes and of EGA mode 0Dh.
constexpr std::array<uint32_t, 16> kSixteenColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void Resize(Picture& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

// Writes the eight dots of one byte, bit 7 first: ink where a bit is set.
constexpr void PutEightDots(uint32_t* dst, uint8_t bits, uint32_t ink, uint32_t paper) {
  const uint32_t flip = ink ^ paper;
  for (int c = 0; c < 8; ++c) {
    const uint32_t on = 0u - ((static_cast<uint32_t>(bits) >> (7 - c)) & 1u);
    dst[c] = paper ^ (flip & on);
  }
}

// ---------------------------------------------------------------- text mode 03h
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCursorTopRow = 14;
static_assert(kTextColumns * kTextRows * 2 <= static_cast<int>(sizeof(pc::VideoState::b800)));

void ScanText(const pc::VideoState& video, Picture& out) {
  constexpr int width = kTextColumns * kCellWidth;
  Resize(out, width, kTextRows * kCellHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row * kTextColumns + column) * 2;
      const uint8_t attribute = video.b800[cell + 1];
      const uint32_t ink = kSixteenColours[attribute & 0x0F];
      const uint32_t paper = kSixteenColours[(attribute >> 4) & 0x07];
      const GlyphRows& glyph = TextGlyph(video.b800[cell]);
      const bool cursorHere = row == video.cursorRow && column == video.cursorColumn;
      uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(row * kCellHeight) * width + column * kCellWidth;
      for (int r = 0; r < kCellHeight; ++r, dst += width) {
        const uint8_t bits = cursorHere && r >= kCursorTopRow ? 0xFF : glyph[r];
        PutEightDots(dst, bits, ink, paper);
      }
    }
  }
}

// ---------------------------------------------------------------- CGA mode 04h
constexpr std::array<uint32_t, 4> kCgaPalette = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

// The four pixels of each byte value, leftmost from bits 7-6.
constexpr std::array<std::array<uint32_t, 4>, 256> kCgaBytePixels = [] {
  std::array<std::array<uint32_t, 4>, 256> table{};
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < 4; ++k) table[v][k] = kCgaPalette[(v >> (6 - 2 * k)) & 3];
  }
  return table;
}();

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;
constexpr std::size_t kCgaOddBank = 0x2000;
static_assert(kCgaOddBank + (kGraphicsHeight / 2) * 80 <= sizeof(pc::VideoState::b800));

void ScanCga(const pc::VideoState& video, Picture& out) {
  Resize(out, kGraphicsWidth, kGraphicsHeight);
  uint32_t* dst = out.pixels.data();
  for (int y0 = 0; y0 < kGraphicsHeight; ++y0) {
    const uint8_t* src = video.b800.data() + (y0 / 2) * 80 + (y0 % 2) * kCgaOddBank;
    for (int b = 0; b < 80; ++b, dst += 4) std::memcpy(dst, kCgaBytePixels[src[b]].data(), sizeof kCgaBytePixels[0]);
  }
}

// ---------------------------------------------------------------- EGA mode 0Dh
// Each bit of a plane byte moved into its own byte of a 64-bit word, the
// leftmost pixel (bit 7) in the lowest byte: four planes combine with shifts
// and ORs into eight colour numbers at once.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < 8; ++k) table[v] |= static_cast<uint64_t>((v >> (7 - k)) & 1) << (8 * k);
  }
  return table;
}();

constexpr int kEgaRowBytes = kGraphicsWidth / 8;
static_assert(kEgaRowBytes * kGraphicsHeight <= static_cast<int>(sizeof(pc::VideoState::planes[0])));

// Two neighbouring pixels by their colours (the left one in the low four
// bits): eight pixels are then four lookups.
constexpr std::array<std::array<uint32_t, 2>, 256> kColourPairs = [] {
  std::array<std::array<uint32_t, 2>, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = {kSixteenColours[v & 0x0F], kSixteenColours[v >> 4]};
  return table;
}();

void ScanEga(const pc::VideoState& video, Picture& out) {
  Resize(out, kGraphicsWidth, kGraphicsHeight);
  uint32_t* dst = out.pixels.data();
  for (int offset = 0; offset < kEgaRowBytes * kGraphicsHeight; ++offset, dst += 8) {
    const uint64_t colours = kSpreadBits[video.planes[0][offset]] | kSpreadBits[video.planes[1][offset]] << 1 |
                             kSpreadBits[video.planes[2][offset]] << 2 | kSpreadBits[video.planes[3][offset]] << 3;
    // Each colour is below 16, so byte 2k now holds pixel 2k + 1 above pixel 2k.
    const uint64_t pairs = colours | colours >> 4;
    for (int k = 0; k < 4; ++k)
      std::memcpy(dst + 2 * k, kColourPairs[(pairs >> (16 * k)) & 0xFF].data(), sizeof kColourPairs[0]);
  }
}

// ---------------------------------------------------------------- VGA mode 13h
// The BIOS palette of mode 13h: the 16 EGA colours, a grey ramp, then nine
// rings of 24 hues (blue, magenta, red, yellow, green, cyan and back to blue)
// at three intensities, each saturated, medium and pale, and 8 blacks.
constexpr std::array<DacColour, 16> kEgaDac = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<uint8_t, 16> kGreyRamp = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five levels a ring's channels step through, from its floor (where a
// channel is off) to its ceiling (where it is full).
constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // high intensity
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium intensity
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // low intensity
};

// Red's step at hue h of a ring: rising over blue to magenta, full through
// red to yellow, falling to green, off from green round to blue. Green runs
// the same course 16 hues later and blue 8 hues later.
constexpr int RingStep(int h) {
  h %= 24;
  if (h <= 4) return h;
  if (h <= 12) return 4;
  if (h <= 16) return 16 - h;
  return 0;
}

constexpr std::array<DacColour, 256> kVgaDac = [] {
  std::array<DacColour, 256> dac{};
  for (int i = 0; i < 16; ++i) dac[i] = kEgaDac[i];
  for (int i = 0; i < 16; ++i) dac[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
  for (int ring = 0; ring < 9; ++ring) {
    for (int h = 0; h < 24; ++h) {
      const uint8_t* level = kRingLevels[ring];
      dac[32 + ring * 24 + h] = {level[RingStep(h)], level[RingStep(h + 16)], level[RingStep(h + 8)]};
    }
  }
  return dac;  // 248..255 stay black
}();

constexpr std::array<uint32_t, 256> kVgaPalette = [] {
  std::array<uint32_t, 256> rgb{};
  for (int i = 0; i < 256; ++i) rgb[i] = DacToRgb(kVgaDac[i]);
  return rgb;
}();

constexpr int kVgaFrameBytes = kGraphicsWidth * kGraphicsHeight;
static_assert(kVgaFrameBytes <= static_cast<int>(sizeof(pc::VideoState::vga)));

void ScanVga(const pc::VideoState& video, Picture& out) {
  Resize(out, kGraphicsWidth, kGraphicsHeight);
  uint32_t* dst = out.pixels.data();
  const uint8_t* src = video.vga.data();
  for (int i = 0; i < kVgaFrameBytes; ++i) dst[i] = kVgaPalette[src[i]];
}

// ---------------------------------------------------------------- Hercules
constexpr int kHerculesWidth = 720;
constexpr int kHerculesHeight = 348;
constexpr int kHerculesLineBytes = kHerculesWidth / 8;
constexpr std::size_t kHerculesBank = 0x2000;
static_assert(3 * kHerculesBank + (kHerculesHeight / 4) * kHerculesLineBytes <= sizeof(pc::VideoState::b000));

// The eight dots of every byte value, lit ones in the tint, for each tint:
// a line is then a copy of 32 bytes for each of its bytes.
using DotTable = std::array<std::array<uint32_t, 8>, 256>;

constexpr DotTable MakeDotTable(uint32_t tint) {
  DotTable table{};
  for (int v = 0; v < 256; ++v) PutEightDots(table[v].data(), static_cast<uint8_t>(v), tint, 0x000000);
  return table;
}

constexpr std::array<DotTable, 3> kTintedDots = {MakeDotTable(HerculesTintColour(HerculesTint::White)),
                                                 MakeDotTable(HerculesTintColour(HerculesTint::Amber)),
                                                 MakeDotTable(HerculesTintColour(HerculesTint::Green))};

void ScanHercules(const pc::VideoState& video, Picture& out, HerculesTint tint) {
  Resize(out, kHerculesWidth, kHerculesHeight);
  const auto which = static_cast<std::size_t>(tint);
  const DotTable& table = kTintedDots[which < kTintedDots.size() ? which : 0];
  uint32_t* dst = out.pixels.data();
  for (int line = 0; line < kHerculesHeight; ++line) {
    const uint8_t* src = video.b000.data() + (line % 4) * kHerculesBank + (line / 4) * kHerculesLineBytes;
    for (int b = 0; b < kHerculesLineBytes; ++b, dst += 8) std::memcpy(dst, table[src[b]].data(), sizeof table[0]);
  }
}

}  // namespace

DacColour VgaDefaultDac(uint8_t index) { return kVgaDac[index]; }

void ScanOut(const pc::VideoState& video, Picture& out, HerculesTint tint) {
  switch (video.mode) {
    case pc::DisplayMode::Text: ScanText(video, out); return;
    case pc::DisplayMode::Cga: ScanCga(video, out); return;
    case pc::DisplayMode::Ega: ScanEga(video, out); return;
    case pc::DisplayMode::Vga: ScanVga(video, out); return;
    case pc::DisplayMode::Hercules: ScanHercules(video, out, tint); return;
  }
  // A mode number the model does not know: a black screen of text-mode size
  // rather than a stale picture.
  Resize(out, kTextColumns * kCellWidth, kTextRows * kCellHeight);
  std::fill(out.pixels.begin(), out.pixels.end(), 0u);
}

}  // namespace scanout
