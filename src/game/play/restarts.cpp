#include <cmath>
#include <cstdlib>

#include "game/match/match_state.h"
#include "math/exact.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr double kThrowInYFactor = 1.00001;
constexpr double kKeepAway2 = 81;  // squared: the other side keeps 9 units from a free kick, goal kick or corner
constexpr double kStepBackDistance = 100;  // squared
constexpr double kWallOf2 = 15, kWallOf3 = 22;
constexpr double kWallRadius = 9.5;
constexpr double kWallSpacing = 1.0 / 6;  // radians between members
constexpr double kThrowInDistance = 9;

void BallToSpot() {
  match.ballX = match.liveBallX;
  match.ballY = match.liveBallY;
  match.ballZ = match.liveBallZ;
}

// Free kick defenders: keep 9 units, step back when within 10, and the
// lowest unsteered shirts from 3 up form the wall.
void FreeKickDefender(int16_t p, int16_t w, bool wallRoom, double& wallAngle, int& wallCount, int& wallSize) {
  MatchState& m = match;
  const double d2 = Dist2(m.prevPlayerX[p], m.prevPlayerY[p], m.liveBallX, m.liveBallY);
  if (d2 < kKeepAway2) m.setPieceReady = false;
  if (d2 < kStepBackDistance) {
    m.targetX[p] = m.prevPlayerX[p] + Sign(m.prevPlayerX[p] - m.liveBallX);
    m.targetY[p] = m.prevPlayerY[p] + Sign(m.prevPlayerY[p] - m.liveBallY);
  }
  if (!wallRoom) return;
  if (w * m.liveBallX > std::fabs(m.liveBallY) + kWallOf2) wallSize = 2;
  if (w * m.liveBallX > std::fabs(m.liveBallY) + kWallOf3) wallSize = 3;
  if (wallSize > 0 && std::abs(p) > 2 && wallCount < wallSize && p != m.controlled[Sign(p)]) {
    m.targetY[p] = m.liveBallY + kWallRadius * exact::Sin(wallAngle);
    m.targetX[p] = m.liveBallX + kWallRadius * exact::Cos(wallAngle) * SignNonZero(m.liveBallX);
    if (m.prevPlayerY[p] != m.targetY[p] || m.prevPlayerX[p] != m.targetX[p]) {
      m.setPieceReady = false;
    } else {
      // A member on his spot is eased back a little, so that his step onto it
      // turns him to face the ball.
      m.prevPlayerX[p] = m.prevPlayerX[p] - Sign(m.liveBallX - m.prevPlayerX[p]) / 10.0;
      m.prevPlayerY[p] = m.prevPlayerY[p] - Sign(m.liveBallY - m.prevPlayerY[p]) / 10.0;
    }
    wallAngle = wallAngle - SignNonZero(m.liveBallY) * kWallSpacing;
    ++wallCount;
  }
}

}  // namespace

void PlaceRestartTaker(int16_t s0, int16_t t) {
  MatchState& m = match;
  // The referee is never a taker.
  if (t == 0) return;
  if (Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[t], m.prevPlayerY[t]) >= kReach2) return;

  if (m.freeKickSide != 0 || m.goalKickSide != 0 || m.penaltySide != 0) {
    // He stands one running direction behind the ball, to kick along it.
    BallToSpot();
    m.targetX[t] = m.liveBallX - m.lastMoveX[s0];
    m.targetY[t] = m.liveBallY - m.lastMoveY[s0];
  }
  if (m.throwInSide != 0) {
    m.ballX = m.liveBallX;
    m.ballY = m.liveBallY * kThrowInYFactor;
    m.ballZ = m.liveBallZ;  // held over the thrower's head
    m.targetX[t] = m.liveBallX;
    m.targetY[t] = m.liveBallY;
    m.pose[t] = 2;
  }
  if (m.cornerSide != 0) {
    BallToSpot();
    m.targetY[t] = m.liveBallY * 24 / kTouchLineY;  // just outside the touch line
    m.targetX[t] = m.liveBallX - m.lastMoveX[s0] / 4;
  }
}

