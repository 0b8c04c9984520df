#include <cmath>
#include <cstdlib>

#include "match/match_state.h"
#include "play/play_step.h"

namespace {

constexpr double kLookAhead = 5;          // frames of the ball's velocity
constexpr double kComeOutDepth = 40;      // from the halfway line
constexpr double kComeOutHalfWidth = 10;
constexpr double kHighBall = 1.6;
constexpr double kUnderHighBallX = 44.5;
constexpr double kKeeperLine = 43;
constexpr double kLineGuard = 0.1;
constexpr double kPostsHalfWidth = 6;
constexpr double kCatchReach = 6.1;  // squared
constexpr double kCatchableHeight = 1.6;
constexpr double kRunnerReach = 1.2;  // squared
constexpr double kPitchHalfLength = 45, kPitchHalfWidth = 23;
constexpr double kSearchStart = 999999;

double Dist2(double ax, double ay, double bx, double by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

double Limit(double v, double limit) { return std::fabs(v) > limit ? limit * Sign(v) : v; }

}  // namespace

void GoalkeeperTurn(int16_t s, int16_t f) {
  MatchState& m = match;
  const int16_t k = s;
  const int16_t o = static_cast<int16_t>(-s);

  if (f != k) {
    const bool noStoppage = m.cornerSide == 0 && m.throwInSide == 0 && m.goalKickSide == 0 && m.goalSide == 0 &&
                            m.freeKickSide == 0 && m.penaltySide == 0;
    if (-s * (m.ballX + kLookAhead * m.ballVX) > kComeOutDepth &&
        std::fabs(m.ballY + kLookAhead * m.ballVY) < kComeOutHalfWidth && s * m.ballX < 0 && noStoppage) {
      m.targetX[k] = m.ballX;
      m.targetY[k] = m.ballY;
      // Under a high ball he keeps in front of his line and only follows it across.
      if (m.ballZ > kHighBall) m.targetX[k] = Sign(m.ballX) * kUnderHighBallX;
    } else {
      // The nearer the ball comes to a goal line, the further he covers its side of the goal.
      m.targetX[k] = -kKeeperLine * s;
      m.targetY[k] = 2 * m.liveBallY / (std::fabs(kPitchHalfLength - std::fabs(m.liveBallX)) + kLineGuard);
      if (std::fabs(m.targetY[k]) > kPostsHalfWidth) m.targetY[k] = kPostsHalfWidth * Sign(m.targetY[k]);
    }
  }

  if ((m.ballInFlight || o == m.possessionSide) && m.throwInSide == 0 && m.penaltySide == 0 && k != m.kickedBy &&
      m.cornerSide == 0 && m.goalKickSide == 0 && m.goalSide == 0 && m.freeKickSide == 0 &&
      Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[k], m.prevPlayerY[k]) < kCatchReach &&
      m.liveBallZ < kCatchableHeight) {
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
  if (m.throwInSide == o || m.cornerSide == o || m.penaltySide == o || m.goalKickSide == o || m.goalSide == o ||
      m.freeKickSide == o)
    return;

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

  m.targetX[runner] = Limit(aimX, kPitchHalfLength);
  m.targetY[runner] = Limit(aimY, kPitchHalfWidth);
  if (Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[runner], m.prevPlayerY[runner]) < kRunnerReach) {
    m.newPossessionSide = s;
    m.controlled[s] = runner;
  }
}
