// The graphics set up before the first screen: the adapter the player
// chooses, the buffers for its sprites and pitch, and the tables the
// drawing reads.
#pragma once

#include "game/game_side.h"

namespace game {

// Once at program start: the art's colour slots, the clock's dots, no pitch loaded.
void GraphicsStartup();
// Asks for the adapter (C, E, V or H) and sets up its mode, profile, sprite
// and pitch buffers.
void SelectAdapter();

}  // namespace game
