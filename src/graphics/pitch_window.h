// The 720 x 176 pitch image seen through a 320-pixel window that a braking
// camera scrolls.
#pragma once

#include <cstdint>

// The pitch image in the adapter's layout, allocated by SelectAdapter:
// packed and planar use block 0 only (31680 or 63360 bytes); the byte layout
// keeps image rows 0..87 in block 0 and rows 88..175 in block 1 (63360 each).
extern uint8_t* PitchImage[2];

extern int16_t ScrollPos;
extern int16_t cameraPos;
extern int16_t cameraSpeed;

void DrawFrame(double targetX);
void UpdateCamera(double targetX);
void ShowPitchWindow();
