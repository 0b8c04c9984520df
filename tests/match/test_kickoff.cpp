/*
 * Checks how PlaceForKickoff sets up the match record. The places where figures stand are fixed by
 * KickoffX and KickoffY, while their homes, kept as targets, are drawn at random around
 * FormationTable places. The tests therefore restart the random course with ResetRandom wherever
 * exact numbers matter. The argument, -1 or +1, names the side whose centre forward steps back. No
 * machine or host is needed, only the global match and the random numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/match/formation_table.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"

using namespace game;

namespace {

class KickoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    match = MatchState{};
    ResetRandom(0);
  }
};

// Different seeds give the same homes, so the keepers' places have no spread. The two differ, -42
// against 44, because team 1 uses row +1 of the table and team 2 row -1 mirrored.
TEST_F(KickoffTest, GoalkeepersHomesAreExact) {
  for (uint32_t seed : {0u, 1u, 99u, 123456u}) {
    ResetRandom(seed);
    PlaceForKickoff(-1);
    EXPECT_EQ(match.targetX[1], -42);
    EXPECT_EQ(match.targetY[1], 0);
    EXPECT_EQ(match.targetX[-1], 44);
    EXPECT_EQ(match.targetY[-1], 0);
  }
}

// With stepBack -1, team 2's centre forward waits at x = 10 and team 1's stands at -1 by the ball;
// +1 swaps the roles, giving -10 and 1.
struct StepBackCase {
  int16_t stepBack;
  double team1CentreX, team2CentreX;
};

class StepBackTest : public KickoffTest, public ::testing::WithParamInterface<StepBackCase> {};

TEST_P(StepBackTest, CentreForwardOfTheOtherSideStepsBack) {
  const StepBackCase c = GetParam();
  PlaceForKickoff(c.stepBack);
  EXPECT_EQ(match.playerX[11], c.team1CentreX);
  EXPECT_EQ(match.playerX[-11], c.team2CentreX);
  EXPECT_EQ(match.playerY[11], 0);
  EXPECT_EQ(match.playerY[-11], 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(match.playerX[i], KickoffX[i]) << i;
    EXPECT_EQ(match.playerY[i], KickoffY[i]) << i;
    // Team 2 mirrors both coordinates, so its number -i stands point-opposite to number i.
    EXPECT_EQ(match.playerX[-i], -KickoffX[i]) << -i;
    EXPECT_EQ(match.playerY[-i], -KickoffY[i]) << -i;
  }
  EXPECT_EQ(match.playerX[0], 0);
  EXPECT_EQ(match.playerY[0], -10);
  // The previous positions are compared whole, referee included: after placing, nobody may seem to
  // have moved from where he stood before.
  EXPECT_EQ(match.prevPlayerX, match.playerX);
  EXPECT_EQ(match.prevPlayerY, match.playerY);
}

INSTANTIATE_TEST_SUITE_P(BothHalves, StepBackTest,
                         ::testing::Values(StepBackCase{-1, -1, 10}, StepBackCase{+1, -10, 1}));

TEST_F(KickoffTest, HomesLieWithinTheirRangesAndReachBothEnds) {
  // Team 1 from the attacking row, team 2 from the defending row mirrored.
  PerFigure<double> lowX, highX, lowY, highY;
  // The limits start far outside the pitch, so the first home drawn replaces them.
  lowX.Fill(1e9);
  lowY.Fill(1e9);
  highX.Fill(-1e9);
  highY.Fill(-1e9);
  // The random course runs on from one placing to the next; restarting it inside the loop would
  // give the same homes 3000 times.
  for (int run = 0; run < 3000; ++run) {
    PlaceForKickoff(-1);
    for (int p = -11; p <= 11; ++p) {
      if (p == 0) continue;
      lowX[p] = std::min(lowX[p], match.targetX[p]);
      highX[p] = std::max(highX[p], match.targetX[p]);
      lowY[p] = std::min(lowY[p], match.targetY[p]);
      highY[p] = std::max(highY[p], match.targetY[p]);
    }
  }
  for (int i = 1; i <= 11; ++i) {
    const FormationPlace a = FormationTable[+1][i];
    EXPECT_EQ(lowX[i], a.x - a.rangeX) << i;
    EXPECT_EQ(highX[i], a.x + a.rangeX) << i;
    EXPECT_EQ(lowY[i], a.y - a.rangeY) << i;
    EXPECT_EQ(highY[i], a.y + a.rangeY) << i;
    const FormationPlace d = FormationTable[-1][i];
    // Mirroring negates only the centre. The range reaches equally far both ways, so it is still
    // subtracted for the low end and added for the high end.
    EXPECT_EQ(lowX[-i], -d.x - d.rangeX) << -i;
    EXPECT_EQ(highX[-i], -d.x + d.rangeX) << -i;
    EXPECT_EQ(lowY[-i], -d.y - d.rangeY) << -i;
    EXPECT_EQ(highY[-i], -d.y + d.rangeY) << -i;
  }
  // Team 1's number 9, for instance, anywhere from (23, 2) to (43, 18).
  EXPECT_EQ(lowX[9], 23);
  EXPECT_EQ(highX[9], 43);
  EXPECT_EQ(lowY[9], 2);
  EXPECT_EQ(highY[9], 18);
}

TEST_F(KickoffTest, DrawsFourNumbersPerShirtInOrder) {
  ResetRandom(4242);
  PerFigure<double> expectX, expectY;
  for (int i = 1; i <= 11; ++i) {
    const FormationPlace a = FormationTable[+1][i];
    const FormationPlace d = FormationTable[-1][i];
    // Separate statements fix the order of the draws: team 1's x and y, then team 2's x and y, for
    // each shirt. Team 2's centre is mirrored but its drawn offset is added unchanged.
    expectX[i] = a.x + Jitter(a.rangeX);
    expectY[i] = a.y + Jitter(a.rangeY);
    expectX[-i] = -d.x + Jitter(d.rangeX);
    expectY[-i] = -d.y + Jitter(d.rangeY);
  }
  // This is the number that follows the 44 draws. It comes up again after PlaceForKickoff only if
  // that has moved the course on by just as much.
  const int16_t after = Random(1000);

  match.targetX[0] = 7;  // the referee's target is left alone
  ResetRandom(4242);
  PlaceForKickoff(+1);
  for (int p = -11; p <= 11; ++p) {
    if (p == 0) continue;
    EXPECT_EQ(match.targetX[p], expectX[p]) << p;
    EXPECT_EQ(match.targetY[p], expectY[p]) << p;
  }
  EXPECT_EQ(match.targetX[0], 7);
  EXPECT_EQ(Random(1000), after);

  // The same course draws the same homes.
  const PerFigure<double> firstX = match.targetX, firstY = match.targetY;
  ResetRandom(4242);
  PlaceForKickoff(+1);
  EXPECT_EQ(match.targetX, firstX);
  EXPECT_EQ(match.targetY, firstY);
}

// The fields set first get values unlike those a kickoff leaves, so one that PlaceForKickoff
// forgot would show.
TEST_F(KickoffTest, ResetsBallPosesFacingsAndControls) {
  for (int s = -1; s <= 1; ++s) {
    match.kickHold[s] = 5;
    match.kickHoldCount[s] = 6;
    match.liftHold[s] = 7;
    match.liftHoldCount[s] = 8;
    match.moveX[s] = 0.5;
    match.moveY[s] = -0.5;
    match.lastMoveY[s] = 1;
  }
  match.ballX = 30;
  match.ballZ = 2;
  match.prevBallY = 4;
  match.liveBallX = 12;
  match.ballInFlight = true;
  match.kickedBy = 4;
  match.possessionSide = -1;
  match.controlled[+1] = 3;
  match.controlled[-1] = -5;
  match.pose.Fill(4);

  PlaceForKickoff(-1);

  for (int s = -1; s <= 1; ++s) {
    EXPECT_EQ(match.kickHold[s], 0);
    EXPECT_EQ(match.kickHoldCount[s], 0);
    EXPECT_EQ(match.liftHold[s], 0);
    EXPECT_EQ(match.liftHoldCount[s], 0);
    EXPECT_EQ(match.moveX[s], 0);
    EXPECT_EQ(match.moveY[s], 0);
    // Each side starts with its last move towards the opponents' goal, +1 for team 1 and -1 for
    // team 2; slot 0 gets 0.
    EXPECT_EQ(match.lastMoveX[s], s);
    EXPECT_EQ(match.lastMoveY[s], 0);
  }
  EXPECT_EQ(match.controlled[+1], 11);
  EXPECT_EQ(match.controlled[-1], -11);
  // Team 2's centre forward stepped back, so the ball belongs to team 1.
  EXPECT_EQ(match.possessionSide, 1);
  EXPECT_FALSE(match.ballInFlight);
  EXPECT_EQ(match.kickedBy, 0);
  for (double v : {match.ballX, match.ballY, match.ballZ, match.prevBallX, match.prevBallY, match.prevBallZ,
                   match.liveBallX, match.liveBallY, match.liveBallZ, match.ballVY, match.ballVZ}) {
    EXPECT_EQ(v, 0);
  }
  // This is the one ball value checked here that is not zero after a kickoff.
  EXPECT_EQ(match.ballVX, -1);
  for (int i = 1; i <= 11; ++i) {
    // Poses alternate by shirt number, the same in both teams: number 5 gets 1, number 6 gets 0.
    EXPECT_EQ(match.pose[i], i & 1) << i;
    EXPECT_EQ(match.pose[-i], i & 1) << -i;
    EXPECT_EQ(match.faceX[i], 1);
    EXPECT_EQ(match.faceX[-i], -1);
    EXPECT_EQ(match.faceY[i], 0);
    EXPECT_EQ(match.faceY[-i], 0);
  }
  // The referee keeps his pose and faces along the pitch.
  EXPECT_EQ(match.pose[0], 4);
  EXPECT_EQ(match.faceX[0], 1);
  EXPECT_EQ(match.faceY[0], 0);
}

}  // namespace
