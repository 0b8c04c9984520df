// The kickoff: where the teams, the referee and the ball stand when a half
// begins and after a goal, each footballer a little off his place.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

// Everyone and the ball to a kickoff; stepBack is the side that does not kick off.
void PlaceForKickoff(int16_t stepBack);

}  // namespace game
