// The scoreboard panel in screen rows 1..24.
#pragma once

#include "game/game_side.h"

#include <cstdint>
#include <string_view>

namespace game {

struct ScoreboardRecord {
  int16_t clockDotX[46] = {}, clockDotY[46] = {};
  int16_t clockDots = 0;  // the last dot plotted
  // The panel's background in the adapter's layout, 24 rows: 80 bytes a
  // row (packed), four planes of 960 bytes with 40 a row (planar) or 320
  // bytes a row (byte). Allocated by the first BuildPanel, nullptr before.
  uint8_t* image = nullptr;
};
extern ScoreboardRecord scoreboardPanel;
constexpr int kPanelRows = 24;
constexpr int PanelImageBytes(int16_t bufferLayout) {
  return bufferLayout == 0 ? 1920 : (bufferLayout == 1 ? 3840 : 7680);
}

void ComputeClockDots();
void BuildPanel();
void ShowScoreboard(std::string_view name1, std::string_view name2, int16_t score1, int16_t score2, int16_t half);
void PlotClockDot(int16_t n);

}  // namespace game
