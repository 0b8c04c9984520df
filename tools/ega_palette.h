// The 16 colours of a pitch file as the EGA shows them, and how the other
// adapters show the same file colours: for previews of a pitch on every
// adapter and for the PNG converter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pitchart {

// 0xRRGGBB of file colours 0..15: the EGA's default palette.
constexpr std::array<uint32_t, 16> kEgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The file colour of an exact EGA colour, or nothing.
constexpr std::optional<uint8_t> EgaColourOf(uint32_t rgb) {
  for (std::size_t k = 0; k < kEgaRgb.size(); ++k) {
    if (kEgaRgb[k] == rgb) return static_cast<uint8_t>(k);
  }
  return std::nullopt;
}

// The pitch loader's conversions: to the 4 colours of CGA and Hercules
// (light green 10 becomes a check of 1 and 3 on odd screen rows) and to the
// VGA's default 256 colours (brown 6 and light green 10 move to 38 and 46).
constexpr std::array<uint8_t, 16> kPackedPitchColour = {0, 2, 1, 3, 0, 1, 0, 3, 0, 1, 1, 3, 0, 1, 3, 3};
constexpr std::array<uint8_t, 16> kBytePitchColour = {0, 1, 2, 3, 4, 5, 38, 7, 8, 9, 46, 11, 12, 13, 14, 15};

// Mode 04h's default palette as the scan-out shows it.
constexpr std::array<uint32_t, 4> kCgaRgb = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

// The CGA colour of file colour k at image pixel (x, row).
constexpr uint8_t PackedColourAt(uint8_t k, int x, int row) {
  if (k == 10) return ((25 + row) % 2 == 1 && x % 2 == 0) ? 3 : 1;
  return kPackedPitchColour[k & 15];
}

// The entries of the VGA's default palette that pitches and figures use
// beyond the first 16 (which are the EGA colours).
constexpr uint32_t VgaRgb(uint8_t index) {
  switch (index) {
    case 38: return 0xFF007D;
    case 46: return 0x7DFF00;
    case 91: return 0xFFEBB6;
    default: return index < 16 ? kEgaRgb[index] : 0x000000;
  }
}

}  // namespace pitchart
