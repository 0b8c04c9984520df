// The scoreboard panel in screen rows 1..24.
#pragma once

#include <cstdint>
#include <string_view>

extern int16_t clockDotX[46], clockDotY[46];
extern int16_t clockDots;  // the last dot plotted

void ComputeClockDots();
void BuildPanel();
void ShowScoreboard(std::string_view name1, std::string_view name2, int16_t score1, int16_t score2, int16_t half);
void PlotClockDot(int16_t n);
