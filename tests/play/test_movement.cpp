/*
 * Checks how footballers and referee take one step towards their targets, and what happens when
 * they arrive, meet somebody, dive or fall. The tests write positions, targets and marks into the
 * shared match, then call MoveFootballers, MoveReferee or FallenPoses and read the result. Index 0
 * is the referee, and positive and negative indices are the shirts of teams 1 and 2. The side in
 * possession sets the order in which footballers are handled, and with it whether the others count
 * at their old or their new place. A dive has to be moved before FallenPoses clears its mark.
 */
#include <cmath>

#include "play_fixture.h"

namespace {

using Movement = PlayTest;

// When both axes have a way to go, each gets at most 0.71, and each is cut at the target on its
// own: from (0, 0) to (0.3, -5) the step ends at (0.3, -0.71). Facing is the sign of the way to go
// on each axis, 0 where there is none.
struct StepCase {
  const char* name;
  double tx, ty;   // target, from a start at (0, 0)
  double nx, ny;   // where the step ends
  int16_t fx, fy;  // facing
};

class Step : public PlayTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Step, OneUnitAlongAnAxisPointSevenOneDiagonallyNeverPastTheTarget) {
  const StepCase c = GetParam();
  Put(5, 0, 0);
  match.targetX[5] = c.tx;
  match.targetY[5] = c.ty;
  match.pose[5] = 4;  // lying: the first step gets him up
  MoveFootballers();
  EXPECT_DOUBLE_EQ(match.playerX[5], c.nx);
  EXPECT_DOUBLE_EQ(match.playerY[5], c.ny);
  EXPECT_EQ(match.faceX[5], c.fx);
  EXPECT_EQ(match.faceY[5], c.fy);
  EXPECT_EQ(match.pose[5], 1);
  // The target survives the step even in HalfAUnitArrives, where he gets there: a new one is
  // picked only by a step that starts at the target.
  EXPECT_EQ(match.targetX[5], c.tx);
}

