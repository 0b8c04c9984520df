// Reading the screen back from the adapters' video memory, for the tests of
// what the game draws there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/graphics/video.h"
#include "machine/pc/machine.h"

using namespace game;

// Offset in B000h of byte b of Hercules scan line n, margin not included.
inline uint32_t HgcByte(int n, int b) {
  return 0x2000u * static_cast<uint32_t>(n % 4) + 90u * static_cast<uint32_t>(n / 4) + static_cast<uint32_t>(b);
}

// The colour of logical pixel (x, y) (from 1) as the adapter's memory holds it.
inline int ScreenPixel(int16_t adapter, int x, int y) {
  const auto& v = pc::Video();
  const int x0 = x - 1, y0 = y - 1;
  switch (adapter) {
    case AdapterCga: return (v.b800[(y0 / 2) * 80 + (y0 % 2) * 0x2000 + x0 / 4] >> (6 - 2 * (x0 % 4))) & 3;
    case AdapterEga: {
      int c = 0;
      for (int p = 0; p < 4; ++p) c |= ((v.planes[p][y0 * 40 + x0 / 8] >> (7 - x0 % 8)) & 1) << p;
      return c;
    }
    case AdapterVga: return v.vga[y0 * 320 + x0];
    default: {
      // The first scan line of the row; an odd row's second line must agree.
      const int line = (y0 / 2) * 3 + 21 + (y0 % 2);
      const int c = (v.b000[HgcByte(line, 5 + x0 / 4)] >> (6 - 2 * (x0 % 4))) & 3;
      if (y0 % 2 == 1) {
        EXPECT_EQ((v.b000[HgcByte(line + 1, 5 + x0 / 4)] >> (6 - 2 * (x0 % 4))) & 3, c);
      }
      return c;
    }
  }
}
