#include <algorithm>
#include <cmath>

#include "play_fixture.h"

namespace {

using PlayStepTest = PlayTest;

// Both steered footballers at the ball, neither kicking: the side without the
// ball goes first and takes it, then the holder's carry places it. So
// possession changes every step and the ball is always placed by the side
// that had it when the step began.
TEST_F(PlayStepTest, TwoSteeredFootballersAtTheBallSwapPossessionEveryStep) {
  match.controlled[1] = 5;
  match.controlled[-1] = -5;
  Put(5, 0, 0);
  Put(-5, 0.9, 0);
  match.lastMoveX[1] = 0.3;
  match.lastMoveX[-1] = -0.3;
  Ball(0.45, 0, 0, 0, 0, 0, false);
  match.possessionSide = 1;

  Frame();
  EXPECT_EQ(match.possessionSide, -1);
  EXPECT_DOUBLE_EQ(match.ballX, 0.3);  // ahead of team 1's footballer
  EXPECT_EQ(match.playerX[5], 0);
  EXPECT_EQ(match.playerX[-5], 0.9);

  Frame();
  EXPECT_EQ(match.possessionSide, 1);
  EXPECT_DOUBLE_EQ(match.ballX, 0.6);  // ahead of team 2's

  Frame();
  EXPECT_EQ(match.possessionSide, -1);
  EXPECT_DOUBLE_EQ(match.ballX, 0.3);
}

TEST_F(PlayStepTest, ShotIntoTheGoalIsAGoalWithAWhistleAndTheBallThenWaits) {
  Put(11, 40, 0);
  Put(-1, 44, 15);
  Ball(40.5, 0, 0, 0, 0, 0, false);
  match.kickHold[1] = 12;
  Frame();
  EXPECT_EQ(match.kickedBy, 11);
  EXPECT_EQ(match.goalSide, -1);
  EXPECT_EQ(match.possessionSide, 1);
  EXPECT_FALSE(match.crowdSoundOn);
  EXPECT_EQ(pc::SpeakerHz(), 3000);
  EXPECT_GT(match.ballX, kGoalLineX);

  const double x = match.ballX, y = match.ballY;
  Frame();
  EXPECT_EQ(match.ballX, x);
  EXPECT_EQ(match.ballY, y);
}

// The fouled footballer stands on the spot of his free kick and takes it;
// his press waits while the fouler steps back, one unit a frame, to 9 units.
TEST_F(PlayStepTest, FreeKickForAFoulWaitsForTheDefenderThenIsTaken) {
  match.controlled[-1] = -9;
  Put(11, 0, 0);
  Put(-9, 0.6, 0.6);
  Ball(5, 5, 0, 0, 0, 0, true);
  match.clockRunning = true;
  match.kickHold[-1] = 3;
  Frame();
  EXPECT_EQ(match.freeKickSide, 1);
  EXPECT_EQ(match.possessionSide, 1);
  EXPECT_EQ(match.liveBallX, 0);
  EXPECT_EQ(match.liveBallY, 0);
  EXPECT_EQ(match.pose[11], 4);
  EXPECT_EQ(match.fallen[11], 0);
  EXPECT_EQ(pc::SpeakerHz(), 3000);
  EXPECT_FALSE(match.crowdSoundOn);
  EXPECT_FALSE(match.setPieceReady);

  match.kickHold[1] = 10;
  int frames = 0, waited = 0;
  while (match.freeKickSide != 0 && frames < 20) {
    Frame();
    if (match.freeKickSide != 0) {
      ++waited;
      EXPECT_EQ(match.kickHold[1], 10);
      EXPECT_EQ(match.ballX, 0);  // on the spot
      EXPECT_TRUE(match.clockRunning);
    }
    ++frames;
  }
  ASSERT_EQ(match.freeKickSide, 0);
  // About 8 steps back, each of 0.71 on both axes.
  EXPECT_GE(waited, 7);
  const double dx = match.prevPlayerX[-9], dy = match.prevPlayerY[-9];
  EXPECT_GE(dx * dx + dy * dy, 81);
  EXPECT_EQ(match.kickedBy, 11);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_GT(match.ballVX, 0);  // team 1 kicks the way it last ran: towards team 2's goal
  EXPECT_TRUE(match.clockRunning);
}

// A ball rolled over the touch line by team 1: throw-in for team 2. The
// clock stops, everybody stops once, team 1's footballer near the spot is
// sent out of the way, the thrower walks to the spot, takes up the ball and
// throws.
TEST_F(PlayStepTest, ThrowInFromOutToTheThrow) {
  match.controlled[-1] = -7;
  match.controlled[1] = 5;
  Put(-7, 12.5, 20.5);
  Put(5, 7.5, 22);  // 2.92 from the spot once it is given
  Ball(10, 22.5, 0, 0, 1, 0, true);
  match.possessionSide = 1;
  match.clockRunning = true;

  Frame();
  ASSERT_EQ(match.throwInSide, -1);
  EXPECT_EQ(match.liveBallX, 10);
  EXPECT_EQ(match.liveBallY, 23.5);
  EXPECT_FALSE(match.clockRunning);
  EXPECT_TRUE(match.restartFreeze);

  Frame();
  EXPECT_EQ(match.possessionSide, -1);
  EXPECT_FALSE(match.restartFreeze);
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_DOUBLE_EQ(match.targetY[5], 22.0 / 23 * 19);
  EXPECT_EQ(match.playerY[5], 21);

  int frames = 0;
  while (match.ballY != 23.5 * 1.00001 && frames < 10) {
    match.moveX[-1] = std::clamp(10 - match.playerX[-7], -1.0, 1.0);
    match.moveY[-1] = std::clamp(23.5 - match.playerY[-7], -1.0, 1.0);
    Frame();
    ++frames;
  }
  ASSERT_EQ(match.ballY, 23.5 * 1.00001);
  EXPECT_EQ(match.ballZ, 1.59);
  EXPECT_FALSE(match.clockRunning);
  EXPECT_TRUE(match.setPieceReady);

  match.moveX[-1] = 0;
  match.moveY[-1] = 0;
  match.lastMoveX[-1] = 0;
  match.lastMoveY[-1] = -1;
  Frame();  // onto the spot itself
  EXPECT_EQ(match.playerX[-7], 10);
  EXPECT_EQ(match.playerY[-7], 23.5);
  Frame();
  EXPECT_EQ(match.pose[-7], 2);

  match.kickHold[-1] = 6;
  Frame();
  EXPECT_EQ(match.throwInSide, 0);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_EQ(match.kickedBy, -7);
  EXPECT_EQ(match.kickHold[-1], 0);
  EXPECT_LT(match.ballVY, 0);
  EXPECT_LT(match.ballY, 23);
  EXPECT_TRUE(match.clockRunning);
  EXPECT_EQ(match.passDelay, -1);
  EXPECT_EQ(match.liveBallY, match.ballY);
}

// In the first step after the ball went out the side that played it out is
// still in possession: its steered footballer near the spot is placed as if
// he were the taker.
TEST_F(PlayStepTest, FirstStepAfterTheOutPlacesTheSideThatPlayedItOut) {
  match.throwInSide = -1;
  match.possessionSide = 1;
  match.liveBallX = 10;
  match.liveBallY = 23.5;
  match.liveBallZ = 1.59;
  match.ballX = 10.5;
  match.ballY = 23.6;
  match.controlled[1] = 7;
  Put(7, 10, 23);
  Frame();
  EXPECT_EQ(match.ballX, 10);
  EXPECT_EQ(match.ballY, 23.5 * 1.00001);
  EXPECT_EQ(match.possessionSide, -1);
}

// A side with nobody steered (never the case in a match) does not play the
// ball through the referee, who stands on it.
TEST_F(PlayStepTest, RefereeNeverPlaysForASideWithoutASteeredFootballer) {
  match.controlled[1] = 0;
  match.freeKickSide = 1;
  Put(0, 10, 0);
  Ball(10.5, 0, 0, 0, 0, 0, false);
  match.ballX = 12;
  match.kickHold[1] = 8;
  Frame();
  EXPECT_EQ(match.freeKickSide, 1);
  EXPECT_FALSE(match.ballInFlight);
  EXPECT_EQ(match.ballX, 12);
  EXPECT_EQ(match.kickedBy, 0);
}

}  // namespace
