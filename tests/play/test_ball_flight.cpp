#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "play_fixture.h"

namespace {

using BallFlight = PlayTest;

struct DampCase {
  const char* name;
  double z;      // height at the start of the frame
  double speed;  // horizontal speed after the frame
};

class BallDamping : public PlayTest, public ::testing::WithParamInterface<DampCase> {};

// A kick at (6, 0) is moved in 6 sub-steps, the first of one unit, each later
// one shorter by the sub-step's damping; in the air it keeps 0.9 of its
// speed, along the grass 0.8 x 0.9.
TEST_P(BallDamping, SixSubStepsDampTheFrameExactly) {
  const DampCase c = GetParam();
  Ball(0, 0, c.z, 6, 0, 0);
  StepBall();
  const double d = c.z > 0 ? match.dampRoot09[6] : match.dampRoot09[6] * match.dampRoot08[6];
  double travelled = 0, step = 1;
  for (int i = 0; i < 6; ++i, step *= d) travelled += step;
  EXPECT_NEAR(match.ballX, travelled, 1e-12);
  EXPECT_NEAR(match.ballVX, c.speed, 1e-12);
  EXPECT_EQ(match.ballVY, 0);
  EXPECT_TRUE(match.ballInFlight);
  EXPECT_EQ(match.liveBallX, match.ballX);
}

INSTANTIATE_TEST_SUITE_P(Heights, BallDamping,
                         ::testing::Values(DampCase{"InTheAir", 10, 5.4}, DampCase{"OnTheGround", 0, 4.32}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Faster than any kick: still cut into sub-steps, at most as many as the
// damping tables hold, and still found over the goal line.
TEST_F(BallFlight, WildSpeedIsStillSubStepped) {
  Ball(0, 0, 0, 100, 0, 0);
  StepBall();
  EXPECT_EQ(match.goalSide, -1);
  EXPECT_LE(match.ballX, 47.5);
}

TEST_F(BallFlight, BounceReversesVerticalSpeedBeforeFlightDamping) {
  Ball(0, 0, 0.1, 0, 0, -3);
  StepBall();
  EXPECT_EQ(match.ballZ, 0);
  // 2.7 from the bounce, then x 0.9 and one unit of gravity.
  EXPECT_NEAR(match.ballVZ, 2.7 * 0.9 - 1, 1e-12);

  // Each later bounce is lower, and the ball comes to stay on the grass.
  std::vector<double> peaks;
  double peak = 0;
  int onGrass = 0, frames = 0;
  while (onGrass < 5 && frames < 100) {
    const double before = match.ballZ;
    StepBall();
    ASSERT_GE(match.ballZ, 0);
    if (match.ballZ > before) peak = std::max(peak, match.ballZ);
    if (match.ballZ < before && peak > 0) {
      peaks.push_back(peak);
      peak = 0;
    }
    onGrass = match.ballZ == 0 ? onGrass + 1 : 0;
    ++frames;
  }
  ASSERT_LT(frames, 100);
  ASSERT_GE(peaks.size(), 2u);
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(peaks[i], peaks[i - 1]);
}

// A carried ball has no vertical speed left after the ground rule; a ball in
// flight that lies still is pulled under the grass each frame and put back.
TEST_F(BallFlight, BallAtRestStaysOnTheGround) {
  for (bool inFlight : {false, true}) {
    Ball(3, 4, 0, 0, 0, 0, inFlight);
    for (int i = 0; i < 6; ++i) {
      StepBall();
      EXPECT_EQ(match.ballX, 3);
      EXPECT_EQ(match.ballY, 4);
      EXPECT_EQ(match.ballZ, 0);
      if (!inFlight) {
        EXPECT_EQ(match.ballVZ, 0);
      }
    }
    EXPECT_TRUE(match.clockRunning);
  }
}

TEST_F(BallFlight, CarriedBallIsNotMovedButStillSlowsDown) {
  Ball(3, 4, 0, 1, 0.5, 0, false);
  StepBall();
  EXPECT_EQ(match.ballX, 3);
  EXPECT_EQ(match.ballY, 4);
  EXPECT_NEAR(match.ballVX, 0.8, 1e-12);
  EXPECT_NEAR(match.ballVY, 0.4, 1e-12);
}

enum class Out { InPlay, Goal, GoalKick, Corner };

struct LineCase {
  const char* name;
  double x, y, z, vx, vy, vz;
  int16_t possession;
  Out out;
  int16_t side;  // the side that conceded (goal) or was awarded the restart
  double spotX, spotY;
};

class GoalLine : public PlayTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(GoalLine, JudgedWhereTheBallMeetsTheLine) {
  const LineCase c = GetParam();
  match.possessionSide = c.possession;
  Ball(c.x, c.y, c.z, c.vx, c.vy, c.vz);
  StepBall();
  switch (c.out) {
    case Out::InPlay:
      EXPECT_EQ(match.goalSide, 0);
      EXPECT_EQ(match.goalKickSide, 0);
      EXPECT_EQ(match.cornerSide, 0);
      EXPECT_TRUE(match.ballInFlight);
      EXPECT_EQ(match.liveBallX, match.ballX);
      EXPECT_EQ(std::fabs(match.ballX), kGoalLineX);
      break;
    case Out::Goal:
      EXPECT_EQ(match.goalSide, c.side);
      EXPECT_EQ(match.possessionSide, -c.side);
      EXPECT_EQ(match.goalKickSide, 0);
      EXPECT_EQ(match.cornerSide, 0);
      EXPECT_FALSE(match.ballInFlight);
      EXPECT_EQ(match.ballVX, 0);
      EXPECT_EQ(match.ballVY, 0);
      EXPECT_FALSE(match.crowdSoundOn);
      EXPECT_EQ(pc::SpeakerHz(), 3000);
      break;
    case Out::GoalKick:
    case Out::Corner:
      EXPECT_EQ(match.goalSide, 0);
      EXPECT_EQ(c.out == Out::GoalKick ? match.goalKickSide : match.cornerSide, c.side);
      EXPECT_EQ(c.out == Out::GoalKick ? match.cornerSide : match.goalKickSide, 0);
      EXPECT_EQ(match.liveBallX, c.spotX);
      EXPECT_EQ(match.liveBallY, c.spotY);
      EXPECT_EQ(match.liveBallZ, 0);
      EXPECT_FALSE(match.ballInFlight);
      EXPECT_EQ(match.ballVX, 0);
      EXPECT_EQ(match.ballVY, 0);
      EXPECT_FALSE(match.clockRunning);
      EXPECT_TRUE(match.restartFreeze);
      EXPECT_EQ(match.passDelay, 2);
      // No whistle for a ball out of play.
      EXPECT_TRUE(match.crowdSoundOn);
      EXPECT_EQ(pc::SpeakerHz(), 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalLine,
    ::testing::Values(LineCase{"ExactlyOnTheLineIsInPlay", 44, 0, 0, 1, 0, 0, 1, Out::InPlay, 0, 0, 0},
                      LineCase{"PostExactlyIsAGoal", 44.5, 6, 0.5, 1, 0, 0, 1, Out::Goal, -1, 0, 0},
                      LineCase{"BarExactlyIsAGoal", 44.5, 0, 2, 1, 0, 0, 1, Out::Goal, -1, 0, 0},
                      LineCase{"PostAtTheOtherEnd", -44.5, -6, 0.5, -1, 0, 0, 1, Out::Goal, 1, 0, 0},
                      // Half a unit out at speed 2: height and side are taken a quarter
                      // frame on, not at the end of the sub-step or of the frame.
                      LineCase{"QuarterFrameInsidePost", 44.5, 5.7, 0, 2, 0.8, 0, 1, Out::Goal, -1, 0, 0},
                      LineCase{"QuarterFrameWideOfPost", 44.5, 5.85, 0, 2, 0.8, 0, 1, Out::GoalKick, -1, 40, 8},
                      LineCase{"QuarterFrameUnderBar", 44.5, 0, 1.5, 2, 0, 1.6, 1, Out::Goal, -1, 0, 0},
                      LineCase{"QuarterFrameOverBar", 44.5, 0, 1.5, 2, 0, 2.1, 1, Out::GoalKick, -1, 40, -8},
                      LineCase{"OverTheBarByTheAttackers", 44.5, 0, 3, 1, 0, 0, 1, Out::GoalKick, -1, 40, -8},
                      LineCase{"OverTheBarByTheDefenders", 44.5, 0, 3, 1, 0, 0, -1, Out::Corner, 1, 44, -22.9},
                      LineCase{"WideOverOwnLine", -44.5, 10, 0, -1, 0, 0, 1, Out::Corner, -1, -44, 22.9}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A host that keeps the trace lines and the speaker changes.
class ListeningHost : public pc::Host {
 public:
  pc::Clock Now() override { return 0; }
  void Sleep(pc::Clock) override {}
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override { lines.emplace_back(line); }
  void SpeakerChanged(pc::Clock, uint16_t hz) override { tones.push_back(hz); }
  std::vector<std::string> lines;
  std::vector<uint16_t> tones;
};

TEST_F(BallFlight, GoalWhistleIsTracedOutIsNot) {
  ListeningHost host;
  pc::AttachHost(&host);
  Ball(44.5, 10, 0, 1, 0, 0);  // wide: a goal kick
  StepBall();
  EXPECT_TRUE(host.lines.empty());
  EXPECT_TRUE(host.tones.empty());
  SetUp();
  Ball(44.5, 0, 0, 1, 0, 0);
  StepBall();
  pc::AttachHost(nullptr);
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0].rfind("{\"ev\":\"whistle\"", 0), 0u) << host.lines[0];
  EXPECT_EQ(host.tones, std::vector<uint16_t>{3000});
}

TEST_F(BallFlight, GoalLineAndTouchLineInOneSubStepGiveBothAwards) {
  Ball(44.5, 22.5, 0, 1, 1, 0);
  StepBall();
  EXPECT_EQ(match.goalKickSide, -1);
  EXPECT_EQ(match.throwInSide, -1);
  // The throw-in's spot replaces the goal kick's, at the x where the ball was.
  EXPECT_EQ(match.liveBallX, 44.5);
  EXPECT_EQ(match.liveBallY, 23.5);
  EXPECT_EQ(match.liveBallZ, 1.59);
}

TEST_F(BallFlight, TouchLineGivesThrowInToTheOtherSide) {
  match.possessionSide = -1;
  Ball(10, -22.6, 0, 0, -1, 0);
  StepBall();
  EXPECT_EQ(match.throwInSide, 1);
  EXPECT_EQ(match.liveBallX, 10);
  EXPECT_EQ(match.liveBallY, -23.5);
  EXPECT_EQ(match.liveBallZ, 1.59);
  EXPECT_FALSE(match.clockRunning);
}

TEST_F(BallFlight, NothingMovesWhileARestartOrGoalWaits) {
  for (int16_t MatchState::*pending : {&MatchState::throwInSide, &MatchState::cornerSide, &MatchState::goalKickSide,
                                       &MatchState::freeKickSide, &MatchState::penaltySide, &MatchState::goalSide}) {
    SetUp();
    match.*pending = 1;
    Ball(10, 5, 1, 2, 1, 0.5);
    match.liveBallX = 40;
    match.clockRunning = true;
    StepBall();
    EXPECT_EQ(match.ballX, 10);
    EXPECT_EQ(match.ballZ, 1);
    EXPECT_EQ(match.ballVX, 2);
    EXPECT_EQ(match.ballVZ, 0.5);
    EXPECT_EQ(match.liveBallX, 40);
    EXPECT_TRUE(match.clockRunning);
  }
}

TEST_F(BallFlight, FreeKickLeavesTheClockRunning) {
  // A foul's restart is created outside the ball phase; the ball phase does
  // not run while it waits, so the clock flags stay as in open play.
  Ball(0, 0, 0, 1, 0, 0);
  StepBall();
  match.freeKickSide = 1;
  StepBall();
  EXPECT_TRUE(match.clockRunning);
  EXPECT_FALSE(match.restartFreeze);
  EXPECT_EQ(match.passDelay, -1);
}

struct BodyCase {
  const char* name;
  int p;
  double dx;  // the footballer's offset from the ball along x
  double z;
  bool stops;
  double vz = 0;
};

class BodyContact : public PlayTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyContact, GoalkeeperReachesFurtherThanOutfieldFootballers) {
  const BodyCase c = GetParam();
  Put(c.p, c.dx, 0);
  match.moveX[Sign(c.p)] = 0.7;
  Ball(0, 0, c.z, 0.5, 0, c.vz);
  StepBall();
  if (c.stops) {
    EXPECT_EQ(match.ballX, 0);
    EXPECT_EQ(match.ballZ, std::min(c.z, 1.55));
    EXPECT_EQ(match.moveX[Sign(c.p)], 0);
    // The stop keeps the ball's speed (only the frame's damping applies): it
    // goes on once nobody touches it.
    EXPECT_NEAR(match.ballVX, c.z > 0 ? 0.5 * 0.9 : 0.5 * 0.8 * 0.9, 1e-12);
  } else {
    EXPECT_EQ(match.ballX, 0.5);
    EXPECT_EQ(match.moveX[Sign(c.p)], 0.7);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyContact,
                         ::testing::Values(BodyCase{"KeeperAt1_9", 1, 1.9, 0, true},
                                           BodyCase{"OutfieldAt1_9", 2, 1.9, 0, false},
                                           BodyCase{"OutfieldAt1_05", -7, -1.05, 0, true},
                                           BodyCase{"OutfieldAt1_1", 7, 1.1, 0, false},
                                           BodyCase{"KeeperOutsideTheBox", -1, 2.0, 0, false},
                                           BodyCase{"KeeperHighBallHeldAt1_55", 1, 0.5, 1.79, true},
                                           BodyCase{"KeeperBallTooHigh", 1, 0.5, 1.8, false},
                                           // Judged by the height at the start of the sub-step.
                                           BodyCase{"KeeperRisingBall", 1, 0.5, 1.7, true, 1},
                                           BodyCase{"RefereeNeverTouches", 0, 0.2, 0, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(BallFlight, KickerIsNotStoppedByHisOwnBodyButATeamMateStopsIt) {
  Put(5, 0, 0);
  match.kickedBy = 5;
  Ball(0, 0, 0, 1, 0, 0);
  StepBall();
  EXPECT_EQ(match.ballX, 1);

  Put(6, 1.5, 0);
  StepBall();
  EXPECT_EQ(match.ballX, 1);
}

}  // namespace
