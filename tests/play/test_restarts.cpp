#include <cmath>

#include "play_fixture.h"

namespace {

using Restarts = PlayTest;

// The member pointer picks which restart field of the match is set, so one test body serves
// several kinds.
struct TakerCase {
  const char* name;
  int16_t MatchState::*restart;
};

class TakerAtTheSpot : public PlayTest, public ::testing::WithParamInterface<TakerCase> {};

// Free kick, goal kick and penalty: the ball goes onto the spot and the taker
// one running direction behind it.
TEST_P(TakerAtTheSpot, BallOnTheSpotTakerBehindIt) {
  // The dot and the call bind tighter than .*, so GetParam().restart is read first and then
  // applied to match.
  match.*GetParam().restart = 1;
  match.ballX = 12;  // where the ball went out or the foul stopped play
  match.liveBallX = 10;
  match.liveBallY = 5;
  Put(7, 10.5, 5.5);
  match.lastMoveX[1] = 0.71;
  match.lastMoveY[1] = -0.71;
  PlaceRestartTaker(1, 7);
  EXPECT_EQ(match.ballX, 10);
  EXPECT_EQ(match.ballY, 5);
  EXPECT_EQ(match.ballZ, 0);
  // Behind means minus the last move: with (0.71, -0.71) the target is (9.29, 5.71).
  EXPECT_DOUBLE_EQ(match.targetX[7], 10 - 0.71);
  EXPECT_DOUBLE_EQ(match.targetY[7], 5 + 0.71);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TakerAtTheSpot,
                         ::testing::Values(TakerCase{"FreeKick", &MatchState::freeKickSide},
                                           TakerCase{"GoalKick", &MatchState::goalKickSide},
                                           TakerCase{"Penalty", &MatchState::penaltySide}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(Restarts, ThrowerHoldsTheBallOverHisHead) {
  match.throwInSide = -1;
  match.ballX = 8;
  match.liveBallX = 10;
  match.liveBallY = 23.5;
  match.liveBallZ = 1.59;
  Put(-7, 10, 23);
  PlaceRestartTaker(-1, -7);
  EXPECT_EQ(match.ballX, 10);
  // The factor gives 23.500235, a hair beyond the spot. Both comparisons are exact, as that tiny
  // difference tells a ball in the thrower's hands from one lying on the spot.
  EXPECT_EQ(match.ballY, 23.5 * 1.00001);
  EXPECT_NE(match.ballY, 23.5);
  EXPECT_EQ(match.ballZ, 1.59);
  EXPECT_EQ(match.targetX[-7], 10);
  EXPECT_EQ(match.targetY[-7], 23.5);
  EXPECT_EQ(match.pose[-7], 2);
}

TEST_F(Restarts, CornerTakerStandsJustOutsideTheTouchLine) {
  match.cornerSide = 1;
  match.liveBallX = 44;
  match.liveBallY = -22.9;
  Put(9, 43.5, -22.5);
  match.lastMoveX[1] = 1;
  PlaceRestartTaker(1, 9);
  EXPECT_EQ(match.ballX, 44);
  EXPECT_EQ(match.ballY, -22.9);
  // The ball stays at -22.9 while the taker is sent to about -23.9, further out.
  EXPECT_DOUBLE_EQ(match.targetY[9], -22.9 * 24 / 23);
  EXPECT_EQ(match.targetX[9], 43.75);
}

TEST_F(Restarts, NothingUntilTheTakerReachesTheSpot) {
  match.freeKickSide = 1;
  match.ballX = 12;
  match.liveBallX = 10;
  // He is 1.1 from the spot at 10, though only 0.9 along x from ballX at 12; neither the ball nor
  // his target may change.
  Put(7, 11.1, 0);  // squared distance 1.21
  PlaceRestartTaker(1, 7);
  EXPECT_EQ(match.ballX, 12);
  EXPECT_EQ(match.targetX[7], 11.1);
}

TEST_F(Restarts, AwardedSideHoldsTheBallAndAFreshOutStopsEverybodyOnce) {
  match.possessionSide = 1;
  match.throwInSide = -1;
  match.restartFreeze = true;
  match.liveBallX = 0;
  match.liveBallY = -23.5;
  for (int p = -11; p <= 11; ++p) match.targetX[p] = 3;
  OrganiseRestart();
  EXPECT_EQ(match.possessionSide, -1);
  EXPECT_FALSE(match.restartFreeze);
  for (int p = -11; p <= 11; ++p) EXPECT_EQ(match.targetX[p], match.prevPlayerX[p]) << p;

  // The first call cleared restartFreeze, so this one must leave a new target alone.
  for (int p = -11; p <= 11; ++p) match.targetX[p] = 3;
  OrganiseRestart();
  EXPECT_EQ(match.targetX[5], 3);
}

// A foul by the side that has a restart leaves one restart for each side:
// possession stays with a side, so the next play step has two sides to run.
TEST_F(Restarts, RestartsForBothSidesKeepPossession) {
  // The two restart sides add up to 0, which names neither team; possession has to remain a real
  // side.
  match.possessionSide = -1;
  match.throwInSide = -1;
  match.freeKickSide = 1;
  OrganiseRestart();
  EXPECT_EQ(match.possessionSide, -1);
}

// Team 1's steered footballer stands in the ring round a free kick of the
// computer's: he is walked out, and holds the kick until the computer's
// patience has run out (then the kick may go), a corner pending besides or
// not. Between two people no patience is counted and he holds it still; a
// restart of team 1's pending too keeps the rule as it was.
TEST_F(Restarts, TheComputersRestartGoesOnceItsPatienceHasRunOut) {
  struct Case {
    int16_t wait;
    int16_t corner;
    int16_t throwIn;
    bool ready;
  };
  for (const Case& c :
       {Case{0, 0, 0, false}, Case{kRestartPatience, 0, 0, false}, Case{kRestartPatience + 1, 0, 0, true},
        Case{kRestartPatience + 1, -1, 0, true}, Case{kRestartPatience + 1, 0, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "waited " << c.wait << ", corner " << c.corner << ", throw-in " << c.throwIn);
    SetUp();
    match.freeKickSide = -1;
    match.cornerSide = c.corner;
    match.throwInSide = c.throwIn;
    match.computerRestartWait = c.wait;
    Ball(-30, 5, 0);
    Put(-11, -29.5, 5);  // the taker at the ball
    Put(11, -27, 5);     // team 1's steered footballer, 3 units off
    OrganiseRestart();
    EXPECT_EQ(match.setPieceReady, c.ready);
    if (c.throwIn == 0) {
      EXPECT_GT(match.targetX[11], -27) << "he is not walked out";
    }
  }
}

class Penalty : public PlayTest {
 protected:
  // GoogleTest runs only the most derived SetUp, so the base one must be called, and first, or it
  // could overwrite these positions.
  void SetUp() override {
    PlayTest::SetUp();
    // Team 1 is awarded a penalty at team 2's goal.
    match.penaltySide = 1;
    match.liveBallX = 34;
    Put(11, 33, 0);  // the taker
    Put(-1, 43, 1);
    // This puts -9 at 29, -10 at 30 and -11 at 31, while team 1's loop reaches no further than 20.
    for (int n = 2; n <= 11; ++n) Put(-n, 20 + n, -10 + 2 * n);
    for (int n = 1; n <= 10; ++n) Put(n, 10 + n, -10 + 2 * n);
  }
};

TEST_F(Penalty, GoalkeeperOnHisGoalLineEverybodyElseBehindTheLine) {
  match.targetX[-8] = 40;
  match.targetX[9] = 31;
  match.targetX[11] = 33.5;
  OrganiseRestart();
  EXPECT_EQ(match.targetX[-1], kGoalLineX);
  EXPECT_EQ(match.targetY[-1], 1);
  EXPECT_EQ(match.targetX[-8], kPenaltyAreaX);  // 28 where he stands: only his target is pulled back
  EXPECT_EQ(match.targetX[9], kPenaltyAreaX);
  EXPECT_EQ(match.targetX[11], 33.5);  // the taker is free
  EXPECT_FALSE(match.setPieceReady);   // the goalkeeper is not on his line yet

  Put(-1, kGoalLineX, 1);
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);  // team 2's 10 and 11 stand beyond 29 (9 is on it)
  for (int n = 10; n <= 11; ++n) Put(-n, kPenaltyAreaX, -10 + 2 * n);
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);

  Put(10, 29.5, 0);  // one of the taker's own team-mates too near the goal
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);
}

TEST_F(Penalty, AgainstTeam1TheLineIsOnTheOtherHalf) {
  match.penaltySide = -1;
  match.liveBallX = -34;
  // The awarded side's steered footballer stands past the line at -33, as a taker may; 3 at -30
  // may not.
  match.controlled[-1] = -11;
  Put(1, -43, 0);
  Put(-11, -33, 0);
  Put(3, -30, 0);
  match.targetX[3] = -35;
  OrganiseRestart();
  EXPECT_EQ(match.targetX[1], -kGoalLineX);
  EXPECT_EQ(match.targetX[3], -kPenaltyAreaX);
  EXPECT_FALSE(match.setPieceReady);
}

class FreeKick : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // Team 1 is awarded a free kick 20 in front of team 2's goal.
    match.freeKickSide = 1;
    match.liveBallX = 25;
    match.liveBallY = 0;
  }
  // The centre is fixed at x 25, y 0: a test that moves the ball can't use WallX and must add the
  // ball's y to WallY.
  static double WallX(double angle) { return 25 + 9.5 * std::cos(angle); }
  static double WallY(double angle) { return 9.5 * std::sin(angle); }
};

