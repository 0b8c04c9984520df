// The screen before every match: colours, controls, pitch and team names.
#pragma once

#include <cstdint>
#include <string>

void SetupScreen(std::string& teamName1, std::string& teamName2, int16_t& team1Control, int16_t& team2Control,
                 int16_t& team1ControlMax, int16_t& team2ControlMax);
void ClearScreen();
// The icons of the two teams' controls, as SetupScreen was handed them.
void DrawControlIcon1();
void DrawControlIcon2();
