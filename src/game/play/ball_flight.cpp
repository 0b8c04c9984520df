#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/match/match_state.h"
#include "math/exact.h"
#include "machine/pc/pc.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr double kBodyBox = 2;
constexpr double kBodyBoxHeight = 1.8;
constexpr double kHighestStop = 1.55;
constexpr double kSettleSpeed = 0.2;  // a ball on the ground rising slower than this rolls
constexpr double kBounce = 0.9;
constexpr double kGoalLineGuard = 0.0001;
constexpr double kThrowInY = 23.5;
constexpr double kThrowInHeight = 1.59;
constexpr double kGoalKickY = 8;
constexpr double kCornerX = 44, kCornerY = 22.9;
constexpr uint16_t kWhistleHz = 3000;
constexpr int kMaxSubSteps = 40;  // the size of the damping tables

void SetLiveBall(double x, double y, double z) {
  match.liveBallX = x;
  match.liveBallY = y;
  match.liveBallZ = z;
}

// The ball over one sub-step: where it goes to and its speed after it.
struct BallMove {
  double x, y, z;
  double vx = 0, vy = 0, vz = 0;
};

// A fast ball is cut into sub-steps of under two units per axis so that it
// cannot jump over a footballer or a line. No kick is faster than 15 a
// frame; the damping tables end at 40 sub-steps all the same, and a ball
// given a wild speed from elsewhere must not read past them. While a
// restart or a goal waits, the ball lies where it went out: none.
int SubSteps() {
  const double fastest = std::max(std::fabs(match.ballVX), std::fabs(match.ballVY));
  int n = fastest < kMaxSubSteps ? static_cast<int>(fastest) : kMaxSubSteps;
  if (n < 1) n = 1;
  if (BallDead()) n = 0;
  return n;
}

// Anybody but the referee and the kicker himself stops the ball against
// his body; its speed is kept, so it goes on once nobody touches it.
void StopAgainstBodies(BallMove& b) {
  MatchState& m = match;
  for (int p = -11; p <= 11; ++p) {
    if (p == 0 || p == m.kickedBy) continue;
    const double dx = m.playerX[p] - m.ballX;
    const double dy = m.playerY[p] - m.ballY;
    if (std::fabs(dx) < kBodyBox && std::fabs(dy) < kBodyBox && std::fabs(m.ballZ) < kBodyBoxHeight) {
      const double d2 = dy * dy + dx * dx;
      if (d2 < kReach2 || (d2 < kKeeperReach2 && std::abs(p) == 1)) {
        const int16_t side = Sign(p);
        m.moveX[side] = 0;
        m.moveY[side] = 0;
        b.x = m.ballX;
        b.y = m.ballY;
        b.z = m.ballZ;
        if (b.z > kHighestStop) b.z = kHighestStop;
      }
    }
  }
}

// A ball below the ground bounces up; one low and slow on it rolls, slowed
// as rolling slows it over n sub-steps.
void MeetGround(BallMove& b, int n) {
  if (b.z < 0) {
    b.z = 0;
    b.vz = std::fabs(b.vz) * kBounce;
  }
  if (b.z < kGroundHeight && std::fabs(b.vz) < kSettleSpeed) {
    b.vx *= match.dampRoot08[n];
    b.vy *= match.dampRoot08[n];
    b.z = 0;
    b.vz = 0;
  }
}

// The ball has gone out of play or into the goal: it stops there.
void StopDead(BallMove& b) {
  match.ballInFlight = false;
  b.vx = 0;
  b.vy = 0;
}

