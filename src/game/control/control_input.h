// Where each side's moves come from: its half of the keyboard, its
// joystick, or for team 2 the computer opponent. The play step reads only
// the move vectors and fire states this leaves in the match record.
#pragma once

#include "game/game_side.h"

namespace game {

// Once per frame: each side's keys or joystick (or the computer) become its move vector.
void UpdateControls();

}  // namespace game
