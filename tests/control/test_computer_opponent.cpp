// The computer opponent: who chases, how the sector map sees the pitch, and
// which move it chooses with the ball at its feet.
#include <gtest/gtest.h>

#include <cmath>

#include "game/control/computer_opponent.h"
#include "game/match/match_state.h"

using namespace game;

namespace {

class ComputerOpponent : public ::testing::Test {
 protected:
  void SetUp() override {
    match = MatchState{};
    ResetRandom();
    // Everybody out of the way in the corners of the pitch unless a test
    // places him: side +1 far up the pitch, side -1 deep in its own half.
    for (int p = 1; p <= 11; ++p) Place(p, 40, -22);
    for (int p = -11; p <= -1; ++p) Place(p, 44, 22);
    match.controlled[-1] = -9;
    match.computerSkill = 2;
    match.passDelay = -1;
  }
  static void Place(int p, double x, double y) {
    match.playerX[p] = x;
    match.playerY[p] = y;
  }
  static void Ball(double x, double y, double z = 0) {
    match.liveBallX = x;
    match.liveBallY = y;
    match.liveBallZ = z;
  }
};

TEST_F(ComputerOpponent, SectorOfSplitsTheCircleIntoEightCones) {
  struct Case {
    double dx, dy;
    int sx, sy;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {5, 0, 1, 0},
      {-5, 0, -1, 0},
      {0, 5, 0, 1},
      {0, -5, 0, -1},
      {5, 5, 1, 1},
      {-5, 5, -1, 1},
      {5, -5, 1, -1},
      {-5, -5, -1, -1},
      // tan 22.5 = 0.4142: just inside the axis cone, just inside the diagonal
      {10, 4.1, 1, 0},
      {10, 4.2, 1, 1},
      {-4.1, 10, 0, 1},
      {-4.2, 10, -1, 1},
  };
  for (const Case& c : cases) {
    const Sector s = SectorOf(c.dx, c.dy);
    EXPECT_EQ(s.sx, c.sx) << c.dx << "," << c.dy;
    EXPECT_EQ(s.sy, c.sy) << c.dx << "," << c.dy;
  }
}

TEST_F(ComputerOpponent, PlaysTheBallWithinReachAndChasesItBeyond) {
  // (1, 0.4472135954999578) lies at squared distance exactly 1.2 in doubles.
  struct Case {
    double x, y, z;
    int throwIn;
    bool plays;
  };
  const Case cases[] = {
      {1, 0.4472135954999578, 0, 0, true},  // exactly the reach: played
      {1.1, 0, 0, 0, false},                // 1.21: chased
      {1, 0, 1.7, 0, false},                // too high
      {1, 0, 1.7, -1, true},                // its own throw-in: played whatever the height
      {1, 0, 1.7, 1, false},                // the other side's throw-in does not help
  };
  for (const Case& c : cases) {
    SetUp();
    Place(-9, 0, 0);
    Ball(c.x, c.y, c.z);
    match.throwInSide = static_cast<int16_t>(c.throwIn);
    // Nobody near: a ball that is played gets the sector map rebuilt.
    match.oppRaw[0][0] = -1;
    PlayComputerSide();
    const bool played = match.oppRaw[0][0] != -1;
    EXPECT_EQ(played, c.plays) << c.x << "," << c.y << " z " << c.z << " throw-in " << c.throwIn;
  }
}

TEST_F(ComputerOpponent, ChaserIsNearestGoalSideWithLowerShirtOnTies) {
  Ball(0, 0);
  Place(-9, -20, 0);  // nearer the ball, but beyond it: not goal-side
  Place(-3, 5, 3);    // goal-side, squared distance 34
  Place(-2, 5, -3);   // the same distance: the lower shirt, met first, stays
  PlayComputerSide();
  EXPECT_EQ(match.controlled[-1], -2);
  EXPECT_DOUBLE_EQ(match.moveX[-1], -5);
  EXPECT_DOUBLE_EQ(match.moveY[-1], 3);
}

TEST_F(ComputerOpponent, WithNobodyGoalSideTheNearestOfAllChases) {
  // A ball between the goalkeeper and his goal line.
  Ball(44.5, 0);
  Place(-1, 43, 0);
  for (int p = -11; p <= -2; ++p) Place(p, 0, p);
  PlayComputerSide();
  EXPECT_EQ(match.controlled[-1], -1);
}

TEST_F(ComputerOpponent, PassTargetMustBeStrictlyNearerThanEveryOpponentInTheCone) {
  Place(-9, 0, 0);
  Ball(0.5, 0);
  Place(2, 0, 10);   // opponent, squared distance 100, sector (0, +1)
  Place(-4, 0, 10);  // team-mate at the same distance: not a target
  Place(-5, 10, 0);  // team-mate in (+1, 0), no opponent in that cone
  PlayComputerSide();
  EXPECT_EQ(match.passMate[0][1], 0);
  EXPECT_DOUBLE_EQ(match.oppNear[0][1], 100);
  EXPECT_EQ(match.passMate[1][0], -5);
  EXPECT_DOUBLE_EQ(match.passNear[1][0], 100);
  EXPECT_GT(match.oppNear[1][0], 100);  // (0, +1) is no neighbour of (+1, 0)
}

TEST_F(ComputerOpponent, FootballerOnTheSameSpotIsNeverAPassTarget) {
  Place(-9, 0, 0);
  Ball(0.5, 0);
  Place(-4, 0, 0);
  PlayComputerSide();
  for (int sx = -1; sx <= 1; ++sx)
    for (int sy = -1; sy <= 1; ++sy) EXPECT_NE(match.passMate[sx][sy], -4);
  EXPECT_EQ(match.oppNear[0][0], 0);
}

// A thrower hemmed in by opponents on every side has no free team-mate: he
// holds the ball for 24 frames, then throws it to the nearest team-mate.
TEST_F(ComputerOpponent, AThrowerWithNoFreeTeamMateThrowsToTheNearestAfterWaiting) {
  match.throwInSide = -1;
  Ball(0, -23.5, 1.59);
  Place(-9, 0, -23.5);
  const double ring[8][2] = {{1.5, 0}, {-1.5, 0}, {0, 1.5}, {0, -1.5}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (int p = 2; p <= 9; ++p) Place(p, ring[p - 2][0], -23.5 + ring[p - 2][1]);
  Place(-4, 4, -20);
  for (int frame = 1; frame <= 24; ++frame) {
    PlayComputerSide();
    ASSERT_EQ(match.kickHold[-1], 0) << "frame " << frame;
  }
  PlayComputerSide();
  EXPECT_EQ(match.kickHold[-1], match.computerSkill + 8);
  EXPECT_EQ(match.liftHold[-1], 12);
  EXPECT_DOUBLE_EQ(match.moveX[-1], 4);
  EXPECT_DOUBLE_EQ(match.moveY[-1], 3.5);
  // Play on: the wait starts again from nothing at the next restart.
  match.throwInSide = 0;
  PlayComputerSide();
  EXPECT_EQ(match.computerRestartWait, 0);
}

// Running to its own restart, the computer's runner goes round a footballer
// in his way instead of walking into him for ever; with nobody in his way
// (a figure behind him or off to the side), and in open play, he runs
// straight at the ball on exactly the vector the rules make.
TEST_F(ComputerOpponent, OnTheWayToItsRestartTheRunnerGoesRoundAFootballerInHisWay) {
  struct Case {
    double blockerX, blockerY;
    int throwIn;
    bool turned;
  };
  for (const Case& c : {Case{0, -16.5, -1, true}, Case{0.5, -16.2, -1, true}, Case{0, -16.5, 0, false},
                        Case{0, -13.5, -1, false}, Case{3, -16.5, -1, false}}) {
    SCOPED_TRACE(testing::Message() << c.blockerX << "," << c.blockerY << " throw-in " << c.throwIn);
    SetUp();
    match.throwInSide = static_cast<int16_t>(c.throwIn);
    Ball(0, -23.5, c.throwIn != 0 ? 1.59 : 0);
    Place(-9, 0, -15);
    Place(5, c.blockerX, c.blockerY);
    PlayComputerSide();
    ASSERT_EQ(match.controlled[-1], -9);
    const double towardsBlocker = match.moveX[-1] * c.blockerX + match.moveY[-1] * (c.blockerY + 15);
    const double towardsBall = -match.moveY[-1];
    if (c.turned) {
      EXPECT_NEAR(towardsBlocker, 0, 1e-12);
      EXPECT_GE(towardsBall, 0);
      EXPECT_NEAR(std::hypot(match.moveX[-1], match.moveY[-1]), 1, 1e-12);
    } else {
      EXPECT_EQ(match.moveX[-1], 0);
      EXPECT_EQ(match.moveY[-1], -8.5);
    }
  }
}

// The grids are filled by hand from here on, to pin the choice itself.
class ChooseMove : public ComputerOpponent {
 protected:
  void SetUp() override {
    ComputerOpponent::SetUp();
    for (int sx = -1; sx <= 1; ++sx)
      for (int sy = -1; sy <= 1; ++sy) {
        match.oppRaw[sx][sy] = 1;  // crowded everywhere: no dribble, no shot
        match.oppNear[sx][sy] = 1;
        match.passNear[sx][sy] = 1;
        match.passMate[sx][sy] = 0;
      }
  }
};

TEST_F(ChooseMove, AnOpponentAtExactlyFiftyBlocksTheDribble) {
  match.oppNear[-1][0] = 50;
  match.oppNear[-1][-1] = 50.0001;
  ChooseComputerMove(0, 0);
  EXPECT_DOUBLE_EQ(match.moveX[-1], -1);  // the diagonal, score 1, not straight ahead
  EXPECT_DOUBLE_EQ(match.moveY[-1], -1);
}

TEST_F(ChooseMove, NothingFreeStandsStillAndKeepsAPendingKick) {
  match.kickHold[-1] = 7;
  match.liftHold[-1] = 3;
  ChooseComputerMove(0, 0);
  EXPECT_DOUBLE_EQ(match.moveX[-1], 0);
  EXPECT_DOUBLE_EQ(match.moveY[-1], 0);
  EXPECT_EQ(match.kickHold[-1], 7);
  EXPECT_EQ(match.liftHold[-1], 3);
}

TEST_F(ChooseMove, PassCountsOnePointBetterThanADribbleAndWaitsForPassDelay) {
  match.oppNear[-1][0] = 1000;  // dribble straight ahead, score 0
  match.passMate[-1][-1] = -7;  // pass up-left, score 1: 1 - 1 = 0 ties the dribble, farther than 0
  match.passNear[-1][-1] = 30;
  Place(-7, -4, -3);
  match.passDelay = 1;
  ChooseComputerMove(0, 0);
  // (-1, -1) is scanned before (-1, 0): the pass is taken first (best 0), then the dribble
  // needs score < 0 and fails.
  EXPECT_DOUBLE_EQ(match.moveX[-1], -4);
  EXPECT_DOUBLE_EQ(match.moveY[-1], -3);
  EXPECT_EQ(match.kickHold[-1], 0);  // not yet: the delay counts down instead
  EXPECT_EQ(match.passDelay, 0);
  match.passDelay = -1;
  ChooseComputerMove(0, 0);
  EXPECT_EQ(match.kickHold[-1], 2 + 8);
  EXPECT_EQ(match.liftHold[-1], 0);
}

TEST_F(ChooseMove, OnItsOwnThrowInTheLastFreeTeamMateInScanOrderWinsLofted) {
  match.throwInSide = -1;
  match.oppNear[-1][0] = 1000;  // room to dribble is ignored on a throw-in
  match.passMate[-1][1] = -3;
  match.passMate[1][1] = -4;  // scanned last, beyond the touchline side too
  Place(-3, -5, 25);
  Place(-4, 5, 25);
  ChooseComputerMove(0, 22.9);
  EXPECT_DOUBLE_EQ(match.moveX[-1], 5);
  EXPECT_NEAR(match.moveY[-1], 2.1, 1e-12);
  EXPECT_EQ(match.liftHold[-1], 12);
}

TEST_F(ChooseMove, DirectionsOverTheLinesAreNotConsidered) {
  // At px = -44.5 the way ahead (i = -1) is over the goal line; at py = 22.4
  // j = +1 is over the touchline.
  // Room only in those directions: nothing may be chosen.
  for (int k = -1; k <= 1; ++k) match.oppNear[-1][k] = match.oppNear[k][1] = 1000;
  ChooseComputerMove(-44.5, 22.4);
  EXPECT_DOUBLE_EQ(match.moveX[-1], 0);
  EXPECT_DOUBLE_EQ(match.moveY[-1], 0);
  // A step inside, the same room is used.
  ChooseComputerMove(-40, 20);
  EXPECT_GT(std::abs(match.moveX[-1]) + std::abs(match.moveY[-1]), 0);
}

TEST_F(ChooseMove, ClearConeShootsFromAnywhere) {
  // Standing on the own goal line, 90 units out: N = 90, kick up to s + 45 + 3.
  for (int sx = -1; sx <= 1; ++sx)
    for (int sy = -1; sy <= 1; ++sy) match.oppNear[sx][sy] = match.oppRaw[sx][sy] = EmptySector;
  ChooseComputerMove(45, 0);
  EXPECT_DOUBLE_EQ(match.moveX[-1], -90);
  EXPECT_EQ(match.liftHold[-1], 10);
  EXPECT_GE(match.kickHold[-1], 2 + 45);
  EXPECT_LE(match.kickHold[-1], 2 + 48);
}

TEST_F(ChooseMove, OnTheGoalLineTheChanceShotAlwaysHits) {
  // An opponent in a neighbouring sector only: the shot is left to Random(N),
  // and N = 0 on the attacked goal line.
  match.oppRaw[-1][0] = EmptySector;
  match.oppRaw[-1][-1] = EmptySector;
  match.oppRaw[-1][1] = EmptySector;
  match.oppNear[-1][0] = 1;
  for (uint32_t seed = 0; seed < 20; ++seed) {
    ResetRandom(seed);
    match.kickHold[-1] = 0;
    ChooseComputerMove(-44.8, 0);
    EXPECT_EQ(match.liftHold[-1], 10) << seed;
    EXPECT_GE(match.kickHold[-1], 2);
    EXPECT_LE(match.kickHold[-1], 5);
  }
}

TEST_F(ChooseMove, RestartKicksStayWithinTheirRanges) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    ResetRandom(seed);
    match.cornerSide = -1;
    match.liveBallY = 22.9;
    ChooseComputerMove(-44, 22.9);
    EXPECT_DOUBLE_EQ(match.moveY[-1], -22.9);
    EXPECT_GE(match.moveX[-1], 0);
    EXPECT_LE(match.moveX[-1], 20);
    EXPECT_GE(match.kickHold[-1], 2 + 8);
    EXPECT_LE(match.kickHold[-1], 2 + 12);
    EXPECT_GE(match.liftHold[-1], 8);
    EXPECT_LE(match.liftHold[-1], 12);
    match.cornerSide = 0;

    match.penaltySide = -1;
    ChooseComputerMove(-34, 0);
    EXPECT_GE(match.moveX[-1], -12);
    EXPECT_LE(match.moveX[-1], -10);
    EXPECT_LE(std::abs(match.moveY[-1]), std::sqrt(35.0));
    EXPECT_GE(match.kickHold[-1], 2 + 8);
    EXPECT_LE(match.kickHold[-1], 2 + 10);
    EXPECT_GE(match.liftHold[-1], 9);
    EXPECT_LE(match.liftHold[-1], 15);
    match.penaltySide = 0;

    match.goalKickSide = -1;
    match.liveBallY = 8;
    ChooseComputerMove(40, 8);
    EXPECT_DOUBLE_EQ(match.moveX[-1], -40);
    EXPECT_GE(match.moveY[-1], -8 - 15);
    EXPECT_LE(match.moveY[-1], -8 + 15);
    EXPECT_GE(match.kickHold[-1], 2 + 22);
    EXPECT_LE(match.kickHold[-1], 2 + 26);
    EXPECT_GE(match.liftHold[-1], 27);
    EXPECT_LE(match.liftHold[-1], 33);
    match.goalKickSide = 0;
  }
}

