// The two handlers of the user timer tick (interrupt 1Ch) during a match.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

void TimerTick();      // frame pacing, fire-hold timing, the crowd chant
void CrowdRoarTick();  // during the goal sequence, with the timer 8 times faster
// The roar's phase back to where the program starts it, for a run of the
// whole program again in the same process.
void ResetTimerTick();

// Programs the timer chip's channel 0 as a square wave of this divisor, low
// byte then high byte: kRoarDivisor runs the user tick eight times faster
// for the roar, kNormalDivisor (0, standing for 65536) gives the BIOS's 18.2 Hz.
constexpr uint16_t kNormalDivisor = 0, kRoarDivisor = 0x2000;
void SetTimerDivisor(uint16_t divisor);

}  // namespace game
