// Adapter memory to an RGB picture, as the monitor showed it: text mode
// 80 x 25 (640 x 400 with 8 x 16 character cells), CGA mode 04h, EGA mode
// 0Dh and VGA mode 13h at 320 x 200, Hercules graphics at 720 x 348.
//
// Text mode draws a steady underline cursor (rows 14-15 of the cursor's cell,
// in that cell's foreground colour): the screen shows where typing goes, and
// a snapshot does not depend on the moment of a blink. The blink bit of an
// attribute is ignored, so a character never disappears from a snapshot.
#pragma once

#include "machine/machine_side.h"

#include <cstdint>
#include <vector>

#include "machine/pc/machine.h"

namespace scanout {

enum class HerculesTint : uint8_t { White, Amber, Green };

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row from the top
};

// Fills `out` (resized as needed) with the screen of `video`.
void ScanOut(const pc::VideoState& video, Picture& out, HerculesTint tint = HerculesTint::White);

// One colour register of the VGA's DAC: three levels 0..63.
struct DacColour {
  uint8_t red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(DacColour, DacColour) = default;
};

// The palette the BIOS loads with mode 13h, as DAC levels.
DacColour VgaDefaultDac(uint8_t index);

// A 6-bit DAC level becomes 8 bits by repeating its top bits below it
// (v << 2 | v >> 4): 0 stays 0, 63 becomes 255, and the EGA levels 2Ah and
// 15h become exactly AAh and 55h.
constexpr uint32_t DacToRgb(DacColour c) {
  auto level = [](uint8_t v) { return static_cast<uint32_t>(((v & 63u) << 2) | ((v & 63u) >> 4)); };
  return level(c.red) << 16 | level(c.green) << 8 | level(c.blue);
}

// The colour of a lit Hercules dot: a soft white (F0F0F0, a paper-white
// phosphor that does not glare at full screen), amber FFB000 and green 33FF33.
constexpr uint32_t HerculesTintColour(HerculesTint tint) {
  switch (tint) {
    case HerculesTint::Amber: return 0xFFB000;
    case HerculesTint::Green: return 0x33FF33;
    case HerculesTint::White: break;
  }
  return 0xF0F0F0;
}

}  // namespace scanout
