#pragma once

// The second half of every frame of play, with the goal sequence.
void FrameStep();
