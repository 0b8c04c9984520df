// The keyboard handler of the match and the joystick screen: one held flag
// per scan code in match.KeyDown.
#pragma once

#include "game/game_side.h"

namespace game {

void InstallKeyboard();
void RemoveKeyboard();
void KeyboardInterrupt();

}  // namespace game
