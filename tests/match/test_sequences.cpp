#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/match/frame_step.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"
#include "game/match/timer_tick.h"
#include "game/match/walks.h"
#include "match_fixture.h"
#include "machine/pc/machine.h"

using namespace game;

namespace {

using SequenceTest = GraphicsMatchTest;

TEST_F(SequenceTest, TheWalkOnFromTheKickoffSpotsLasts84Frames) {
  for (const int16_t viewSign : {int16_t{+1}, int16_t{-1}}) {
    host.lines.clear();
    host.frames = 0;
    match.viewSign = viewSign;
    PlaceForKickoff(viewSign > 0 ? -1 : +1);
    const PerFigure<double> spotX = match.playerX, spotY = match.playerY;
    const pc::Clock start = pc::CurrentTime();
    WalkOn();
    // Team 2's number 4 walks 55 frames across and 28 along; the last frame
    // is the one in which he is found to have arrived.
    EXPECT_EQ(host.frames, 84);
    const auto walkon = host.Lines("walkon");
    ASSERT_EQ(walkon.size(), 1u);
    const std::string half = viewSign > 0 ? "1" : "2";
    EXPECT_NE(walkon[0].find("\"half\":" + half + ",\"frames\":84"), std::string::npos) << walkon[0];
    // Each frame lasts its 4 ticks.
    EXPECT_GE(pc::CurrentTime() - start, 83 * 4 * 65536);
    for (int p = -11; p <= 11; ++p) {
      EXPECT_EQ(match.targetX[p], spotX[p]) << p;
      EXPECT_EQ(match.targetY[p], spotY[p]) << p;
      EXPECT_EQ(match.playerX[p], spotX[p]) << p;
      EXPECT_EQ(match.faceX[p], p > 0 ? 1 : (p < 0 ? -1 : 0)) << p;
      EXPECT_EQ(match.faceY[p], 0) << p;
    }
  }
}

TEST_F(SequenceTest, TheWalkOffEndsWhenTheLastFigureHasPassedTheExitLine) {
  PlaceForKickoff(-1);
  // Somebody already beyond the line walks on as well.
  match.playerY[3] = 40;
  WalkOff();
  // The figures standing furthest back (y = -20) need 55 steps to pass y = 35.
  EXPECT_EQ(host.frames, 55);
  const auto walkoff = host.Lines("walkoff");
  ASSERT_EQ(walkoff.size(), 1u);
  EXPECT_NE(walkoff[0].find("\"frames\":55"), std::string::npos) << walkoff[0];
  EXPECT_EQ(match.playerY[7], 35);
  EXPECT_EQ(match.playerY[3], 95);
  for (int p = -11; p <= 11; ++p) {
    EXPECT_GE(match.playerY[p], 35) << p;
    EXPECT_EQ(match.faceX[p], 0);
    EXPECT_EQ(match.faceY[p], 1);
  }
}

TEST_F(SequenceTest, TheGoalSequenceRoarsCountsTheGoalAndPlacesTheKickoff) {
  for (const int16_t conceded : {int16_t{+1}, int16_t{-1}}) {
    host.lines.clear();
    host.speaker.clear();
    PlaceForKickoff(-1);
    match.scoreTeam1 = 2;
    match.scoreTeam2 = 3;
    match.goalSide = conceded;
    match.ballX = -45.5 * conceded;  // in the net of the side that conceded
    match.ballZ = 1;
    match.replayCaptureOn = true;
    match.TickCount = 0;
    const pc::Clock start = pc::CurrentTime();
    GoalSequence();
    const pc::Clock end = pc::CurrentTime();

    const int16_t scorer = static_cast<int16_t>(-conceded);
    EXPECT_EQ(match.scoreTeam1, scorer > 0 ? 3 : 2);
    EXPECT_EQ(match.scoreTeam2, scorer < 0 ? 4 : 3);
    EXPECT_EQ(match.goalSide, 0);
    EXPECT_TRUE(match.replayCaptureOn);
    // The side that conceded kicks off: the scorers' centre forward waits back.
    EXPECT_EQ(match.playerX[11 * scorer], -10.0 * scorer);
    EXPECT_EQ(match.playerX[-11 * scorer], 1.0 * scorer);
    EXPECT_EQ(match.ballX, 0);
    // Back to the normal tick.
    EXPECT_EQ(pc::GetVector(pc::kVectorUserTick), &TimerTick);
    EXPECT_EQ(pc::TimerDivisor(), 65536u);

    const auto goal = host.Lines("goal");
    ASSERT_EQ(goal.size(), 1u);
    const std::string score = scorer > 0 ? "[3,3]" : "[2,4]";
    EXPECT_NE(goal[0].find("\"side\":" + std::to_string(scorer) + ",\"score\":" + score), std::string::npos) << goal[0];
    const auto replay = host.Lines("replay");
    ASSERT_EQ(replay.size(), 1u);
    // The ring holds the three frames of the ball dropping into the net.
    EXPECT_NE(replay[0].find("\"frames\":3"), std::string::npos) << replay[0];

    // 13 frames of the sequence and 3 replayed, 4 ticks each at the normal rate.
    const pc::Clock frames = 16 * 4 * 65536;
    EXPECT_GE(end - start, frames - 65536);
    EXPECT_LE(end - start, frames + 65536);
    // The roar: a tone of 150..299 Hz some 145 times a second.
    int roars = 0;
    for (const auto& [when, hz] : host.speaker) {
      EXPECT_GE(hz, 150);
      EXPECT_LE(hz, 299);
      ++roars;
    }
    EXPECT_NEAR(roars, 16 * 4 * 8, 16);
  }
}

}  // namespace