// Over a goal line, unless a corner, goal kick or goal already waits: a
// goal between the posts and under the bar, else a goal kick or a corner.
void CrossGoalLine(BallMove& b) {
  MatchState& m = match;
  if (!(std::fabs(b.x) > kGoalLineX && m.cornerSide == 0 && m.goalKickSide == 0 && m.goalSide == 0)) return;
  // Judge height and side where the ball meets the line, not where the
  // sub-step ends: the factor is how many times the remaining way to the
  // line fits into a frame's travel.
  const double crossingFactor =
      std::fabs(m.ballVX / (std::fabs(std::fabs(m.ballX) - kGoalLineX) + kGoalLineGuard)) + kGoalLineGuard;
  const double zAt = m.ballZ + m.ballVZ / crossingFactor;
  const double yAt = m.ballY + m.ballVY / crossingFactor;
  if (zAt <= kCrossbarZ && std::fabs(yAt) <= kGoalPostY) {
    m.possessionSide = Sign(b.x);
    m.goalSide = static_cast<int16_t>(-m.possessionSide);
    StopDead(b);
    SoundWhistle();
  } else if (Sign(m.ballX) == m.possessionSide) {
    SetLiveBall(kGoalKickX * SignNonZero(b.x), kGoalKickY * SignNonZero(b.y), 0);
    m.goalKickSide = static_cast<int16_t>(-m.possessionSide);
    StopDead(b);
  } else {
    SetLiveBall(kCornerX * SignNonZero(b.x), kCornerY * SignNonZero(b.y), 0);
    m.cornerSide = static_cast<int16_t>(-m.possessionSide);
    StopDead(b);
  }
}

// Over a touch line, unless a throw-in already waits: a throw-in.
void CrossTouchLine(BallMove& b) {
  MatchState& m = match;
  if (!(std::fabs(b.y) > kTouchLineY && m.throwInSide == 0)) return;
  SetLiveBall(m.ballX, kThrowInY * SignNonZero(b.y), kThrowInHeight);
  m.throwInSide = static_cast<int16_t>(-m.possessionSide);
  StopDead(b);
}

// Play runs on while no restart waits, and the ball in play is where it
// went; a restart stops the clock and holds play until it is taken.
void RunOrHold(const BallMove& b) {
  MatchState& m = match;
  if (!RestartPending()) {
    m.clockRunning = true;
    m.restartFreeze = false;
    m.passDelay = -1;
    SetLiveBall(b.x, b.y, b.z);
  } else {
    m.clockRunning = false;
    m.restartFreeze = true;
    m.passDelay = 2;
  }
}

}  // namespace

void FillDampingTables() {
  for (int i = 1; i <= kMaxSubSteps; ++i) {
    match.dampRoot09[i] = exact::Exp(exact::Log(0.9) / i);
    match.dampRoot08[i] = exact::Exp(exact::Log(0.8) / i);
  }
}

void SoundWhistle() {
  // The tone is left on: the frame step's crowd flag ends it at the next tick.
  match.crowdSoundOn = false;
  pc::Tone(kWhistleHz);
  if (pc::TraceOn()) pc::TraceEvent("whistle", "");
}

void StepBall() {
  MatchState& m = match;
  const int n = SubSteps();
  for (int step = 0; step < n; ++step) {
    BallMove b{m.ballX, m.ballY, m.ballZ};
    if (m.ballInFlight) {
      b.x = m.ballX + m.ballVX / n;
      b.y = m.ballY + m.ballVY / n;
      b.z = m.ballZ + m.ballVZ / n;
    }
    StopAgainstBodies(b);
    b.vx = m.ballVX;
    b.vy = m.ballVY;
    b.vz = m.ballVZ;
    MeetGround(b, n);
    CrossGoalLine(b);
    CrossTouchLine(b);
    if (m.ballInFlight) {
      b.vx *= m.dampRoot09[n];
      b.vy *= m.dampRoot09[n];
      b.vz = b.vz * m.dampRoot09[n] - 1.0 / n;
    }
    RunOrHold(b);
    m.ballX = b.x;
    m.ballY = b.y;
    m.ballZ = b.z;
    m.ballVX = b.vx;
    m.ballVY = b.vy;
    m.ballVZ = b.vz;
  }
}

}  // namespace game
