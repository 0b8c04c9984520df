// The 720 x 176 pitch image seen through a 320-pixel window that a braking
// camera scrolls.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

// Geometry of the image in each layout.
constexpr int kImageRows = 176;              // shown on screen rows 25..200
constexpr int kPackedRowBytes = 180;         // 720 pixels, 4 to a byte
constexpr int kPlanarRowBytes = 90;          // 720 pixels, 8 to a byte, in each plane
constexpr int kPlanarPlaneBytes = 176 * 90;  // one plane of the whole image
constexpr int kByteRowBytes = 720;
constexpr int kByteBlockRows = 88;  // image rows per block of the byte layout

struct PitchWindowRecord {
  // The pitch image in the adapter's layout, allocated by SelectAdapter:
  // packed and planar use block 0 only (31680 or 63360 bytes); the byte
  // layout keeps image rows 0..87 in block 0 and rows 88..175 in block 1
  // (63360 each).
  uint8_t* image[2] = {nullptr, nullptr};
  int16_t scrollPos = 1;  // the window's left edge in the image
  int16_t cameraPos = 1;
  int16_t cameraSpeed = 0;
};
extern PitchWindowRecord pitchWindow;

void DrawFrame(double targetX);
void UpdateCamera(double targetX);
void ShowPitchWindow();

}  // namespace game
