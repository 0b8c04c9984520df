#include "game/match/kickoff.h"

#include "game/match/formation_table.h"
#include "game/match/match_state.h"

namespace game {

namespace {

// A formation coordinate moved by its random offset: the sum is a 16-bit
// whole number before it becomes a position.
double Home(int16_t base, int16_t range) { return static_cast<double>(static_cast<int16_t>(base + Jitter(range))); }

}  // namespace

void PlaceForKickoff(int16_t stepBack) {
  MatchState& m = match;
  // At a kickoff side +1 always has the ball, so team 1 takes its attacking
  // shape and team 2 its defensive one.
  const auto& attacking = FormationTable[+1];
  const auto& defending = FormationTable[-1];
  for (int i = 1; i <= 11; ++i) {
    m.pose[i] = static_cast<int16_t>(i & 1);
    m.pose[-i] = static_cast<int16_t>(i & 1);
    // Four draws per shirt, always in this order, so that a run that takes the
    // same course lines up the same way.
    m.targetX[i] = Home(attacking[i].x, attacking[i].rangeX);
    m.targetY[i] = Home(attacking[i].y, attacking[i].rangeY);
    m.targetX[-i] = Home(static_cast<int16_t>(-defending[i].x), defending[i].rangeX);
    m.targetY[-i] = Home(static_cast<int16_t>(-defending[i].y), defending[i].rangeY);
    m.faceX[i] = 1;
    m.faceY[i] = 0;
    m.faceX[-i] = -1;
    m.faceY[-i] = 0;
    m.playerX[i] = KickoffX[i];
    m.playerY[i] = KickoffY[i];
    m.playerX[-i] = -m.playerX[i];
    m.playerY[-i] = -m.playerY[i];
  }
  // The centre forward of the side that does not kick off waits 10 units
  // back in his own half.
  m.playerX[11 * stepBack] = -10.0 * stepBack;

  m.playerX[0] = 0;
  m.playerY[0] = -10;
  m.faceX[0] = 1;
  m.faceY[0] = 0;

  m.prevPlayerX = m.playerX;
  m.prevPlayerY = m.playerY;

  m.ballX = m.ballY = m.ballZ = 0;
  m.prevBallX = m.prevBallY = m.prevBallZ = 0;
  m.ballVX = -1;
  m.ballVY = 0;
  m.ballVZ = 0;
  m.liveBallX = m.liveBallY = m.liveBallZ = 0;

  m.controlled[+1] = 11;
  m.controlled[-1] = -11;

  for (int s = -1; s <= 1; ++s) {
    m.kickHold[s] = 0;
    m.kickHoldCount[s] = 0;
    m.liftHold[s] = 0;
    m.liftHoldCount[s] = 0;
    m.moveX[s] = 0;
    m.moveY[s] = 0;
    // Each side first faces the goal it attacks.
    m.lastMoveX[s] = s;
    m.lastMoveY[s] = 0;
  }

  m.possessionSide = 1;
  m.ballInFlight = false;
  m.kickedBy = 0;
}

}  // namespace game
