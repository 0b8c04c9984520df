// The match's lines of the developer's trace. Each routine composes its line
// only while the trace is on, so a normal run pays nothing for it.
#pragma once

#include "game/game_side.h"

#include <cstdint>
#include <string_view>

namespace game {

// The match screen begins: adapter, team names, controls and pitch.
void TraceMatchScreen();
// One frame of play has been drawn and paced.
void TraceFrame();
// A goal has been counted; scoringSide is +1 for team 1.
void TraceGoal(int16_t scoringSide);
// A walk has ended ("walkon" or "walkoff") after the given number of frames.
void TraceWalk(std::string_view ev, int16_t frames);

}  // namespace game