INSTANTIATE_TEST_SUITE_P(Cases, Step,
                         ::testing::Values(StepCase{"HalfAUnitArrives", 0.5, 0, 0.5, 0, 1, 0},
                                           StepCase{"DiagonalThreeThree", 3, 3, 0.71, 0.71, 1, 1},
                                           StepCase{"BackwardsTwo", -2, 0, -1, 0, -1, 0},
                                           StepCase{"DiagonalShortInX", 0.3, -5, 0.3, -0.71, 1, -1},
                                           StepCase{"TinyInY", 0, -0.2, 0, -0.2, 0, -1}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(Movement, PoseAlternatesAtEveryStep) {
  Put(5, 0, 0);
  match.targetX[5] = 10;
  match.pose[5] = 1;
  MoveFootballers();
  EXPECT_EQ(match.pose[5], 0);
  BeginFrame();
  MoveFootballers();
  EXPECT_EQ(match.pose[5], 1);
}

// The side in possession, the signed shirt and the range expected for it, ends included. Team 2's
// ranges are team 1's with both axes negated: shirt 3 without the ball has x -38 to -28 for team 1
// and 28 to 38 for team 2.
struct FormationCase {
  const char* name;
  int16_t possession;
  int p;
  int xMin, xMax, yMin, yMax;
};

class Formation : public PlayTest, public ::testing::WithParamInterface<FormationCase> {};

// Arrived at his target, a footballer stays put this step and picks a new
// target anywhere in his formation range, whole numbers, both ends included.
TEST_P(Formation, NewTargetsCoverTheRangeOfHisRow) {
  const FormationCase c = GetParam();
  match.possessionSide = c.possession;
  // Starting values outside the pitch, so the first target drawn replaces all four.
  int seenXMin = 99, seenXMax = -99, seenYMin = 99, seenYMax = -99;
  // The targets are random, so many draws are needed to meet both ends. The widest range here has
  // 41 whole numbers; if drawn evenly, 400 draws miss a given end about once in 20,000 runs.
  for (int k = 0; k < 400; ++k) {
    // Put makes his place his target again, so every pass starts with him arrived. Without it he
    // would walk off towards the target drawn before.
    Put(c.p, 1.5, 2.5);
    match.faceX[c.p] = -1;
    match.pose[c.p] = 4;
    MoveFootballers();
    ASSERT_EQ(match.playerX[c.p], 1.5);
    ASSERT_EQ(match.faceX[c.p], -1);
    ASSERT_EQ(match.pose[c.p], 4);
    const double x = match.targetX[c.p], y = match.targetY[c.p];
    ASSERT_EQ(x, std::floor(x));
    ASSERT_EQ(y, std::floor(y));
    ASSERT_GE(x, c.xMin);
    ASSERT_LE(x, c.xMax);
    ASSERT_GE(y, c.yMin);
    ASSERT_LE(y, c.yMax);
    seenXMin = std::min(seenXMin, static_cast<int>(x));
    seenXMax = std::max(seenXMax, static_cast<int>(x));
    seenYMin = std::min(seenYMin, static_cast<int>(y));
    seenYMax = std::max(seenYMax, static_cast<int>(y));
  }
  EXPECT_EQ(seenXMin, c.xMin);
  EXPECT_EQ(seenXMax, c.xMax);
  EXPECT_EQ(seenYMin, c.yMin);
  EXPECT_EQ(seenYMax, c.yMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, Formation,
                         ::testing::Values(FormationCase{"Team1Shirt3WithoutTheBall", -1, 3, -38, -28, -22, -14},
                                           FormationCase{"Team2Shirt3WithoutTheBall", 1, -3, 28, 38, 14, 22},
                                           FormationCase{"Team1Shirt3WithTheBall", 1, 3, -18, -2, -22, -8},
                                           FormationCase{"Team2Shirt11WithTheBall", -1, -11, -45, -29, -20, 20},
                                           FormationCase{"Team1Goalkeeper", 1, 1, -42, -42, 0, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct SpaceCase {
  const char* name;
  int16_t possession;
  int givesWay, keeps;
};

class PersonalSpace : public PlayTest, public ::testing::WithParamInterface<SpaceCase> {};

// Numbers 8 and 9 of team 1 walk into each other: the one handled later
// (from 11 down for the side with the ball, from 1 up for the other) stays
// where he was and picks a target within 2 units.
TEST_P(PersonalSpace, TheLaterOneGivesWay) {
  const SpaceCase c = GetParam();
  match.possessionSide = c.possession;
  // Both would step to x 1. The first handled gets there, as 1 unit from the other's start at 2 is
  // far enough; the second would then land on him and is refused.
  Put(c.keeps, 0, 0);
  match.targetX[c.keeps] = 5;
  Put(c.givesWay, 2, 0);
  match.targetX[c.givesWay] = -5;
  MoveFootballers();
  EXPECT_EQ(match.playerX[c.keeps], 1);
  EXPECT_EQ(match.playerX[c.givesWay], 2);
  EXPECT_EQ(match.playerY[c.givesWay], 0);
  // The new target is measured from where he stayed, (2, 0), which is why only x is shifted.
  const double dx = match.targetX[c.givesWay] - 2, dy = match.targetY[c.givesWay];
  EXPECT_LE(std::fabs(dx), 2);
  EXPECT_LE(std::fabs(dy), 2);
  EXPECT_EQ(dx, std::floor(dx));
  EXPECT_EQ(dy, std::floor(dy));
}

INSTANTIATE_TEST_SUITE_P(Cases, PersonalSpace,
                         ::testing::Values(SpaceCase{"WithTheBall", 1, 8, 9}, SpaceCase{"WithoutTheBall", -1, 9, 8}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(Movement, FootballersNotYetHandledCountWhereTheyStoodAtTheStart) {
  match.possessionSide = 1;
  // Team 2's 4 is handled after team 1's 6 and is still at his start.
  Put(6, 0, 0);
  match.targetX[6] = 5;
  Put(-4, 2, 0);
  // His start of the frame is set apart from his present place. A step to x 1 comes within 0.2 of
  // 1.2 but stays a full unit from 2, so number 6 is stopped only if the start counts.
  match.prevPlayerX[-4] = 1.2;
  MoveFootballers();
  EXPECT_EQ(match.playerX[6], 0);
}

// Team 1 has the ball and is handled before the referee: it sees him where
// he stood at the start of the frame; team 2 after him: where he now is.
TEST_F(Movement, RefereeIsAvoidedWhereTheSideOrderPutsHim) {
  for (int p : {5, -5}) {
    SetUp();
    match.possessionSide = 1;
    // The referee's two places give different answers for a step to (11.2, 0.3): it is about 1.24
    // from his old place at 10, which is allowed, but about 0.36 from his new one at 11, which is
    // not.
    match.prevPlayerX[0] = 10;
    match.prevPlayerY[0] = 0;
    match.playerX[0] = 11;
    match.playerY[0] = 0;
    Put(p, 12, 0.3);
    match.targetX[p] = 11.2;
    MoveFootballers();
    EXPECT_EQ(match.playerX[p], p > 0 ? 11.2 : 12) << p;
  }
}

TEST_F(Movement, DivingGoalkeeperLandsOnTheBall) {
  match.ballX = -40.5;
  match.ballY = 1.3;
  Put(1, -43, 0);
  match.targetX[1] = -42;
  // The goalkeeper's own number marks a catch, so 1 makes team 1's goalkeeper land on the ball,
  // 2.5 units away in x and beyond any normal step. The same 1 on team 2's goalkeeper is no catch.
  match.fallen[1] = 1;
  Put(-1, 43, 0);
  match.targetX[-1] = 42;
  match.fallen[-1] = 1;  // fouled, not a catch: he just steps
  MoveFootballers();
  EXPECT_EQ(match.playerX[1], -40.5);
  EXPECT_EQ(match.playerY[1], 1.3);
  EXPECT_EQ(match.playerX[-1], 42);

  match.ballX = 40.2;
  match.fallen[1] = 0;
  match.fallen[-1] = -1;
  Put(-1, 43, 0);
  match.targetX[-1] = 42;
  MoveFootballers();
  EXPECT_EQ(match.playerX[-1], 40.2);
}

TEST_F(Movement, FallenFootballersLieForOneStep) {
  match.fallen[5] = 1;
  match.fallen[-1] = -1;
  match.pose[5] = 1;
  match.pose[6] = 1;
  // Clearing the mark is what limits the lying to one step: pose 4 is set once, and the next step
  // he takes gets him up.
  FallenPoses();
  EXPECT_EQ(match.pose[5], 4);
  EXPECT_EQ(match.pose[-1], 4);
  EXPECT_EQ(match.pose[6], 1);
  EXPECT_EQ(match.fallen[5], 0);
  EXPECT_EQ(match.fallen[-1], 0);
}

// A null restart means open play. In the first two rows the referee's place is the ball's with 10
// added or taken away on both axes, on the side where he already is: (5, 3) gives (-5, -7) or (15,
// 13).
struct RefereeCase {
  const char* name;
  double ballX, ballY, ballVX, ballVY;
  double refX, refY;
  int16_t MatchState::*restart;
  double targetX, targetY;
};

class Referee : public PlayTest, public ::testing::WithParamInterface<RefereeCase> {};

TEST_P(Referee, HeadsForHisPlace) {
  const RefereeCase c = GetParam();
  Ball(c.ballX, c.ballY, 0, c.ballVX, c.ballVY, 0);
  if (c.restart != nullptr) match.*c.restart = 1;
  Put(0, c.refX, c.refY);
  // A value no case expects, so a target left untouched cannot pass.
  match.targetX[0] = 99;
  MoveReferee();
  // The table gives places to two decimals, hence the tolerance: the goal kick's -13.33 is 40 /
  // -3.
  EXPECT_NEAR(match.targetX[0], c.targetX, 0.005);
  EXPECT_NEAR(match.targetY[0], c.targetY, 0.005);
  // And he takes his step towards it.
  EXPECT_EQ(match.faceX[0], Sign(c.targetX - c.refX));
  EXPECT_EQ(match.faceY[0], Sign(c.targetY - c.refY));
  EXPECT_TRUE(match.playerX[0] != c.refX || match.playerY[0] != c.refY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Referee,
    ::testing::Values(RefereeCase{"BallAlongPlusX", 5, 3, 1, 0, -20, -20, nullptr, -5, -7},
                      RefereeCase{"OtherSideOfThePath", 5, 3, 1, 0, 30, 20, nullptr, 15, 13},
                      RefereeCase{"TooNearWalksAway", 5, 3, 1, 0, 8, 3, nullptr, 9, 2},
                      RefereeCase{"Penalty", 34, 0, 0, 0, 0, -30, &MatchState::penaltySide, 34, -5},
                      RefereeCase{"Corner", 44, 22.9, 0, 0, 0, -30, &MatchState::cornerSide, 24.44, -8.81},
                      RefereeCase{"GoalKick", 40, 8, 0, 0, 0, -30, &MatchState::goalKickSide, -13.33, -8}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
