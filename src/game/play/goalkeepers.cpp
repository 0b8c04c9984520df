#include <cmath>
#include <cstdlib>

#include "game/match/match_state.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr double kLookAhead = 5;      // frames of the ball's velocity
constexpr double kComeOutDepth = 40;  // from the halfway line
constexpr double kComeOutHalfWidth = 10;
constexpr double kUnderHighBallX = 44.5;
constexpr double kKeeperLine = 43;
constexpr double kLineGuard = 0.1;
constexpr double kSearchStart = 999999;

double Limit(double v, double limit) { return std::fabs(v) > limit ? limit * Sign(v) : v; }

}  // namespace

void GoalkeeperTurn(int16_t s, int16_t f) {
  MatchState& m = match;
  const int16_t k = s;
  const int16_t o = static_cast<int16_t>(-s);

  if (f != k) {
    if (-s * (m.ballX + kLookAhead * m.ballVX) > kComeOutDepth &&
        std::fabs(m.ballY + kLookAhead * m.ballVY) < kComeOutHalfWidth && s * m.ballX < 0 && !BallDead()) {
      m.targetX[k] = m.ballX;
      m.targetY[k] = m.ballY;
      // Under a high ball he keeps in front of his line and only follows it across.
      if (m.ballZ > kReachHeight) m.targetX[k] = Sign(m.ballX) * kUnderHighBallX;
    } else {
      // The nearer the ball comes to a goal line, the further he covers its side of the goal.
      m.targetX[k] = -kKeeperLine * s;
      m.targetY[k] = 2 * m.liveBallY / (std::fabs(kGoalLineX - std::fabs(m.liveBallX)) + kLineGuard);
      if (std::fabs(m.targetY[k]) > kGoalPostY) m.targetY[k] = kGoalPostY * Sign(m.targetY[k]);
    }
  }

  if ((m.ballInFlight || o == m.possessionSide) && k != m.kickedBy && !BallDead() &&
      Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[k], m.prevPlayerY[k]) < kKeeperReach2 &&
      m.liveBallZ < kReachHeight) {
    m.newPossessionSide = s;
    m.fallen[k] = k;  // a diving catch: the movement puts him on the ball
    m.ballZ = 0;
    m.controlled[s] = k;
  }
}

void SupportRun(int16_t s, int16_t f) {
  MatchState& m = match;
  const int16_t o = static_cast<int16_t>(-s);
  // The side that has the ball at its steered footballer's feet sends nobody.
  if (!(m.ballInFlight || o == m.possessionSide)) return;
  if (RestartAwardedTo(o) || m.goalSide == o) return;

  // The runner aims where the ball will be one frame on.
  const double aimX = m.liveBallX + m.ballVX;
  const double aimY = m.liveBallY + m.ballVY;
  double best = kSearchStart;
  int16_t runner = 0;
  for (int n = 2; n <= 11; ++n) {
    const int16_t p = static_cast<int16_t>(n * s);
    if (p == f) continue;
    const double dx = m.prevPlayerX[p] - m.liveBallX - m.ballVX;
    const double dy = m.prevPlayerY[p] - m.liveBallY - m.ballVY;
    const double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      runner = p;
    }
  }
  if (runner == 0) return;

  m.targetX[runner] = Limit(aimX, kGoalLineX);
  m.targetY[runner] = Limit(aimY, kTouchLineY);
  if (Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[runner], m.prevPlayerY[runner]) < kReach2) {
    m.newPossessionSide = s;
    m.controlled[s] = runner;
  }
}

}  // namespace game