TEST_F(FreeKick, WallOfThreeTurnedTowardsTheGoal) {
  OrganiseRestart();
  // The goal line is 20 from the ball, so the first angle is atan(0.3), about 0.29 radians. Each
  // further member stands 1/6 radian on, about 1.6 units along the arc.
  const double first = std::atan(6.0 / 20);
  const int members[] = {-3, -4, -5};
  for (int k = 0; k < 3; ++k) {
    const double angle = first + k / 6.0;
    EXPECT_NEAR(match.targetX[members[k]], WallX(angle), 1e-12) << k;
    EXPECT_NEAR(match.targetY[members[k]], WallY(angle), 1e-12) << k;
  }
  EXPECT_EQ(match.targetX[-6], match.prevPlayerX[-6]);
  EXPECT_EQ(match.targetX[-2], match.prevPlayerX[-2]);
  EXPECT_FALSE(match.setPieceReady);
}

// The steered man's place is not left empty: -5 and -6 move up, so the wall still has three.
TEST_F(FreeKick, SteeredDefenderIsLeftOutOfTheWall) {
  match.controlled[-1] = -4;
  OrganiseRestart();
  const double first = std::atan(6.0 / 20);
  EXPECT_NEAR(match.targetY[-3], WallY(first), 1e-12);
  EXPECT_NEAR(match.targetY[-5], WallY(first + 1.0 / 6), 1e-12);
  EXPECT_NEAR(match.targetY[-6], WallY(first + 2.0 / 6), 1e-12);
  EXPECT_EQ(match.targetX[-4], match.prevPlayerX[-4]);
}

