// The two handlers of the user timer tick (interrupt 1Ch) during a match.
#pragma once

void TimerTick();      // frame pacing, fire-hold timing, the crowd chant
void CrowdRoarTick();  // during the goal sequence, with the timer 8 times faster
