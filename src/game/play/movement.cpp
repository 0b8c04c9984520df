#include <cmath>
#include <cstdlib>

#include "game/match/formation_table.h"
#include "game/match/match_state.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr double kDiagonalStep = 0.71;
constexpr double kSpaceBox = 0.8;
constexpr double kSpace = 0.64;  // squared
constexpr int16_t kSidestep = 2;
constexpr double kRefereeOffset = 10;
constexpr double kRefereeComfort = 100;  // squared

// One step towards the target, in one of eight directions, never past it on
// either axis. A figure on its target keeps its facing and pose.
void StepFigure(int p) {
  MatchState& m = match;
  if (m.prevPlayerX[p] == m.targetX[p] && m.prevPlayerY[p] == m.targetY[p]) return;
  m.pose[p] = static_cast<int16_t>((m.pose[p] & 1) ^ 1);
  m.faceX[p] = Sign(m.targetX[p] - m.prevPlayerX[p]);
  m.faceY[p] = Sign(m.targetY[p] - m.prevPlayerY[p]);
  const double step = (m.faceX[p] != 0 && m.faceY[p] != 0) ? kDiagonalStep : 1;
  m.playerX[p] = m.prevPlayerX[p] + m.faceX[p] * step;
  if (std::fabs(m.playerX[p] - m.prevPlayerX[p]) > std::fabs(m.targetX[p] - m.prevPlayerX[p]))
    m.playerX[p] = m.targetX[p];
  m.playerY[p] = m.prevPlayerY[p] + m.faceY[p] * step;
  if (std::fabs(m.playerY[p] - m.prevPlayerY[p]) > std::fabs(m.targetY[p] - m.prevPlayerY[p]))
    m.playerY[p] = m.targetY[p];
}

bool TooClose(int p, double qx, double qy) {
  const double dx = match.playerX[p] - qx;
  const double dy = match.playerY[p] - qy;
  return std::fabs(dx) < kSpaceBox && std::fabs(dy) < kSpaceBox && dx * dx + dy * dy < kSpace;
}

// The step is undone and a nearby target drawn, so that he walks round the
// one in his way.
void GiveWay(int p) {
  MatchState& m = match;
  m.playerX[p] = m.prevPlayerX[p];
  m.playerY[p] = m.prevPlayerY[p];
  m.targetX[p] = m.playerX[p] + Jitter(kSidestep);
  m.targetY[p] = m.playerY[p] + Jitter(kSidestep);
}

// Figures already handled in this step are compared where they now stand,
// the others where they stood at the start of the frame; the referee sits
// between the two sides in that order.
void KeepPersonalSpace(int p, int16_t ps, int ownI) {
  MatchState& m = match;
  for (int i = 11; i > ownI; --i) {
    const int q = ps * i;
    if (TooClose(p, m.playerX[q], m.playerY[q])) GiveWay(p);
  }
  for (int i = ownI - 1; i >= -11; --i) {
    const int q = ps * i;
    if (TooClose(p, m.prevPlayerX[q], m.prevPlayerY[q])) GiveWay(p);
  }
}

}  // namespace

void MoveReferee() {
  MatchState& m = match;
  // Off the ball on the side its path leaves free...
  m.targetX[0] = m.liveBallX + kRefereeOffset * SignNonZero(m.ballVY);
  m.targetY[0] = m.liveBallY - kRefereeOffset * SignNonZero(m.ballVX);
  // ...or off its other side, by where he stands now.
  if (m.liveBallX * m.liveBallX + m.liveBallY * m.liveBallY <
      2 * ((m.prevPlayerX[0] + m.targetX[0]) * m.liveBallX + (m.prevPlayerY[0] + m.targetY[0]) * m.liveBallY)) {
    m.targetX[0] = m.liveBallX - kRefereeOffset * SignNonZero(m.ballVY);
    m.targetY[0] = m.liveBallY + kRefereeOffset * SignNonZero(m.ballVX);
  }
  const double dx = m.prevPlayerX[0] - m.liveBallX;
  const double dy = m.prevPlayerY[0] - m.liveBallY;
  if (dx * dx + dy * dy < kRefereeComfort) {
    m.targetX[0] = m.prevPlayerX[0] + SignNonZero(dx);
    m.targetY[0] = m.prevPlayerY[0] + SignNonZero(dy);
  }
  if (m.penaltySide != 0) {
    m.targetX[0] = m.liveBallX;
    m.targetY[0] = -5;
  }
  if (m.cornerSide != 0) {
    m.targetX[0] = m.liveBallX * 25 / kGoalLineX;
    m.targetY[0] = -m.liveBallY * 10 / 26;
  }
  if (m.goalKickSide != 0) {
    m.targetX[0] = -m.liveBallX / 3;
    m.targetY[0] = -m.liveBallY;
  }
  StepFigure(0);
}

void MoveFootballers() {
  MatchState& m = match;
  const int16_t ps = m.possessionSide;
  // The side with the ball first, from its forwards back; then the other
  // side from its goalkeeper on. Of two walking into each other, the later gives way.
  for (int i = 11; i >= -11; --i) {
    if (i == 0) continue;
    const int p = ps * i;
    if (m.prevPlayerX[p] == m.targetX[p] && m.prevPlayerY[p] == m.targetY[p]) {
      // Arrived: a new place in the shape his side plays with or without the ball.
      const int16_t s = Sign(p);
      const int n = std::abs(p);
      const FormationPlace& place = FormationTable[s * ps][n];
      m.targetX[p] = static_cast<int16_t>(place.x * s + Jitter(place.rangeX));
      m.targetY[p] = static_cast<int16_t>(place.y * s + Jitter(place.rangeY));
      continue;
    }
    StepFigure(p);
    // A goalkeeper's diving catch lands him on the ball.
    if (m.fallen[Sign(p)] == p) {
      m.playerX[p] = m.ballX;
      m.playerY[p] = m.ballY;
    }
    KeepPersonalSpace(p, ps, i);
  }
}

void FallenPoses() {
  MatchState& m = match;
  for (int p = -11; p <= 11; ++p) {
    if (m.fallen[p] != 0) {
      m.fallen[p] = 0;
      m.pose[p] = 4;
    }
  }
}

}  // namespace game
