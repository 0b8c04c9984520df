// The text-mode character set: 8 x 16 cells, drawn for this project in the
// shapes of code page 437.
#pragma once

#include "machine/machine_side.h"

#include <array>
#include <cstdint>

namespace scanout {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// One character cell, a byte per row from the top; bit 7 is the leftmost dot.
using GlyphRows = std::array<uint8_t, kCellHeight>;

// Every printable ASCII character and the box pieces C4h and D9h have their
// own shape. Codes 00h and FFh are blank, as on the PC. Any other code shows
// as a small hollow box: the game never prints one, so a box on the screen
// points at a stray byte rather than hiding it.
const GlyphRows& TextGlyph(uint8_t code);

}  // namespace scanout
