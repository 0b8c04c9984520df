// The 720 x 176 pitch image seen through a 320-pixel window that a braking
// camera scrolls.
#pragma once

#include <cstdint>

extern int16_t ScrollPos;
extern int16_t cameraPos;
extern int16_t cameraSpeed;

void DrawFrame(double targetX);
void UpdateCamera(double targetX);
void ShowPitchWindow();
