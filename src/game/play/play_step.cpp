#include "game/play/play_step.h"

#include "game/match/match_state.h"
#include "game/play/pitch.h"

namespace game {

namespace {

// One side's turn. The goalkeeper and the runner must see who was steered
// before ControlledTurn switched, so f is taken here.
void SideTurn(int16_t s) {
  const int16_t f = match.controlled[s];
  ControlledTurn(s);
  GoalkeeperTurn(s, f);
  SupportRun(s, f);
}

}  // namespace

void BeginFrame() {
  MatchState& m = match;
  if (m.clockRunning) m.matchClock = static_cast<int16_t>(m.matchClock + 1);
  m.prevPlayerX = m.playerX;
  m.prevPlayerY = m.playerY;
  m.prevBallX = m.ballX;
  m.prevBallY = m.ballY;
  m.prevBallZ = m.ballZ;
  m.kickedBy = 0;
}

void PlayStep() {
  match.newPossessionSide = match.possessionSide;

  // The side without the ball goes first, so that when both reach it in the
  // same step the challenger takes it and the holder's carry still places it.
  const int16_t s0 = match.possessionSide;
  SideTurn(static_cast<int16_t>(-s0));
  const int16_t t = match.controlled[s0];
  SideTurn(s0);

  match.possessionSide = match.newPossessionSide;

  PlaceRestartTaker(s0, t);
  MoveReferee();
  if (RestartPending()) OrganiseRestart();
  MoveFootballers();
  FallenPoses();
  StepBall();
}

}  // namespace game
