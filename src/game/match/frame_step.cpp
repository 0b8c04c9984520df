#include "game/match/frame_step.h"

#include "game/graphics/pitch_window.h"
#include "game/graphics/replay.h"
#include "game/graphics/scoreboard.h"
#include "game/graphics/sprite_queue.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"
#include "game/match/timer_tick.h"
#include "game/match/trace.h"
#include "machine/pc/pc.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr int16_t kFrameTicks = 4;
// Squared distance from the centre of his goal line within which a
// goalkeeper turns to the ball.
constexpr double kKeeperWatchRadius2 = 200;
constexpr int16_t kDropFrames = 3;
constexpr int16_t kWalkBackFrames = 10;
// The scorers walk back towards this x of their own half (mirrored for team 2)
// and stop within this squared distance of it.
constexpr double kWalkBackX = 30;
constexpr double kWalkBackStop2 = 9;

int16_t KindOf(int16_t p) {
  if (p == 0) return 3;
  const int16_t side = p > 0 ? 1 : -1;
  return static_cast<int16_t>((p == side ? 2 : 1) * side);
}

// Both goalkeepers and the referee, as in every frame; in the goal sequence
// they do not cheer.
void QueueKeeper(int16_t side) {
  WatchBallNearGoal(side);
  QueueFigure(side, match.pose[side]);
}

void QueueReferee() {
  MatchState& m = match;
  m.faceX[0] = Sign(m.ballX - m.playerX[0]);
  m.faceY[0] = Sign(m.ballY - m.playerY[0]);
  QueueFigure(0, m.pose[0]);
}

// Outfield players in the goal sequence: the scorers show their cheering
// poses (2 or 3), the others their normal ones; the stored pose is kept.
int16_t CheeringPose(int16_t p) {
  const MatchState& m = match;
  return static_cast<int16_t>(p > 0 ? m.pose[p] - m.goalSide + 1 : m.pose[p] + m.goalSide + 1);
}

}  // namespace

void PaceFrame() {
  while (match.TickCount <= kFrameTicks - 1) pc::WaitForInterrupt();
  match.TickCount = 0;
}

void QueueFigure(int16_t p, int16_t pose) { QueueFigureAt(p, match.playerX[p], match.playerY[p], pose); }

void QueueFigureAt(int16_t p, double x, double y, int16_t pose) {
  const MatchState& m = match;
  QueueFootballer(m.viewSign * x, y, KindOf(p), static_cast<int16_t>(m.faceX[p] * m.viewSign), m.faceY[p], pose);
}

void WatchBallNearGoal(int16_t side) {
  MatchState& m = match;
  if (OwnGoalDist2(side, m.playerX[side], m.playerY[side]) < kKeeperWatchRadius2) {
    m.faceX[side] = Sign(m.ballX - m.playerX[side]);
    m.faceY[side] = Sign(m.ballY - m.playerY[side]);
  }
}

void QueuePlayFrame() {
  MatchState& m = match;
  // This order is also the order in the replay ring.
  QueueKeeper(+1);
  for (int16_t p = 2; p <= 11; ++p) QueueFigure(p, m.pose[p]);
  QueueKeeper(-1);
  for (int16_t p = -11; p <= -2; ++p) QueueFigure(p, m.pose[p]);
  QueueReferee();
  QueueBall(m.viewSign * m.ballX, m.ballY, m.ballZ);
  for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
    const int16_t p = m.controlled[side];
    QueueMarker(m.viewSign * m.playerX[p], m.playerY[p]);
  }
}

void QueueDropFrame(int16_t j) {
  MatchState& m = match;
  QueueKeeper(+1);
  for (int16_t p = 2; p <= 11; ++p) QueueFigure(p, CheeringPose(p));
  QueueKeeper(-1);
  for (int16_t p = -11; p <= -2; ++p) QueueFigure(p, CheeringPose(p));
  QueueReferee();
  // The ball sinks into the net: full height, half height, the ground.
  QueueBall(m.viewSign * m.ballX, m.ballY, m.ballZ * (1 - j / 2.0));
}

void WalkBackFrame() {
  MatchState& m = match;
  // Only the scorers walk, one unit a frame on each axis, towards their spot
  // 30 units into their own half; the side that conceded stands still.
  auto walk = [&](int16_t p, double spotX) {
    const double dx = m.playerX[p] - spotX;
    if (m.playerY[p] * m.playerY[p] + dx * dx > kWalkBackStop2) {
      m.faceX[p] = Sign(spotX - m.playerX[p]);
      m.faceY[p] = static_cast<int16_t>(-Sign(m.playerY[p]));
      m.playerX[p] += m.faceX[p];
      m.playerY[p] += m.faceY[p];
    }
  };
  QueueKeeper(+1);
  for (int16_t p = 2; p <= 11; ++p) {
    if (m.goalSide < 0) walk(p, -kWalkBackX);
    QueueFigure(p, CheeringPose(p));
  }
  QueueKeeper(-1);
  for (int16_t p = -11; p <= -2; ++p) {
    if (m.goalSide > 0) walk(p, kWalkBackX);
    QueueFigure(p, CheeringPose(p));
  }
  QueueReferee();
  QueueBall(m.viewSign * m.ballX, m.ballY, 0);
}

namespace {

// The ball dropping into the net, then the scorers walking back, frame by
// frame; the replay is captured up to the ball in the net.
void ShowGoal() {
  MatchState& m = match;
  for (int16_t j = 0; j < kDropFrames; ++j) {
    QueueDropFrame(j);
    // The camera now follows the ball itself, not the restart spot.
    DrawFrame(m.viewSign * m.ballX);
    PaceFrame();
  }
  m.replayCaptureOn = false;
  for (int16_t j = 1; j <= kWalkBackFrames; ++j) {
    WalkBackFrame();
    DrawFrame(m.viewSign * m.ballX);
    PaceFrame();
  }
}

// The goal counted: the score, its trace line and the scoreboard; the
// side that conceded kicks off.
void CountGoal() {
  MatchState& m = match;
  const int16_t scoringSide = static_cast<int16_t>(-m.goalSide);
  if (m.goalSide < 0) {
    m.scoreTeam1 = static_cast<int16_t>(m.scoreTeam1 + 1);
  } else {
    m.scoreTeam2 = static_cast<int16_t>(m.scoreTeam2 + 1);
  }
  TraceGoal(scoringSide);
  ShowScoreboard(m.teamName1, m.teamName2, m.scoreTeam1, m.scoreTeam2, HalfNumber());
  PlaceForKickoff(scoringSide);
}

}  // namespace

void GoalSequence() {
  // The roar handler goes in before the timer is sped up, so that no fast
  // tick ever reaches the normal handler.
  pc::SetVector(pc::kVectorUserTick, CrowdRoarTick);
  SetTimerDivisor(kRoarDivisor);
  ShowGoal();
  PlayReplay();
  match.replayCaptureOn = true;
  ResetReplay();
  CountGoal();
  SetTimerDivisor(kNormalDivisor);
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  match.goalSide = 0;
}

void FrameStep() {
  MatchState& m = match;
  BeginFrame();
  PlayStep();

  QueuePlayFrame();
  // The camera follows the ball as play sees it: at a pending restart, the spot.
  DrawFrame(m.viewSign * m.liveBallX);

  m.clockMinute = static_cast<int16_t>(m.matchClock / 2);
  PlotClockDot(m.clockMinute);

  PaceFrame();
  // Ends any whistle of this frame at the next tick.
  m.crowdSoundOn = true;
  TraceFrame();

  if (m.goalSide != 0) GoalSequence();
}

}  // namespace game
