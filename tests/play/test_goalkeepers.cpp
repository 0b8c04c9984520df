/*
 * Checks where a goalkeeper stands, when he dives onto the ball, and which footballer besides the
 * steered one is sent after it. The tests put footballers and ball into the shared match, call
 * GoalkeeperTurn or SupportRun directly, and read back targets, control and possession. Both calls
 * take a side and the footballer that side steers. Sides are 1 and -1 and shirts carry the sign of
 * their side, so a side number also indexes its goalkeeper. Put leaves a footballer's target where
 * he stands, so an unchanged target means he got no order.
 */
#include <cmath>

#include "play_fixture.h"

namespace {

using Goalkeepers = PlayTest;

struct ComeOutCase {
  const char* name;
  int16_t side;
  double fromLine;  // the ball's distance from that side's goal line
  bool comesOut;
};

class ComingOut : public PlayTest, public ::testing::WithParamInterface<ComeOutCase> {};

// A ball rolling at 2 towards the goal along the axis: five frames on it
// is 2 units from the line at 12, 6 units at 16.
TEST_P(ComingOut, WhenTheBallWillBeWithinFiveOfHisLine) {
  const ComeOutCase c = GetParam();
  const int16_t s = c.side;
  // Team 1 defends the negative end: with the goal line at 45, a distance of 12 gives side 1 x =
  // -(45 - 12) = -33. Side -1 mirrors both position and speed.
  const double x = -s * (kGoalLineX - c.fromLine);
  Ball(x, 1, 0, -2.0 * s, 0, 0);
  GoalkeeperTurn(s, match.controlled[s]);
  if (c.comesOut) {
    EXPECT_EQ(match.targetX[s], x);
    EXPECT_EQ(match.targetY[s], 1);
  } else {
    EXPECT_EQ(match.targetX[s], -43 * s);
    // Even when he stays back he shifts towards the ball's y: at 16 units that is 2 / 16.1, about
    // 0.12. The added 0.1 keeps the divisor above zero for a ball on the line.
    EXPECT_DOUBLE_EQ(match.targetY[s], 2 * 1 / (c.fromLine + 0.1));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComingOut,
                         ::testing::Values(ComeOutCase{"Team1At12", 1, 12, true},
                                           ComeOutCase{"Team1At16", 1, 16, false},
                                           ComeOutCase{"Team2At12", -1, 12, true},
                                           ComeOutCase{"Team2At16", -1, 16, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(Goalkeepers, StaysOnHisLineDuringAStoppageOrWhenTheBallIsWide) {
  // The same ball draws him out in Team1At12, so here only the pending corner holds him back.
  Ball(-33, 1, 0, -2, 0, 0);
  match.cornerSide = -1;
  GoalkeeperTurn(1, 11);
  EXPECT_EQ(match.targetX[1], -43);

  match.cornerSide = 0;
  Ball(-33, 10, 0, -2, 0, 0);  // five frames on: y 10, not inside 10
  GoalkeeperTurn(1, 11);
  EXPECT_EQ(match.targetX[1], -43);
}

struct AcrossCase {
  const char* name;
  int16_t side;
  double liveX, liveY, targetY;
};

class AcrossTheGoal : public PlayTest, public ::testing::WithParamInterface<AcrossCase> {};

// The divisor is the live ball's distance from the nearer goal line, so
// both goalkeepers shift alike.
TEST_P(AcrossTheGoal, ByTheBallsDistanceFromTheNearerGoalLine) {
  const AcrossCase c = GetParam();
  Ball(c.liveX, c.liveY, 0);
  GoalkeeperTurn(c.side, match.controlled[c.side]);
  EXPECT_EQ(match.targetX[c.side], -43 * c.side);
  EXPECT_NEAR(match.targetY[c.side], c.targetY, 0.005);
}

// For y 10 the shift is 20 / 45.1 = 0.44 from the centre and 20 / 5.1 = 3.92 at x 40. At x 44 it
// would be 20 / 1.1, about 18, so the limit of 6 applies.
INSTANTIATE_TEST_SUITE_P(Cases, AcrossTheGoal,
                         ::testing::Values(AcrossCase{"Team1Centre", 1, 0, 10, 0.44},
                                           AcrossCase{"Team2Centre", -1, 0, 10, 0.44},
                                           AcrossCase{"Team1FarEnd", 1, 40, 10, 3.92},
                                           AcrossCase{"Team2NearEnd", -1, 40, 10, 3.92},
                                           AcrossCase{"LimitedToThePost", -1, 44, 10, 6},
                                           AcrossCase{"LimitedToTheOtherPost", 1, -44, -10, -6}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(Goalkeepers, UnderAHighBallHeKeepsHalfAUnitInFrontOfHisLine) {
  // Five frames on this ball would be at x -46, past the line, yet he does not come out to it: he
  // drops back to 45 - 0.5 and takes over the ball's y.
  Ball(-41, 2, 2.5, -1, 0, 0);
  GoalkeeperTurn(1, 11);
  EXPECT_EQ(match.targetX[1], -44.5);
  EXPECT_EQ(match.targetY[1], 2);

  Ball(41, -3, 1.7, 1, 0, 0);
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.targetX[-1], 44.5);
  EXPECT_EQ(match.targetY[-1], -3);
}

TEST_F(Goalkeepers, SteeredGoalkeeperIsNotPositioned) {
  Put(1, -30, 5);
  // The ball lies 10 units from him, out of diving reach, so nothing but positioning could change
  // his target here.
  Ball(-30, 15, 0, 0, 0, 0);
  GoalkeeperTurn(1, 1);
  EXPECT_EQ(match.targetX[1], -30);
  EXPECT_EQ(match.targetY[1], 5);
}

class Catching : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Put(-1, 40, 0);
    // The ball in flight 2.4 from him: squared distance 5.76.
    Ball(42.4, 0, 1.5, 1, 0, 0);
  }
};

TEST_F(Catching, WithinReachHeDivesOntoTheBallAndIsSteered) {
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.newPossessionSide, -1);
  // A catch marks the goalkeeper with his own signed number; MoveFootballers later reads that mark
  // to land him on the ball. The new possession is only noted in newPossessionSide, and the ball
  // still counts as in flight after this call.
  EXPECT_EQ(match.fallen[-1], -1);
  EXPECT_EQ(match.ballZ, 0);
  EXPECT_EQ(match.controlled[-1], -1);
  EXPECT_TRUE(match.ballInFlight);
}

TEST_F(Catching, SteeredGoalkeeperCatchesToo) {
  // Being steered switches off his positioning, not his dive.
  match.controlled[-1] = -1;
  GoalkeeperTurn(-1, -1);
  EXPECT_EQ(match.fallen[-1], -1);
}

TEST_F(Catching, NotOutOfReachNorTooHigh) {
  Ball(42.5, 0, 1.5, 1, 0, 0);  // squared distance 6.25
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.fallen[-1], 0);
  // Back at the distance that is caught at height 1.5, so the extra 0.1 of height alone must stop
  // him.
  Ball(42.4, 0, 1.6, 1, 0, 0);
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.fallen[-1], 0);
  EXPECT_EQ(match.controlled[-1], -11);
}

TEST_F(Catching, NotDuringAStoppageNorHisOwnKick) {
  // Walks through the restart fields by member pointer. SetUp runs again on each pass, so just one
  // of them is pending at a time.
  for (int16_t MatchState::*pending : {&MatchState::throwInSide, &MatchState::cornerSide, &MatchState::goalKickSide,
                                       &MatchState::freeKickSide, &MatchState::penaltySide, &MatchState::goalSide}) {
    SetUp();
    match.*pending = -1;
    GoalkeeperTurn(-1, -11);
    EXPECT_EQ(match.fallen[-1], 0);
  }
  SetUp();
  // kickedBy holds a signed shirt number, so -1 is the goalkeeper himself.
  match.kickedBy = -1;
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.fallen[-1], 0);
}

