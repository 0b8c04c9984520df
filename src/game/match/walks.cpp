#include "game/match/walks.h"

#include <cmath>
#include <cstdlib>

#include "game/graphics/pitch_window.h"
#include "game/match/frame_step.h"
#include "game/match/match_state.h"
#include "game/match/trace.h"

namespace game {

namespace {

// The figures come on in two files beside the halfway line, from beyond the
// near touchline (y = 23), and leave across it again.
constexpr double kEntryX = 2;
constexpr double kEntryY = 30;
constexpr double kEntryYPerShirt = 2;
constexpr double kExitY = 35;

// Everybody in the frame step's order, the ball and the markers left out;
// the camera stays on the centre of the pitch.
void DrawWalkFrame(const PerFigure<double>& x, const PerFigure<double>& y) {
  const MatchState& m = match;
  auto queue = [&](int16_t p) { QueueFigureAt(p, x[p], y[p], m.pose[p]); };
  queue(1);
  for (int16_t p = 2; p <= 11; ++p) queue(p);
  queue(-1);
  for (int16_t p = -11; p <= -2; ++p) queue(p);
  queue(0);
  DrawFrame(0);
}

int16_t StepPose(int16_t pose) { return static_cast<int16_t>((pose & 1) ^ 1); }

}  // namespace

void WalkOn() {
  MatchState& m = match;
  // playerX, playerY hold the kickoff spots the figures are walking to.
  for (int16_t p = -11; p <= 11; ++p) {
    m.targetX[p] = -kEntryX * Sign(p);
    m.targetY[p] = kEntryYPerShirt * std::abs(p) + kEntryY;
  }
  int16_t frames = 0;
  bool arrived = false;
  while (!arrived) {
    arrived = true;
    DrawWalkFrame(m.targetX, m.targetY);
    ++frames;
    PaceFrame();
    for (int16_t p = -11; p <= 11; ++p) {
      if (std::fabs(m.targetY[p] - m.playerY[p]) > 1) {
        // First across the pitch to the height of the spot...
        arrived = false;
        m.pose[p] = StepPose(m.pose[p]);
        m.targetY[p] -= 1;
        m.faceY[p] = -1;
        m.faceX[p] = 0;
        continue;
      }
      m.targetY[p] = m.playerY[p];
      m.faceX[p] = Sign(m.playerX[p] - m.targetX[p]);
      if (std::fabs(m.targetX[p] - m.playerX[p]) < 1) {
        // ...there, facing the goal the side attacks (the referee neither).
        m.faceY[p] = 0;
        m.faceX[p] = Sign(p);
        m.targetX[p] = m.playerX[p];
      } else {
        // ...then along it.
        arrived = false;
        m.pose[p] = StepPose(m.pose[p]);
        m.targetX[p] += m.faceX[p];
      }
    }
  }
  TraceWalk("walkon", frames);
}

void WalkOff() {
  MatchState& m = match;
  for (int16_t p = -11; p <= 11; ++p) {
    m.faceY[p] = 1;
    m.faceX[p] = 0;
  }
  int16_t frames = 0;
  bool off = false;
  while (!off) {
    off = true;
    DrawWalkFrame(m.playerX, m.playerY);
    ++frames;
    PaceFrame();
    for (int16_t p = -11; p <= 11; ++p) {
      m.pose[p] = StepPose(m.pose[p]);
      m.playerY[p] += 1;
      if (m.playerY[p] < kExitY) off = false;
    }
  }
  TraceWalk("walkoff", frames);
}

}  // namespace game
