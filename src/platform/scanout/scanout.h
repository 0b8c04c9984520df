// Adapter memory to an RGB picture, as the monitor showed it: text mode
// 80 x 25 (640 x 400 with 8 x 16 character cells), CGA mode 04h, EGA mode
// 0Dh and VGA mode 13h at 320 x 200, Hercules graphics at 720 x 348.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"

namespace scanout {

enum class HerculesTint : uint8_t { White, Amber, Green };

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row from the top
};

// Fills `out` (resized as needed) with the screen of `video`.
void ScanOut(const pc::VideoState& video, Picture& out, HerculesTint tint = HerculesTint::White);

}  // namespace scanout