TEST_F(Catching, NotABallHisOwnSideCarriesButOneTheOtherSideCarries) {
  // With the ball no longer in flight, the side in possession decides: he leaves his own side's
  // ball alone and takes the other's.
  match.ballInFlight = false;
  match.possessionSide = -1;
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.fallen[-1], 0);

  match.possessionSide = 1;
  GoalkeeperTurn(-1, -11);
  EXPECT_EQ(match.fallen[-1], -1);
  EXPECT_EQ(match.newPossessionSide, -1);
}

class SupportRuns : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    Ball(0, 0, 0, 2, 1, 0);  // heading for (2, 1)
    match.possessionSide = 1;
  }
};

TEST_F(SupportRuns, NearestToWhereTheBallIsHeadingRunsForIt) {
  Put(-7, 6, 1);   // 16 from (2, 1)
  Put(-5, 2, 5);   // 16 too: the lower shirt wins
  Put(-8, 12, 1);  // 100
  SupportRun(-1, -11);
  EXPECT_EQ(match.targetX[-5], 2);
  EXPECT_EQ(match.targetY[-5], 1);
  EXPECT_EQ(match.targetX[-7], 6);
  EXPECT_EQ(match.controlled[-1], -11);
}

TEST_F(SupportRuns, NeverTheGoalkeeperNorTheSteeredFootballer) {
  // Goalkeeper and steered footballer are both nearer to (2, 1) than number 6, who is 3 units
  // away, so he is chosen only if they are passed over.
  Put(-1, 2, 1);
  Put(-11, 2, 1.5);
  Put(-6, 2, 4);
  SupportRun(-1, -11);
  EXPECT_EQ(match.targetX[-6], 2);
  EXPECT_EQ(match.targetY[-6], 1);
  EXPECT_EQ(match.targetX[-1], 2);
  EXPECT_EQ(match.targetY[-1], 1);
  EXPECT_EQ(match.targetY[-11], 1.5);
}