TEST_F(FreeKick, WallOnItsSpotsIsReadyAndSteppedBackOntoThem) {
  OrganiseRestart();
  double spotX[3], spotY[3];
  for (int k = 0; k < 3; ++k) {
    spotX[k] = match.targetX[-3 - k];
    spotY[k] = match.targetY[-3 - k];
    Put(-3 - k, spotX[k], spotY[k]);
  }
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);
  for (int k = 0; k < 3; ++k) {
    // Eased 0.1 away from the ball, on both axes.
    EXPECT_DOUBLE_EQ(match.prevPlayerX[-3 - k], spotX[k] + 0.1);
    EXPECT_DOUBLE_EQ(match.prevPlayerY[-3 - k], spotY[k] + 0.1);
  }
  MoveFootballers();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(match.playerX[-3 - k], spotX[k]);
    EXPECT_EQ(match.playerY[-3 - k], spotY[k]);
    EXPECT_EQ(match.faceX[-3 - k], -1);  // towards the ball
  }
}

TEST_F(FreeKick, WallOfTwoFurtherOut) {
  match.liveBallX = 20;
  match.liveBallY = 4;  // 20 > 4 + 15, not > 4 + 22
  OrganiseRestart();
  // Here the wall builds the other way: angles of about -0.08 and -0.25 give y of about 3.24 and
  // 1.68.
  const double first = std::atan(-2.0 / 25);
  EXPECT_NEAR(match.targetY[-3], 4 + WallY(first), 1e-12);
  EXPECT_NEAR(match.targetY[-4], 4 + WallY(first - 1.0 / 6), 1e-12);
  EXPECT_EQ(match.targetX[-5], match.prevPlayerX[-5]);
}