TEST_F(ChooseMove, FreeKickAimsAwayFromTheGoalkeeper) {
  for (uint32_t seed = 0; seed < 100; ++seed) {
    ResetRandom(seed);
    match.freeKickSide = -1;
    Place(1, -44, 2);  // keeper on the kicker's side of y = 0
    ChooseComputerMove(-25, 5);
    const double aimY = 5 + match.moveY[-1];  // the point aimed at across the goal
    EXPECT_LE(aimY, 0) << seed;
    EXPECT_GE(aimY, -std::sqrt(35.0) - 1e-9);
    EXPECT_GE(match.kickHold[-1], 2 + 12);  // M = 60, M div 5 = 12
    EXPECT_LE(match.kickHold[-1], 2 + 15);
    EXPECT_GE(match.liftHold[-1], 7);
    EXPECT_LE(match.liftHold[-1], 13);

    Place(1, -44, -2);  // keeper on the other side: aim at the kicker's half
    ChooseComputerMove(-25, 5);
    EXPECT_GE(5 + match.moveY[-1], 0);
    EXPECT_GE(match.liftHold[-1], 9);
    EXPECT_LE(match.liftHold[-1], 15);
  }
}

TEST_F(ChooseMove, FreeKickOutsideTheShootingZoneIsPlayedLikeOpenPlay) {
  match.freeKickSide = -1;
  match.kickHold[-1] = 0;
  ChooseComputerMove(-10, 0);  // 35 units from the goal line: no free-kick shot
  EXPECT_EQ(match.kickHold[-1], 0);
  EXPECT_DOUBLE_EQ(match.moveX[-1], 0);
}

TEST_F(ChooseMove, WhenTwoRestartsArePendingTheLaterOneDecides) {
  match.cornerSide = -1;
  match.goalKickSide = -1;
  match.liveBallY = 8;
  ChooseComputerMove(40, 8);
  EXPECT_DOUBLE_EQ(match.moveX[-1], -40);  // the goal kick, not the corner
  EXPECT_GE(match.liftHold[-1], 27);
}

}  // namespace
