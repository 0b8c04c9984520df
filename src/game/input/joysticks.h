// Analogue joysticks on the game port: detection screen, calibration, axes, buttons.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

void DetectJoysticks();
void CalibrateJoysticks();
void ReadJoystickAxes();
int16_t JoystickButton(int16_t n);  // 0 A first, 1 A second, 2 B first, 3 B second

}  // namespace game
