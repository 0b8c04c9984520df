/*
 * Checks what one frame of match drawing puts into the sprite queue and what it changes in the
 * match record. Each test sets figures, ball and view in the global match, runs a frame function,
 * then reads spriteQueue by position or match by figure number. Figure numbers are signed: 1 to 11
 * for team 1, -1 to -11 for team 2, 0 for the referee. Queue positions count from 1, so a test
 * that runs several frames and reads entries empties the queue before each.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "game/match/frame_step.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"
#include "match_fixture.h"

using namespace game;

namespace {

// The base SetUp has to run first because it replaces the whole match record; a kickoff placed
// before it would be lost. The sprite queue is a global outside that record, so it is emptied
// separately on the way in and out.
class FrameQueueTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    videoCard.profile = ProfileOf(AdapterVga);
    spriteQueue.count = 0;
    PlaceForKickoff(-1);
  }
  void TearDown() override {
    spriteQueue.count = 0;
    MatchTest::TearDown();
  }
  static const SpriteEntry& Entry(int i) { return spriteQueue.entries[static_cast<std::size_t>(i)]; }
  // The ball's entry: the only one with picture rows 1..6.
  static const SpriteEntry* Ball() {
    // Entries run from 1 to count inclusive; slot 0 is not looked at.
    for (int i = 1; i <= spriteQueue.count; ++i) {
      if (Entry(i).firstRow == 1 && Entry(i).lastRow == 6) return &Entry(i);
    }
    // Null means that no ball was queued, so callers must check the result before using it.
    return nullptr;
  }
};

// The side doubles as the keeper's figure number: +1 or -1.
struct KeeperCase {
  int16_t side;
  double x, y;
  bool watches;  // within squared distance 200 of the centre of his goal line
};

class KeeperFacingTest : public FrameQueueTest, public ::testing::WithParamInterface<KeeperCase> {};

// The ball lies 5 units up the pitch and 3 units lower in y, so a keeper who turns must face
// (side, -1). For the row at (-43, 0) the ball is at (-38, -3) and the facing becomes (1, -1).
TEST_P(KeeperFacingTest, TurnsToTheBallOnlyNearHisGoal) {
  const KeeperCase c = GetParam();
  const int16_t k = c.side;
  match.playerX[k] = c.x;
  match.playerY[k] = c.y;
  // The starting facing (0, 1) differs from the expected one in both components, so a keeper who
  // did not turn can't pass for one who did.
  match.faceX[k] = 0;
  match.faceY[k] = 1;
  // The ball up the pitch from him and on the far side.
  match.ballX = c.x + 5.0 * c.side;
  match.ballY = c.y - 3;
  QueuePlayFrame();
  if (c.watches) {
    EXPECT_EQ(match.faceX[k], c.side);
    EXPECT_EQ(match.faceY[k], -1);
  } else {
    EXPECT_EQ(match.faceX[k], 0);
    EXPECT_EQ(match.faceY[k], 1);
  }
}

// The rows fit goal lines at x = -45 and x = 45. From -31 the squared distance is 14 * 14 = 196,
// inside; from -30 it is 225, outside. (-35, 10) gives exactly 200 and does not count, while y =
// 9.9 gives 198.01 and does.
INSTANTIATE_TEST_SUITE_P(Radius, KeeperFacingTest,
                         ::testing::Values(KeeperCase{+1, -43, 0, true}, KeeperCase{+1, -31, 0, true},
                                           KeeperCase{+1, -30, 0, false}, KeeperCase{+1, -35, 10, false},
                                           KeeperCase{+1, -35, 9.9, true}, KeeperCase{-1, 43, 0, true},
                                           KeeperCase{-1, 31, 0, true}, KeeperCase{-1, 30, 0, false},
                                           KeeperCase{-1, 35, -10, false}, KeeperCase{-1, 44, 5, true}));

// The ball is 50 units away, far beyond the keepers' radius, and level in y, so the facing is (-1,
// 0). The kickoff had left him facing +x.
TEST_F(FrameQueueTest, TheRefereeAlwaysWatchesTheBall) {
  match.playerX[0] = 20;
  match.playerY[0] = 15;
  match.ballX = -30;
  match.ballY = 15;
  QueuePlayFrame();
  EXPECT_EQ(match.faceX[0], -1);
  EXPECT_EQ(match.faceY[0], 0);
}

TEST_F(FrameQueueTest, QueuesEverybodyInReplayOrderMirroredInTheSecondHalf) {
  for (const int16_t viewSign : {int16_t{+1}, int16_t{-1}}) {
    spriteQueue.count = 0;
    match.viewSign = viewSign;
    // Neither number is the kickoff's choice of 11 and -11, so the markers have to follow these
    // fields.
    match.controlled[+1] = 7;
    match.controlled[-1] = -3;
    match.ballX = 12;
    match.ballY = -4;
    match.ballZ = 1.2;
    QueuePlayFrame();
    // 23 figures, the ball, its shadow and two markers make 27. The check stops the test here
    // because the entries read below would otherwise be stale.
    ASSERT_EQ(spriteQueue.count, 27);
    // Team 1's keeper, its players 2..11, team 2's keeper, its players
    // -11..-2, the referee; then the ball, its shadow and the two markers.
    int16_t order[23];
    int n = 0;
    order[n++] = 1;
    for (int16_t p = 2; p <= 11; ++p) order[n++] = p;
    order[n++] = -1;
    for (int16_t p = -11; p <= -2; ++p) order[n++] = p;
    order[n++] = 0;
    for (int i = 0; i < 23; ++i) {
      const int16_t p = order[i];
      // The referee is 3, keepers are 2 and the others 1, with team 2 negative: figure -7 gives -1
      // and figure -1 gives -2.
      const auto kind = static_cast<int16_t>(p == 0 ? 3 : (std::abs(p) == 1 ? 2 : 1) * (p > 0 ? 1 : -1));
      const SpriteEntry& e = Entry(i + 1);
      const ScreenPoint at = PitchToScreen(viewSign * match.playerX[p], match.playerY[p]);
      EXPECT_EQ(e.colourRow, kind) << "figure " << p;
      EXPECT_EQ(e.column, at.column) << "figure " << p << " view " << viewSign;
      EXPECT_EQ(e.groundRow, at.groundRow) << "figure " << p;
    }
    // Only x changes sign with the view; y stays as it is.
    const ScreenPoint ball = PitchToScreen(viewSign * 12.0, -4);
    EXPECT_EQ(Entry(24).column, ball.column);
    // A height of 1.2 becomes 12 rows, negative because lift goes upwards.
    EXPECT_EQ(Entry(24).lift, -12);
    EXPECT_EQ(Entry(26).column, PitchToScreen(viewSign * match.playerX[7], match.playerY[7]).column);
    EXPECT_EQ(Entry(27).column, PitchToScreen(viewSign * match.playerX[-3], match.playerY[-3]).column);
    EXPECT_EQ(Entry(26).lift, -20);
  }
}

TEST_F(FrameQueueTest, TheXFacingIsMirroredForTheDrawing) {
  // Team 1's number 5 running along +x, seen in both halves.
  match.faceX[5] = 1;
  match.faceY[5] = 0;
  // The kickoff gives odd numbers pose 1, so pose 0 is set to get the sprite numbers expected
  // below.
  match.pose[5] = 0;
  match.viewSign = 1;
  QueuePlayFrame();
  const int16_t first = Entry(5).sprite;
  spriteQueue.count = 0;
  match.viewSign = -1;
  QueuePlayFrame();
  EXPECT_EQ(first, 13);
  EXPECT_EQ(Entry(5).sprite, 14);
  // The mirroring must stay out of the record, or the facing would flip with each frame drawn in
  // the second half.
  EXPECT_EQ(match.faceX[5], 1);
}

TEST_F(FrameQueueTest, TheBallSinksIntoTheNetOverThreeFrames) {
  match.goalSide = +1;
  match.ballX = 46;
  match.ballY = 2;
  match.ballZ = 1.5;
  const int expectedLift[] = {-15, -8, 0};  // full, half (7.5 rounds away from zero), on the ground
  for (int16_t j = 0; j < 3; ++j) {
    spriteQueue.count = 0;
    QueueDropFrame(j);
    EXPECT_EQ(spriteQueue.count, 25) << "no markers in the goal sequence";
    const SpriteEntry* ball = Ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->lift, expectedLift[j]) << "frame " << j;
  }
  // The sinking is worked out from the frame number; the stored height is not used up.
  EXPECT_EQ(match.ballZ, 1.5);
}

TEST_F(FrameQueueTest, OnlyTheScorersCheerAndTheStoredPoseStays) {
  for (const int16_t goalSide : {int16_t{-1}, int16_t{+1}}) {
    spriteQueue.count = 0;
    match.goalSide = goalSide;
    match.faceX[5] = 1;
    match.faceY[5] = 0;
    match.pose[5] = 0;
    match.faceX[-5] = -1;
    match.faceY[-5] = 0;
    match.pose[-5] = 0;
    QueueDropFrame(0);
    // Team 1's number 5 is entry 5, team 2's number -5 entry 12 + 7.
    const bool team1Scored = goalSide < 0;
    // A cheering figure's sprite is 20 above his usual one: 13 becomes 33 and 14 becomes 34.
    // goalSide names the side that conceded, so -1 makes team 1 cheer.
    EXPECT_EQ(Entry(5).sprite, team1Scored ? 33 : 13) << goalSide;
    EXPECT_EQ(Entry(19).sprite, team1Scored ? 14 : 34) << goalSide;
    EXPECT_EQ(match.pose[5], 0);
    EXPECT_EQ(match.pose[-5], 0);
  }
}

struct WalkBackCase {
  int16_t goalSide;
  int16_t p;
  double x, y;
  bool walks;
};

class WalkBackTest : public FrameQueueTest, public ::testing::WithParamInterface<WalkBackCase> {};

// The spot is (-30, 0) for team 1 and (30, 0) for team 2. Number 6 at (10, 5) faces (-1, -1) and
// ends at (9, 4): a step is one whole unit on each axis, even diagonally.
TEST_P(WalkBackTest, ScorersWalkBackUnlessWithin3UnitsOfTheirSpot) {
  const WalkBackCase c = GetParam();
  match.goalSide = c.goalSide;
  match.playerX[c.p] = c.x;
  match.playerY[c.p] = c.y;
  match.faceX[c.p] = 0;
  match.faceY[c.p] = 1;
  WalkBackFrame();
  if (c.walks) {
    const double spotX = c.p > 0 ? -30 : 30;
    EXPECT_EQ(match.faceX[c.p], (spotX - c.x) > 0 ? 1 : ((spotX - c.x) < 0 ? -1 : 0));
    EXPECT_EQ(match.faceY[c.p], c.y > 0 ? -1 : (c.y < 0 ? 1 : 0));
    EXPECT_EQ(match.playerX[c.p], c.x + match.faceX[c.p]);
    EXPECT_EQ(match.playerY[c.p], c.y + match.faceY[c.p]);
  } else {
    EXPECT_EQ(match.playerX[c.p], c.x);
    EXPECT_EQ(match.playerY[c.p], c.y);
    EXPECT_EQ(match.faceX[c.p], 0);
    EXPECT_EQ(match.faceY[c.p], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Scorers, WalkBackTest,
                         ::testing::Values(WalkBackCase{-1, 6, 10, 5, true},     // team 1 scored: its player walks back
                                           WalkBackCase{-1, 4, -28, 1, false},   // within 3 units: stays as he is
                                           WalkBackCase{-1, 9, -27, 0, false},   // exactly 3 units: stays
                                           WalkBackCase{-1, 9, -26.9, 0, true},  // just beyond
                                           WalkBackCase{-1, -6, 10, 5, false},   // the side that conceded stands still
                                           WalkBackCase{+1, -6, -10, -5, true},  // team 2 scored
                                           WalkBackCase{+1, -4, 30, 3, false},   // on his spot's edge
                                           WalkBackCase{+1, 6, 10, 5, false}));

// Number 8 moves by (-1, -1) ten times, from (40, 20) to (30, 10). Number 3 starts 5 units from
// his spot and stands from the third frame on.
TEST_F(FrameQueueTest, TenFramesOfWalkingBackCoverAtMostTenUnits) {
  match.goalSide = -1;
  match.playerX[8] = 40;
  match.playerY[8] = 20;
  match.playerX[3] = -25;
  match.playerY[3] = 0;
  for (int j = 0; j < 10; ++j) {
    spriteQueue.count = 0;
    WalkBackFrame();
  }
  EXPECT_EQ(match.playerX[8], 30);
  EXPECT_EQ(match.playerY[8], 10);
  // Within 3 units after two steps: he stops there.
  EXPECT_EQ(match.playerX[3], -27);
  EXPECT_EQ(match.playerY[3], 0);
}

}  // namespace