TEST_F(FreeKick, NoWallAtTenUnitsButDefendersStepBack) {
  match.freeKickSide = -1;
  match.liveBallX = -10;
  Put(5, -1.5, 0);   // 8.5 away: too near
  Put(6, -10, 9.5);  // 9.5 away: steps back, but is far enough
  Put(-5, -10, 1);   // the awarded side may stand where it likes
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_EQ(match.targetX[5], -0.5);
  EXPECT_EQ(match.targetY[5], 0);
  EXPECT_EQ(match.targetX[6], -10);
  EXPECT_EQ(match.targetY[6], 10.5);
  for (int n : {1, 2, 3, 4, 7, 8, 9, 10, 11}) {
    EXPECT_EQ(match.targetX[n], match.prevPlayerX[n]) << n;
    EXPECT_EQ(match.targetY[n], match.prevPlayerY[n]) << n;
  }

  Put(5, 5, 0);
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);
}

// An x of 45 would pass the distance comparison used for bigger walls, but no target changes and
// the kick is ready at once.
TEST_F(FreeKick, OnTheGoalLineThereIsNoRoomForAWall) {
  match.liveBallX = kGoalLineX;
  match.liveBallY = 0;
  OrganiseRestart();
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(match.targetX[-n], match.prevPlayerX[-n]) << n;
    EXPECT_EQ(match.targetY[-n], match.prevPlayerY[-n]) << n;
  }
  EXPECT_TRUE(match.setPieceReady);
}

TEST_F(Restarts, GoalKickKeepsDefendersOutOfThePenaltyArea) {
  match.goalKickSide = -1;
  match.liveBallX = 40;
  match.liveBallY = 8;
  Put(9, 35, 8);
  match.targetX[9] = 38;
  match.targetY[9] = 6;
  Put(10, 30, 8);
  match.targetX[10] = 33;
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_EQ(match.targetX[9], kPenaltyAreaX);
  EXPECT_EQ(match.targetX[10], kPenaltyAreaX);

  // Footballer 10 remains at 30, past the line but 10 from the ball, and does not delay the kick;
  // 9 did at 35, only 5 away.
  Put(9, kPenaltyAreaX, 8);
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);
}

// The limit is 9 squared units, between 8.41 and 9.61. The target's y is scaled by 19/23, so 21
// becomes about 17.3, back towards the middle of the pitch.
TEST_F(Restarts, ThrowInDefendersNeedOnlyThreeUnits) {
  match.throwInSide = -1;
  match.liveBallX = 10;
  match.liveBallY = 23.5;
  match.liveBallZ = 1.59;
  Put(7, 10, 20.6);  // squared distance 8.41
  match.targetY[7] = 21;
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_DOUBLE_EQ(match.targetY[7], 21.0 / 23 * 19);

  Put(7, 10, 20.4);  // 9.61
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);
}

// From (40, 16) the squared distance to the ball is 63.61, under 81; from (40, 12) it is 134.81.
// The target is drawn in harder than at a throw-in, by 13/23, so 18 becomes about 10.2.
TEST_F(Restarts, CornerDefendersKeepNineUnits) {
  match.cornerSide = 1;
  match.liveBallX = 44;
  match.liveBallY = 22.9;
  Put(-1, 43, 0);
  Put(-4, 40, 16);
  match.targetX[-4] = 42;
  match.targetY[-4] = 18;
  OrganiseRestart();
  EXPECT_FALSE(match.setPieceReady);
  EXPECT_DOUBLE_EQ(match.targetY[-4], 18.0 / 23 * 13);

  Put(-4, 40, 12);
  OrganiseRestart();
  EXPECT_TRUE(match.setPieceReady);
}

}  // namespace
