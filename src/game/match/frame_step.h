// A frame of play as the match loop runs it, four timer ticks long: the
// match clock, the play step, every figure queued and drawn, the clock dot,
// the pace, the trace line; after a goal, the goal sequence. The walks on
// and off and the tests use its pieces.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

// One frame of play once UpdateControls has read the controls: the play
// step, the figures drawn, the clock dot, the pace and the trace line; after
// a goal, the goal sequence.
void FrameStep();

// The pieces of a frame, shared with the walks and open to the tests.

// Waits until the frame has lasted its 4 ticks, then starts the next one.
void PaceFrame();
// Hands figure p to the sprite queue as the drawing sees it: x and the
// x-facing mirrored by viewSign, in the sprite kind of its place.
void QueueFigure(int16_t p, int16_t pose);
// The same with the figure standing at (x, y) in pitch coordinates.
void QueueFigureAt(int16_t p, double x, double y, int16_t pose);
// The goalkeeper of side s (+1 or -1) watches the ball while he is near his goal.
void WatchBallNearGoal(int16_t side);
// The figures' part of a frame: all 23 figures, the ball and the two markers queued.
void QueuePlayFrame();
// Frame j (0..2) of the ball dropping into the net, the scorers cheering.
void QueueDropFrame(int16_t j);
// One frame of the scorers walking back to their half, queued.
void WalkBackFrame();
// The whole goal sequence, run by FrameStep when goalSide is set.
void GoalSequence();

}  // namespace game
