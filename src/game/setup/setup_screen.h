// The screen before every match: colours, controls, pitch and team names.
#pragma once

#include "game/game_side.h"

namespace game {

// Draws the setup screen and answers its keys until Enter starts the match.
// Works on the match record: the team names and the two controls are
// changed there, the controls on offer (team1ControlMax, team2ControlMax)
// only read; the colours go to the colour table, the pitch to pitchList.chosen.
void SetupScreen();

}  // namespace game
