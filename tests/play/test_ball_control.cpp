#include <cmath>

#include "play_fixture.h"

namespace {

class BallControl : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // Team 1's number 11 stands at the centre spot with the ball at his feet.
    Put(11, 0, 0);
    Ball(0.5, 0, 0, 0, 0, 0, false);
    match.possessionSide = 1;
    match.newPossessionSide = 1;
  }
};

TEST_F(BallControl, SteeringSetsTargetAndFacing) {
  Put(11, 10, 5);
  match.moveX[1] = 0.71;
  match.moveY[1] = -0.71;
  match.lastMoveX[1] = -1;
  match.lastMoveY[1] = 0;
  ControlledTurn(1);
  EXPECT_DOUBLE_EQ(match.targetX[11], 10.71);
  EXPECT_DOUBLE_EQ(match.targetY[11], 4.29);
  EXPECT_EQ(match.faceX[11], -1);
  EXPECT_EQ(match.faceY[11], 0);
}

TEST_F(BallControl, CarryPutsTheBallOneRunningDirectionAheadOfHisTarget) {
  match.moveX[1] = 1;
  match.lastMoveX[1] = 1;
  match.lastMoveY[1] = 0;
  match.targetX[7] = 3;  // a team-mate on his way somewhere
  ControlledTurn(1);
  EXPECT_FALSE(match.ballInFlight);
  EXPECT_EQ(match.ballX, 2);  // target 1, plus the running direction
  EXPECT_EQ(match.ballY, 0);
  EXPECT_EQ(match.ballVX, 1);
  EXPECT_EQ(match.newPossessionSide, 1);
  // Keeping one's own ball stops nobody.
  EXPECT_EQ(match.targetX[7], 3);
}

TEST_F(BallControl, TakingTheBallFromTheOtherSideStopsEverybody) {
  match.possessionSide = -1;
  match.newPossessionSide = -1;
  match.moveX[1] = 1;
  match.targetX[7] = 3;
  match.targetX[0] = 12;
  ControlledTurn(1);
  EXPECT_EQ(match.newPossessionSide, 1);
  EXPECT_EQ(match.targetX[7], match.prevPlayerX[7]);
  EXPECT_EQ(match.targetX[0], match.prevPlayerX[0]);
  // He himself too, after the ball was put ahead of where he was heading.
  EXPECT_EQ(match.targetX[11], 0);
  EXPECT_EQ(match.ballX, 2);
}

TEST_F(BallControl, OtherSidesPendingRestartKeepsHimOffTheBall) {
  for (int16_t MatchState::*pending : {&MatchState::throwInSide, &MatchState::cornerSide, &MatchState::goalKickSide,
                                       &MatchState::freeKickSide, &MatchState::penaltySide}) {
    SetUp();
    match.*pending = -1;
    match.kickHold[1] = 10;
    match.ballX = 7;  // where the ball went out
    ControlledTurn(1);
    EXPECT_FALSE(match.ballInFlight);
    EXPECT_EQ(match.ballX, 7);
    EXPECT_EQ(match.*pending, -1);
  }
}

struct KickCase {
  const char* name;
  int16_t kickHold, liftHold;
  bool goalKick;
  double vx, vz;
};

class KickStrength : public BallControl, public ::testing::WithParamInterface<KickCase> {};

