// The two handlers of the user timer tick (interrupt 1Ch) during a match.
#pragma once

void TimerTick();      // frame pacing, fire-hold timing, the crowd chant
void CrowdRoarTick();  // during the goal sequence, with the timer 8 times faster
// The roar's phase back to where the program starts it, for a run of the
// whole program again in the same process.
void ResetTimerTick();
