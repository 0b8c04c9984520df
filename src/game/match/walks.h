// The teams walking on and off around each half: frames drawn and paced as
// in play, with no play step and the camera on the centre of the pitch.
#pragma once

#include "game/game_side.h"

namespace game {

// The teams walk on before each half and off after it.
void WalkOn();
void WalkOff();

}  // namespace game