TEST_P(KickStrength, HoldTimesAreLimited) {
  const KickCase c = GetParam();
  if (c.goalKick) match.goalKickSide = 1;
  match.kickHold[1] = c.kickHold;
  match.liftHold[1] = c.liftHold;
  ControlledTurn(1);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_DOUBLE_EQ(match.ballVX, c.vx);
  EXPECT_EQ(match.ballVY, 0);
  EXPECT_DOUBLE_EQ(match.ballVZ, c.vz);
  EXPECT_EQ(match.kickedBy, 11);
  EXPECT_EQ(match.ballX, 1);  // his target plus the kick direction
  EXPECT_EQ(match.goalKickSide, 0);
  EXPECT_EQ(match.kickHold[1], 0);
  EXPECT_EQ(match.liftHold[1], 0);
  EXPECT_EQ(match.passDelay, -1);
  EXPECT_EQ(match.newPossessionSide, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KickStrength,
                         ::testing::Values(KickCase{"OpenPlay20Ticks", 20, 0, false, 6, 0},
                                           KickCase{"GoalKick20Ticks", 20, 0, true, 10, 0},
                                           KickCase{"GoalKick40Ticks", 40, 0, true, 15, 0},
                                           KickCase{"Short5Ticks", 5, 0, false, 2.5, 0},
                                           KickCase{"Lift40Ticks", 12, 40, false, 6, 33.0 / 6},
                                           KickCase{"Lift12Ticks", 12, 12, false, 6, 2}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(BallControl, KickEndsEveryPendingRestartAndGoesAlongTheLastDirection) {
  match.throwInSide = 1;
  match.goalKickSide = 1;
  match.lastMoveX[1] = 0;
  match.lastMoveY[1] = -1;
  match.liveBallZ = 1.59;
  match.ballZ = 1.59;
  match.kickHold[1] = 8;
  match.liftHold[1] = 3;
  ControlledTurn(1);
  EXPECT_EQ(match.throwInSide, 0);
  EXPECT_EQ(match.goalKickSide, 0);
  EXPECT_EQ(match.ballVX, 0);
  EXPECT_EQ(match.ballVY, -4);
  // Thrown from over the head: it starts downwards unless lifted enough.
  EXPECT_DOUBLE_EQ(match.ballVZ, -1.59 + 0.5);
}

TEST_F(BallControl, PressWaitsUntilEverybodyIsInPlace) {
  match.freeKickSide = 1;
  match.setPieceReady = false;
  match.kickHold[1] = 9;
  ControlledTurn(1);
  EXPECT_FALSE(match.ballInFlight);
  EXPECT_EQ(match.kickHold[1], 9);
  EXPECT_EQ(match.freeKickSide, 1);
  EXPECT_EQ(match.kickedBy, 0);

  match.setPieceReady = true;
  ControlledTurn(1);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_EQ(match.freeKickSide, 0);
  EXPECT_DOUBLE_EQ(match.ballVX, 4.5);
}

TEST_F(BallControl, BallAtChestHeightBouncesOffAnOutfieldFootballer) {
  Ball(0.5, 0, 1.0, 3, -1.5, 0.8);
  ResetRandom();
  const int jx = Jitter(10);
  const int jy = Jitter(10);
  ResetRandom();
  ControlledTurn(1);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_EQ(match.kickedBy, 11);
  EXPECT_DOUBLE_EQ(match.ballVX, -1 + jx / 5.0);
  EXPECT_DOUBLE_EQ(match.ballVY, 0.5 + jy / 5.0);
  EXPECT_DOUBLE_EQ(match.ballVZ, 0.4);
  EXPECT_EQ(match.newPossessionSide, 1);
}

TEST_F(BallControl, GoalkeeperAndThrowerHoldTheBallAtAnyPlayableHeight) {
  for (int who : {1, 11}) {
    SetUp();
    Put(who, 0, 0);
    match.controlled[1] = static_cast<int16_t>(who);
    if (who == 11) match.throwInSide = 1;
    Ball(0.5, 0, 1.5, 3, 0, 0.8);
    ControlledTurn(1);
    EXPECT_FALSE(match.ballInFlight) << who;
    EXPECT_EQ(match.ballZ, 0) << who;
    EXPECT_EQ(match.ballVZ, 0) << who;
    EXPECT_EQ(match.ballX, 1) << who;
  }
}

TEST_F(BallControl, BallAtHeadHeightCannotBePlayed) {
  Ball(0.5, 0, 1.6, 3, 0, 0.8);
  match.kickHold[1] = 5;
  ControlledTurn(1);
  EXPECT_EQ(match.ballVX, 3);
  EXPECT_EQ(match.kickedBy, 0);
  // Not at the ball, so the press went to a switch instead.
  EXPECT_EQ(match.kickHold[1], 0);
}

class Fouls : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    match.controlled[1] = 6;
    match.controlled[-1] = -9;
    Ball(20, 0, 0, 0, 0, 0, false);
    match.kickHold[1] = 4;
  }
};

TEST_F(Fouls, NearTheOtherSidesFootballerGivesAFreeKickWhereHeStands) {
  Put(6, -10, 3);
  Put(-9, -10.8, 3.6);
  ControlledTurn(1);
  EXPECT_EQ(match.kickHold[1], 0);
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_EQ(match.fallen[-9], 1);
  EXPECT_EQ(match.freeKickSide, -1);
  EXPECT_EQ(match.penaltySide, 0);
  EXPECT_EQ(match.liveBallX, -10.8);
  EXPECT_EQ(match.liveBallY, 3.6);
  EXPECT_EQ(match.liveBallZ, 0);
  EXPECT_FALSE(match.crowdSoundOn);
  EXPECT_EQ(pc::SpeakerHz(), 3000);
}

TEST_F(Fouls, OutOfReachThePressSwitchesInstead) {
  Put(6, -10, 3);
  Put(-9, -11.1, 3);  // squared distance 1.21: just out of reach
  ControlledTurn(1);
  EXPECT_EQ(match.freeKickSide, 0);
  EXPECT_TRUE(match.setPieceReady);
  EXPECT_EQ(match.fallen[-9], 0);
  EXPECT_TRUE(match.crowdSoundOn);
}

TEST_F(Fouls, FKeyCallsAFoulAtAnyDistance) {
  match.KeyDown[0x21] = 1;
  ControlledTurn(1);
  EXPECT_EQ(match.freeKickSide, -1);
  EXPECT_EQ(match.liveBallX, match.playerX[-9]);
  EXPECT_EQ(match.liveBallY, match.playerY[-9]);
  EXPECT_EQ(match.fallen[-9], 1);
}

// A side that fouls while it has a throw-in pending loses the throw-in: the
// fouled side can take its free kick, and the match goes on.
TEST_F(Fouls, FoulingSideLosesItsOwnPendingRestart) {
  match.throwInSide = 1;
  match.cornerSide = -1;
  Put(6, -10, 3);
  Put(-9, -10.8, 3.6);
  ControlledTurn(1);
  EXPECT_EQ(match.freeKickSide, -1);
  EXPECT_EQ(match.throwInSide, 0);
  EXPECT_EQ(match.cornerSide, -1);  // the fouled side's own restart stays; its kick clears both

  // The fouled footballer stands on the spot: his press, in the next frame,
  // is a kick once everybody is in place.
  match.setPieceReady = true;
  BeginFrame();
  match.kickHold[-1] = 6;
  ControlledTurn(-1);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_EQ(match.freeKickSide, 0);
  EXPECT_EQ(match.cornerSide, 0);
  EXPECT_EQ(match.kickedBy, -9);
}

struct FoulCase {
  const char* name;
  int16_t side;         // the fouling side
  double ballX, ballY;  // the live ball when the foul is called
  bool penalty;
};

class FoulPlace : public Fouls, public ::testing::WithParamInterface<FoulCase> {};

// Penalty or free kick is judged by where the live ball is, not by where
// the foul happens.
TEST_P(FoulPlace, PenaltyWhenTheBallIsInTheFoulingSidesArea) {
  const FoulCase c = GetParam();
  const int16_t s = c.side, o = static_cast<int16_t>(-c.side);
  match.kickHold[1] = 0;
  match.kickHold[s] = 4;
  match.KeyDown[0x21] = 1;
  Ball(c.ballX, c.ballY, 0, 0, 0, 0, false);
  ControlledTurn(s);
  if (c.penalty) {
    EXPECT_EQ(match.penaltySide, o);
    EXPECT_EQ(match.freeKickSide, 0);
    EXPECT_EQ(match.liveBallX, -34 * s);
    EXPECT_EQ(match.liveBallY, 0);
  } else {
    const int16_t q = match.controlled[o];
    EXPECT_EQ(match.freeKickSide, o);
    EXPECT_EQ(match.penaltySide, 0);
    EXPECT_EQ(match.liveBallX, match.playerX[q]);
    EXPECT_EQ(match.liveBallY, match.playerY[q]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FoulPlace,
                         ::testing::Values(FoulCase{"InsideTeam1Area", 1, -35, 5, true},
                                           FoulCase{"OnTeam1AreaLine", 1, -29, 5, false},
                                           FoulCase{"BesideTeam1Area", 1, -35, 11, false},
                                           FoulCase{"InsideTeam2Area", -1, 35, -10.9, true},
                                           FoulCase{"InTheOtherArea", -1, -35, 0, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

class Switching : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // The ball in team 1's half; team 1's number 11 far upfield.
    Ball(-20, 0, 0, 0, 0, 0, true);
    Put(11, 30, 0);
    match.moveX[1] = 1;
    match.moveY[1] = 1;
  }
};

TEST_F(Switching, FirePressGoesToTheNearestFootballerGoalSideOfTheBall) {
  Put(9, -19, 1);   // nearest, but not nearer to his goal than the ball is
  Put(4, -22, 2);   // squared distance 8
  Put(3, -22, -2);  // squared distance 8, lower shirt: wins the tie
  Put(2, -24, 2);   // 20
  match.kickHold[1] = 3;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 3);
  EXPECT_EQ(match.moveX[1], 0);
  EXPECT_EQ(match.moveY[1], 0);
  EXPECT_EQ(match.kickHold[1], 0);
}

TEST_F(Switching, NobodyGoalSideKeepsTheSteeredFootballer) {
  Ball(-44, 20, 0, 0, 0, 0, true);  // nobody is nearer to the goal than this
  for (int n = 1; n <= 11; ++n) Put(n, -10 + n, 0);
  match.kickHold[1] = 3;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 11);
  EXPECT_EQ(match.moveX[1], 0);
}

TEST_F(Switching, LiftPressSwitchesInTheRunningDirection) {
  Put(11, 0, 10);
  Put(9, 1, 10);    // straight ahead, 1 unit: (1 - 1)² = 0
  Put(10, -1, 10);  // straight behind: (1 + 1)² = 4
  Put(8, 0, 9);     // beside: 1 + 1 = 2
  match.lastMoveX[1] = 1;
  match.lastMoveY[1] = 0;
  match.liftHold[1] = 2;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 9);
  EXPECT_EQ(match.liftHold[1], 0);
}

TEST_F(Switching, BothPressesInOneStepTheLiftDecidesFromTheFirstFootballer) {
  Put(11, 0, 10);
  Put(9, 1, 10);
  Put(2, -21, 0);  // the fire press alone would pick him
  match.lastMoveX[1] = 1;
  match.lastMoveY[1] = 0;
  match.kickHold[1] = 3;
  match.liftHold[1] = 2;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 9);
}

TEST_F(Switching, TeamMateOnTheSameSpotIsSkippedAndNobodyLeavesTheSideWithoutOne) {
  Put(11, 0, 10);
  Put(9, 0, 10);  // exactly where number 11 is
  Put(8, 3, 10);
  match.lastMoveX[1] = 1;
  match.liftHold[1] = 2;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 8);

  // Everybody on one spot: no direction to anybody, so he stays steered.
  for (int n = 1; n <= 11; ++n) Put(n, 5, 5);
  match.controlled[1] = 4;
  match.liftHold[1] = 2;
  ControlledTurn(1);
  EXPECT_EQ(match.controlled[1], 4);
  EXPECT_EQ(match.liftHold[1], 0);
}

}  // namespace