TEST_F(SupportRuns, ReachingTheBallHandsHimControl) {
  Put(-6, 0.5, 0.5);
  SupportRun(-1, -11);
  EXPECT_EQ(match.controlled[-1], -6);
  EXPECT_EQ(match.newPossessionSide, -1);
}

TEST_F(SupportRuns, TargetStaysOnThePitch) {
  // One frame on the ball would be at (47, -24), beyond both lines, so each axis of the target is
  // cut back separately.
  Ball(44, -22, 0, 3, -2, 0);
  SupportRun(1, 11);
  int16_t runner = 0;
  // The runner depends on where the fixture placed the team, so he is found by his target. Shirts
  // 1 and 11 are left out: the goalkeeper and the steered footballer never run.
  for (int n = 2; n <= 10; ++n)
    if (match.targetX[n] == kGoalLineX) runner = static_cast<int16_t>(n);
  ASSERT_NE(runner, 0);
  EXPECT_EQ(match.targetY[runner], -kTouchLineY);
}

TEST_F(SupportRuns, NobodyRunsForTheSidesOwnCarriedBallNorTheOtherSidesRestart) {
  Put(-6, 3, 3);
  Put(6, 3, 3);
  match.ballInFlight = false;
  SupportRun(1, 11);  // team 1 has the ball at its feet
  EXPECT_EQ(match.targetX[6], 3);

  SupportRun(-1, -11);  // team 2 does not have it: it runs
  EXPECT_EQ(match.targetX[-6], 2);

  // Put also resets the target changed by the run above, so a 3 afterwards proves that he was not
  // sent again.
  Put(-6, 3, 3);
  match.throwInSide = 1;
  match.ballInFlight = true;
  SupportRun(-1, -11);
  EXPECT_EQ(match.targetX[-6], 3);
}

}  // namespace
