#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/match_state.h"
#include "math/exact.h"
#include "platform/pc/pc.h"
#include "play/pitch.h"
#include "play/play_step.h"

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
  // A fast ball is cut into sub-steps of under two units per axis so that it
  // cannot jump over a footballer or a line.
  const double fastest = std::max(std::fabs(m.ballVX), std::fabs(m.ballVY));
  // No kick is faster than 15 a frame; the damping tables end at 40 sub-steps
  // all the same, and a ball given a wild speed from elsewhere must not read
  // past them.
  int n = fastest < kMaxSubSteps ? static_cast<int>(fastest) : kMaxSubSteps;
  if (n < 1) n = 1;
  // While a restart or a goal waits, the ball lies where it went out.
  if (BallDead()) n = 0;

  for (int step = 0; step < n; ++step) {
    double nx = m.ballX, ny = m.ballY, nz = m.ballZ;
    if (m.ballInFlight) {
      nx = m.ballX + m.ballVX / n;
      ny = m.ballY + m.ballVY / n;
      nz = m.ballZ + m.ballVZ / n;
    }

    // Anybody but the referee and the kicker himself stops the ball against
    // his body; its speed is kept, so it goes on once nobody touches it.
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
          nx = m.ballX;
          ny = m.ballY;
          nz = m.ballZ;
          if (nz > kHighestStop) nz = kHighestStop;
        }
      }
    }

    double vx = m.ballVX, vy = m.ballVY, vz = m.ballVZ;

    if (nz < 0) {
      nz = 0;
      vz = std::fabs(vz) * kBounce;
    }
    if (nz < kGroundHeight && std::fabs(vz) < kSettleSpeed) {
      vx *= m.dampRoot08[n];
      vy *= m.dampRoot08[n];
      nz = 0;
      vz = 0;
    }

    if (std::fabs(nx) > kGoalLineX && m.cornerSide == 0 && m.goalKickSide == 0 && m.goalSide == 0) {
      // Judge height and side where the ball meets the line, not where the
      // sub-step ends: the factor is how many times the remaining way to the
      // line fits into a frame's travel.
      const double crossingFactor =
          std::fabs(m.ballVX / (std::fabs(std::fabs(m.ballX) - kGoalLineX) + kGoalLineGuard)) + kGoalLineGuard;
      const double zAt = m.ballZ + m.ballVZ / crossingFactor;
      const double yAt = m.ballY + m.ballVY / crossingFactor;
      if (zAt <= kCrossbarZ && std::fabs(yAt) <= kGoalPostY) {
        m.possessionSide = Sign(nx);
        m.goalSide = static_cast<int16_t>(-m.possessionSide);
        m.ballInFlight = false;
        vx = 0;
        vy = 0;
        SoundWhistle();
      } else if (Sign(m.ballX) == m.possessionSide) {
        SetLiveBall(kGoalKickX * SignNonZero(nx), kGoalKickY * SignNonZero(ny), 0);
        m.goalKickSide = static_cast<int16_t>(-m.possessionSide);
        m.ballInFlight = false;
        vx = 0;
        vy = 0;
      } else {
        SetLiveBall(kCornerX * SignNonZero(nx), kCornerY * SignNonZero(ny), 0);
        m.cornerSide = static_cast<int16_t>(-m.possessionSide);
        m.ballInFlight = false;
        vx = 0;
        vy = 0;
      }
    }

    if (std::fabs(ny) > kTouchLineY && m.throwInSide == 0) {
      SetLiveBall(m.ballX, kThrowInY * SignNonZero(ny), kThrowInHeight);
      m.throwInSide = static_cast<int16_t>(-m.possessionSide);
      m.ballInFlight = false;
      vx = 0;
      vy = 0;
    }

    if (m.ballInFlight) {
      vx *= m.dampRoot09[n];
      vy *= m.dampRoot09[n];
      vz = vz * m.dampRoot09[n] - 1.0 / n;
    }

    if (!RestartPending()) {
      m.clockRunning = true;
      m.restartFreeze = false;
      m.passDelay = -1;
      SetLiveBall(nx, ny, nz);
    } else {
      m.clockRunning = false;
      m.restartFreeze = true;
      m.passDelay = 2;
    }

    m.ballX = nx;
    m.ballY = ny;
    m.ballZ = nz;
    m.ballVX = vx;
    m.ballVY = vy;
    m.ballVZ = vz;
  }
}
