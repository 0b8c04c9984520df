// The program: start-up screens once, then match after match for ever.
#pragma once

#include "game/game_side.h"

namespace game {

[[noreturn]] void Main();

// What every match is drawn with, built once the setup screen is done: the
// scoreboard panel, an empty replay ring, the chosen pitch (loaded only when
// it changed) and the sprites; then the trace tells the match screen.
void BuildMatchScreen();

}  // namespace game
