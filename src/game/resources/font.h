// The game's bitmap font, read from "ZAMBRO.SFT".
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>

namespace game {

constexpr const char* kFontFileName = "ZAMBRO.SFT";
constexpr int kFontFileBytes = 1248;

void LoadFont();

}  // namespace game
