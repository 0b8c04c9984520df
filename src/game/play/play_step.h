// The play step: one frame of play on the pitch, and the phases it runs.
//
// Every phase works on the match record; the arguments are only the values
// that one phase hands to a later one within the same step.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

// The start of every frame of play, before PlayStep: the match clock counts
// the frame while it runs, everybody's and the ball's places are kept as
// where the frame began, and nobody has kicked yet.
void BeginFrame();

// One frame of play: both sides' turns (the side without the ball first),
// the restart taker, the referee, the restart organisation, everybody's
// step, the fallen poses and finally the ball.
void PlayStep();

// The ball's flight over one frame, where goals and balls out of play are found.
void StepBall();

// The per-sub-step damping of the ball: over a frame cut into i sub-steps
// (1..40) the speed falls to 0.9 of itself in flight and 0.8 rolling.
void FillDampingTables();

// The referee's whistle, for a kickoff, a goal, a foul and the end of a
// half: the crowd falls silent and the 3000 Hz tone sounds until the crowd
// is let back (at the next tick once crowdSoundOn is set again).
void SoundWhistle();

// Side s's steered footballer: steering, carrying, deflecting and kicking the
// ball, fouls and the changes of the steered footballer.
void ControlledTurn(int16_t s);

// Side s's goalkeeper and support runner; f is controlled[s] as it was when
// the side's turn began, before ControlledTurn could change it.
void GoalkeeperTurn(int16_t s, int16_t f);
void SupportRun(int16_t s, int16_t f);

// Places the ball and the taker once the taker reaches the restart spot.
// s0 is the side in possession when the step began, t its steered footballer
// when its turn began.
void PlaceRestartTaker(int16_t s0, int16_t t);

// Keeps everybody where a pending restart wants them and tells the kick
// whether everybody is in place (setPieceReady).
void OrganiseRestart();

// The referee follows the play; the footballers step towards their targets,
// keep out of each other's way and roam their formation places.
void MoveReferee();
void MoveFootballers();

// Draws the footballers who fell in this step lying on the grass.
void FallenPoses();

}  // namespace game
