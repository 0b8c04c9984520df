// Graphics-mode text in the game's 8 x 10 font, squeezed into a given width.
#pragma once

#include "game/game_side.h"

#include <cstdint>
#include <string_view>

namespace game {

void DrawText(int16_t x, int16_t y, int16_t width, int16_t colour, std::string_view text);
void DrawTextOpaque(int16_t x, int16_t y, int16_t width, int16_t colour, int16_t backColour, std::string_view text);
void DrawTextOutlined(int16_t x, int16_t y, int16_t width, int16_t colour, int16_t backColour, std::string_view text);

}  // namespace game
