// The pitch as play measures it, and the questions about the match record
// that more than one part of the game asks.
//
// The pitch is mirrored about the centre spot, so each line is named by its
// positive side. Reaches are squared distances: whether somebody is at the
// ball is asked every frame, and no root is needed to answer it.
#pragma once

#include "game/game_side.h"

#include <cstdint>

#include "game/match/match_state.h"

namespace game {

// The goal lines at x = -45 and +45, the touch lines at y = -23 and +23.
constexpr double kGoalLineX = 45;
constexpr double kTouchLineY = 23;
// The goalposts stand at y = -6 and +6, the crossbar 2 high.
constexpr double kGoalPostY = 6;
constexpr double kCrossbarZ = 2;
// Each penalty area reaches from its goal line to x = -29 or +29, between
// y = -11 and +11; its penalty spot is at x = -34 or +34.
constexpr double kPenaltyAreaX = 29;
constexpr double kPenaltyAreaY = 11;
constexpr double kPenaltySpotX = 34;
// Goal kicks are taken from x = -40 or +40.
constexpr double kGoalKickX = 40;

// A footballer reaches the ball (and a foul reaches the man) within this
// squared distance, a goalkeeper within kKeeperReach2; nobody plays a ball
// at kReachHeight or above.
constexpr double kReach2 = 1.2;
constexpr double kKeeperReach2 = 6.1;
constexpr double kReachHeight = 1.6;
// A ball lower than this is on the ground: a footballer carries it.
constexpr double kGroundHeight = 0.2;

// Squared distance between (ax, ay) and (bx, by).
inline double Dist2(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Squared distance of (x, y) from the centre of the goal line side s defends.
inline double OwnGoalDist2(int16_t s, double x, double y) {
  const double dx = x + kGoalLineX * s;
  return dx * dx + y * y;
}

// A throw-in, corner, goal kick, free kick or penalty waits to be taken.
inline bool RestartPending() {
  const MatchState& m = match;
  return m.throwInSide != 0 || m.cornerSide != 0 || m.goalKickSide != 0 || m.freeKickSide != 0 || m.penaltySide != 0;
}

// The ball is dead: a restart waits, or a goal has just been scored.
inline bool BallDead() { return RestartPending() || match.goalSide != 0; }

// One of the restarts that wait was given to side s.
inline bool RestartAwardedTo(int16_t s) {
  const MatchState& m = match;
  return m.throwInSide == s || m.cornerSide == s || m.goalKickSide == s || m.freeKickSide == s || m.penaltySide == s;
}

}  // namespace game
