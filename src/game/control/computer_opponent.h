// The computer playing team 2 (side -1): it chases the ball with the right
// footballer and, with the ball at his feet, surveys eight sectors around
// him and chooses a dribble, a pass, a shot or a set-piece kick.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

// A sector with nobody in it.
constexpr double EmptySector = 999999.9;

struct Sector {
  int16_t sx, sy;  // each -1, 0 or +1
};

Sector SectorOf(double dx, double dy);

// Called by UpdateControls in place of team 2's controls when team2Human is false.
void PlayComputerSide();
// With the grids of the sector map in match.oppRaw, oppNear, passNear, passMate.
void ChooseComputerMove(double px, double py);

}  // namespace game