namespace {

// Once, right after the ball went out: everybody stops and takes up a
// place for the new situation.
void StopWhereTheyAre() {
  MatchState& m = match;
  m.restartFreeze = false;
  for (int p = -11; p <= 11; ++p) {
    m.targetX[p] = m.prevPlayerX[p];
    m.targetY[p] = m.prevPlayerY[p];
  }
}

// Where a free kick's wall begins: the angle from the ball towards the
// nearer side of the goal; 0 without a free kick or room for a wall.
double WallAngle(bool wallRoom) {
  const MatchState& m = match;
  if (m.freeKickSide == 0 || !wallRoom) return 0;
  return exact::Atan(((std::fabs(m.liveBallY) - kGoalPostY) * SignNonZero(m.liveBallY)) /
                     (kGoalLineX - std::fabs(m.liveBallX)));
}

// A penalty for side w: the other goalkeeper on his goal line, everybody
// but the taker outside the penalty area.
void PenaltyPlace(int16_t p, int16_t w) {
  MatchState& m = match;
  if (p == -w) {
    m.targetX[p] = kGoalLineX * w;  // on his goal line; his y is the goalkeeper's own
    if (m.prevPlayerX[p] != m.targetX[p]) m.setPieceReady = false;
  } else if (p != m.controlled[w]) {
    if (w * m.targetX[p] > kPenaltyAreaX) m.targetX[p] = kPenaltyAreaX * w;
    if (w * m.prevPlayerX[p] > kPenaltyAreaX) m.setPieceReady = false;
  }
}

// Footballer p of the side without the restart may not be within squared
// distance r2 of the ball: standing there he keeps it waiting; whether his
// target lies there, to be moved.
bool TooNearTheBall(int16_t p, double r2) {
  MatchState& m = match;
  if (Dist2(m.prevPlayerX[p], m.prevPlayerY[p], m.liveBallX, m.liveBallY) < r2) m.setPieceReady = false;
  return Dist2(m.targetX[p], m.targetY[p], m.liveBallX, m.liveBallY) < r2;
}

// A mend: a restart of the computer's waited for ever when team 1's
// footballers would not leave the room round the ball (a person's steered
// footballer kept there, or figures jammed against one another while they
// are walked out; a free kick with a corner pending as well). Once the
// computer's patience has run out they are still walked out, but no longer
// hold the kick. Only the computer counts its patience: between two people
// nothing changes.
void LetTheComputersRestartGo() {
  MatchState& m = match;
  bool theComputers = false;
  for (const int16_t side : {m.freeKickSide, m.penaltySide, m.throwInSide, m.goalKickSide, m.cornerSide}) {
    if (side > 0) return;
    theComputers = theComputers || side < 0;
  }
  if (theComputers && m.computerRestartWait > kRestartPatience) m.setPieceReady = true;
}

}  // namespace

void OrganiseRestart() {
  MatchState& m = match;
  // The side awarded the restart holds the ball while it waits. A foul by the
  // side that has a restart can leave one for each side; then the sum is 0
  // and possession stays as it was, so that the play step still has a side.
  const int16_t awarded = Sign(m.freeKickSide + m.penaltySide + m.throwInSide + m.goalKickSide + m.cornerSide);
  if (awarded != 0) m.possessionSide = awarded;
  if (m.restartFreeze) StopWhereTheyAre();

  // A free kick on the goal line itself gets no wall: there is no room for
  // one between the ball and the goal.
  const bool wallRoom = std::fabs(m.liveBallX) != kGoalLineX;
  double wallAngle = WallAngle(wallRoom);
  int wallCount = 0;
  int wallSize = 0;
  m.setPieceReady = true;

  const int16_t ps = m.possessionSide;
  for (int i = 11; i >= -11; --i) {
    if (i == 0) continue;
    const int16_t p = static_cast<int16_t>(ps * i);
    const int16_t side = Sign(p);
    if (const int16_t w = m.penaltySide; w != 0) PenaltyPlace(p, w);
    if (const int16_t w = m.freeKickSide; w != 0 && side == -w)
      FreeKickDefender(p, w, wallRoom, wallAngle, wallCount, wallSize);
    if (const int16_t w = m.goalKickSide; w != 0 && side == -w && TooNearTheBall(p, kKeepAway2))
      m.targetX[p] = m.liveBallX / kGoalKickX * kPenaltyAreaX;
    if (const int16_t w = m.throwInSide; w != 0 && side == -w && TooNearTheBall(p, kThrowInDistance))
      m.targetY[p] = m.targetY[p] / kTouchLineY * 19;
    if (const int16_t w = m.cornerSide; w != 0 && side == -w && TooNearTheBall(p, kKeepAway2))
      m.targetY[p] = m.targetY[p] / kTouchLineY * 13;
  }
  LetTheComputersRestartGo();
}

}  // namespace game
