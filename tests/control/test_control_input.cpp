/*
 * Checks how one UpdateControls call turns keys, joysticks or the computer's play into each side's
 * run vector in the shared global match. The tests set up match, and for joysticks also post
 * events to the emulated machine, then call UpdateControls and read moveX, moveY and the last-move
 * fields back. Keys add to the vector already there, while a joystick replaces it; the result is
 * then cut to length 1 or dropped to zero. Since match outlives a single test, the fixture resets
 * it first, and loops over several cases reset it again themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/control/control_input.h"
#include "game/match/formation_table.h"
#include "game/match/match_state.h"
#include "machine/pc/machine.h"

using namespace game;

namespace {

constexpr uint8_t kKeypad4 = 75, kKeypad6 = 77, kKeypad8 = 72, kKeypad9 = 73;
constexpr uint8_t kW = 17, kE = 18, kR = 19, kS = 31, kF = 33, kX = 45, kC = 46, kV = 47;

// Team 1 is side +1 and team 2 is side -1; the per-side arrays are indexed directly with that
// signed value.
class ControlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    match = MatchState{};
    ResetRandom(0);
  }
  void TearDown() override { pc::ResetMachine(); }

  static void Move(int16_t side, double x, double y) {
    match.moveX[side] = x;
    match.moveY[side] = y;
  }

  // A stick on the game port, deflected to (x, y), -1..1 on each axis.
  static void Stick(uint8_t stick, double x, double y) {
    // One event object serves both posts, so stick and due time carry over from the connection to
    // the deflection. The connection goes first, and the wait gives the machine a turn to take
    // both in before the caller updates the controls.
    pc::InputEvent ev;
    ev.due = pc::CurrentTime();
    ev.stick = stick;
    ev.kind = pc::InputEvent::Kind::StickConnected;
    ev.down = true;
    pc::PostInput(ev);
    ev.kind = pc::InputEvent::Kind::Stick;
    ev.x = x;
    ev.y = y;
    pc::PostInput(ev);
    pc::WaitForInterrupt();
  }
};

struct LimitCase {
  double x, y;
  double expectX, expectY;
};

class LimitTest : public ControlInputTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, LongVectorsAreCutToLength1AndShortOnesToNothing) {
  const LimitCase c = GetParam();
  for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
    Move(side, c.x, c.y);
    // A last direction that matches none of the inputs, so that a kept value can be told from a
    // freshly stored one.
    match.lastMoveX[side] = 0.25;
    match.lastMoveY[side] = -0.5;
  }
  UpdateControls();
  for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
    // The expected values are rounded to three decimals, hence the wide tolerance.
    EXPECT_NEAR(match.moveX[side], c.expectX, 5e-4) << side;
    EXPECT_NEAR(match.moveY[side], c.expectY, 5e-4) << side;
    if (c.expectX == 0 && c.expectY == 0) {
      // A stop keeps the direction of the last run.
      EXPECT_EQ(match.moveX[side], 0);
      EXPECT_EQ(match.moveY[side], 0);
      EXPECT_EQ(match.lastMoveX[side], 0.25);
      EXPECT_EQ(match.lastMoveY[side], -0.5);
    } else {
      EXPECT_EQ(match.lastMoveX[side], match.moveX[side]);
      EXPECT_EQ(match.lastMoveY[side], match.moveY[side]);
    }
  }
}

// The lower limit lies between 0.29, which is dropped, and 0.3, which is kept. It applies to the
// length and not to each axis: (-0.2, 0.2) has length 0.283 and becomes zero. Above 1 the vector
// is divided by its length, so (-3, 4) / 5 gives (-0.6, 0.8).
INSTANTIATE_TEST_SUITE_P(Lengths, LimitTest,
                         ::testing::Values(LimitCase{1, 0, 1, 0}, LimitCase{0, -1, 0, -1},
                                           LimitCase{0.6, 0.8, 0.6, 0.8}, LimitCase{0.3, 0, 0.3, 0},
                                           LimitCase{0, -0.3, 0, -0.3}, LimitCase{0.29, 0, 0, 0},
                                           LimitCase{-0.2, 0.2, 0, 0}, LimitCase{2, 1, 0.894, 0.447},
                                           LimitCase{-3, 4, -0.6, 0.8}));

struct KeyCase {
  int16_t viewSign;
  uint8_t key;
  double x, y;
};

class KeypadTest : public ControlInputTest, public ::testing::WithParamInterface<KeyCase> {};

// Only x is multiplied by viewSign, y is not: keypad 6 gives x = +1 in one half and -1 in the
// other, while keypad 8 gives y = -1 in both.
TEST_P(KeypadTest, APushMovesTheSameWayOnTheScreenInBothHalves) {
  const KeyCase c = GetParam();
  match.viewSign = c.viewSign;
  match.KeyDown[c.key] = 1;
  UpdateControls();
  EXPECT_NEAR(match.moveX[+1], c.x, 1e-12);
  EXPECT_NEAR(match.moveY[+1], c.y, 1e-12);
}

// Each component of a diagonal push after the cut: (1, 1) has length 1.414, which leaves 0.707 per
// axis.
const double kDiagonal = std::sqrt(0.5);

INSTANTIATE_TEST_SUITE_P(
    Keys, KeypadTest,
    ::testing::Values(KeyCase{+1, kKeypad6, 1, 0}, KeyCase{-1, kKeypad6, -1, 0}, KeyCase{+1, kKeypad8, 0, -1},
                      KeyCase{-1, kKeypad8, 0, -1}, KeyCase{+1, kKeypad4, -1, 0}, KeyCase{-1, kKeypad4, 1, 0},
                      KeyCase{+1, 71, -kDiagonal, -kDiagonal}, KeyCase{-1, 81, -kDiagonal, kDiagonal},
                      KeyCase{+1, 79, -kDiagonal, kDiagonal}, KeyCase{+1, 80, 0, 1}, KeyCase{+1, 76, 0, 0}));

TEST_F(ControlInputTest, TheLetterKeysSteerTeam2LikeTheKeypad) {
  struct LetterCase {
    uint8_t key;
    double x, y;  // first half
  };
  const LetterCase cases[] = {
      {kW, -kDiagonal, -kDiagonal}, {kE, 0, -1}, {kR, kDiagonal, -kDiagonal}, {kS, -1, 0}, {kF, 1, 0},
      {kX, -kDiagonal, kDiagonal},  {kC, 0, 1},  {kV, kDiagonal, kDiagonal},  {32, 0, 0}};
  for (const int16_t viewSign : {int16_t{+1}, int16_t{-1}}) {
    for (const LetterCase& c : cases) {
      // The run vector survives from one update to the next, so without this reset each key would
      // only bend the run left by the previous case.
      match = MatchState{};
      match.viewSign = viewSign;
      match.KeyDown[c.key] = 1;
      UpdateControls();
      EXPECT_NEAR(match.moveX[-1], viewSign * c.x, 1e-12) << int(c.key);
      EXPECT_NEAR(match.moveY[-1], c.y, 1e-12) << int(c.key);
      EXPECT_EQ(match.moveX[+1], 0);
    }
  }
}

TEST_F(ControlInputTest, Keypad9And6TogetherAdd2ViewSignAndMinus1) {
  for (const int16_t viewSign : {int16_t{+1}, int16_t{-1}}) {
    match = MatchState{};
    match.viewSign = viewSign;
    match.KeyDown[kKeypad9] = 1;
    match.KeyDown[kKeypad6] = 1;
    // From a run straight up the pitch the sum (0 + 2vs, -1 - 1) decides.
    Move(+1, 0, -1);
    UpdateControls();
    // Both components come to 2 / 2.828 = 0.707 in size. The cut has to come once, after both keys
    // are added: cutting after keypad 9 and again after keypad 6 would give about (0.851, -0.526)
    // for viewSign +1.
    const double length = std::sqrt(4.0 + 4.0);
    EXPECT_NEAR(match.moveX[+1], 2.0 * viewSign / length, 1e-12);
    EXPECT_NEAR(match.moveY[+1], -2.0 / length, 1e-12);
  }
}

TEST_F(ControlInputTest, AHeldKeySwingsTheRunRoundTowardsItsDirection) {
  // Each frame adds the key's (0, -1) to the run and cuts the sum to length 1. From (1, 0): (1,
  // -1) / 1.414 = (0.707, -0.707), then (0.707, -1.707) / 1.848 = (0.383, -0.924), and so on,
  // coming closer to straight up each time.
  const double swing[][2] = {{0.707, -0.707}, {0.383, -0.924}, {0.195, -0.981}};
  for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
    match = MatchState{};
    Move(side, 1, 0);
    match.KeyDown[side > 0 ? kKeypad8 : kE] = 1;
    for (const auto& expect : swing) {
      UpdateControls();
      EXPECT_NEAR(match.moveX[side], expect[0], 5e-4) << side;
      EXPECT_NEAR(match.moveY[side], expect[1], 5e-4) << side;
    }
    // Released, the run goes on as it was.
    match.KeyDown.fill(0);
    const double x = match.moveX[side], y = match.moveY[side];
    UpdateControls();
    EXPECT_EQ(match.moveX[side], x);
    EXPECT_EQ(match.moveY[side], y);
  }
}

TEST_F(ControlInputTest, OneFrameOfTheOppositeKeyStopsTheRun) {
  Move(+1, 1, 0);
  match.lastMoveX[+1] = 1;
  // With the default viewSign of +1 this key adds (-1, 0), so the first frame sums to exactly zero
  // and the second, starting from rest, runs the other way.
  match.KeyDown[kKeypad4] = 1;
  UpdateControls();
  EXPECT_EQ(match.moveX[+1], 0);
  EXPECT_EQ(match.moveY[+1], 0);
  EXPECT_EQ(match.lastMoveX[+1], 1);
  EXPECT_EQ(match.lastMoveY[+1], 0);
  UpdateControls();
  EXPECT_EQ(match.moveX[+1], -1);
}

struct StickCase {
  double deflection;  // the game port counts round(100 x (1 + deflection))
  double steps;       // whole steps of joyScale 50 off the rest count 100
};

class JoystickTest : public ControlInputTest, public ::testing::WithParamInterface<StickCase> {};

// The steps are (count - 100) / 50 with the fraction dropped towards zero. Deflection 0.49 counts
// 149, and 49 / 50 gives 0; 0.5 counts 150 and gives 1; -0.49 counts 51 and still gives 0. A full
// push gives 2 steps, which the length limit brings down to 1.
TEST_P(JoystickTest, WholeStepsOfHalfTheRestCountReplaceTheVector) {
  const StickCase c = GetParam();
  for (const int16_t viewSign : {int16_t{+1}, int16_t{-1}}) {
    for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
      match = MatchState{};
      match.viewSign = viewSign;
      match.team1UsesJoystick = true;
      match.team2UsesJoystick = true;
      match.joyCentre.fill(100);
      match.joyScale.fill(50);
      const uint8_t stick = side > 0 ? 0 : 1;
      Stick(stick, c.deflection, 0);
      // The other side's stick is pushed along y instead, so swapped sticks or swapped axes would
      // show up in the checks below.
      Stick(static_cast<uint8_t>(1 - stick), 0, c.deflection);
      // The keys and the old vector count for nothing.
      Move(side, 0.5, 0.5);
      match.KeyDown[side > 0 ? kKeypad8 : kE] = 1;
      UpdateControls();
      // Only the x axis is mirrored by viewSign. For zero steps in the mirrored view this is -0.0,
      // which still compares equal to 0.
      const double expect = std::clamp(c.steps, -1.0, 1.0) * viewSign;
      EXPECT_EQ(match.moveX[side], expect) << "side " << side << " view " << viewSign;
      EXPECT_EQ(match.moveY[side], 0) << "side " << side;
      EXPECT_EQ(match.moveX[-side], 0) << "side " << -side;
      EXPECT_EQ(match.moveY[-side], std::clamp(c.steps, -1.0, 1.0)) << "side " << -side;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, JoystickTest,
                         ::testing::Values(StickCase{0, 0}, StickCase{0.49, 0}, StickCase{0.5, 1}, StickCase{1, 2},
                                           StickCase{-0.49, 0}, StickCase{-0.5, -1}, StickCase{-1, -2}));

TEST_F(ControlInputTest, AStickAtAnAngleIsCutToLength1) {
  match.team1UsesJoystick = true;
  match.joyCentre.fill(100);
  match.joyScale.fill(50);
  // The counts are 200 and 150, so the vector is (2, 1) before the cut and (2, 1) / 2.236 after
  // it.
  Stick(0, 1, 0.5);
  UpdateControls();
  EXPECT_NEAR(match.moveX[+1], 0.894, 5e-4);
  EXPECT_NEAR(match.moveY[+1], 0.447, 5e-4);
}

TEST_F(ControlInputTest, AnAxisWithoutScaleReadsAsCentred) {
  match.team1UsesJoystick = true;
  match.team2UsesJoystick = true;
  match.joyCentre.fill(1);
  // The scale divides the distance from the centre count, so zero needs its own case: the axis
  // yields no steps even with the stick at its end. The run set below must therefore stop, keeping
  // its last direction.
  match.joyScale.fill(0);
  Stick(0, 1, -1);
  Stick(1, -1, 1);
  Move(+1, 1, 0);
  match.lastMoveX[+1] = 1;
  UpdateControls();
  for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
    EXPECT_EQ(match.moveX[side], 0);
    EXPECT_EQ(match.moveY[side], 0);
  }
  EXPECT_EQ(match.lastMoveX[+1], 1);
}

TEST_F(ControlInputTest, TheComputerSideIgnoresTheLetterKeys) {
  match.team2Human = false;
  match.computerSkill = 2;
  for (int i = 1; i <= 11; ++i) {
    match.playerX[i] = KickoffX[i];
    match.playerY[i] = KickoffY[i];
    match.playerX[-i] = -KickoffX[i] + 5;
    match.playerY[-i] = -KickoffY[i];
  }
  match.controlled[+1] = 11;
  match.controlled[-1] = -11;
  match.lastMoveX[-1] = -1;
  match.liveBallX = 12;
  match.liveBallY = -6;
  // UpdateControls changes match in place, so the starting state is saved for the second run.
  const MatchState before = match;
  ResetRandom(5);
  UpdateControls();
  const MatchState untouched = match;

  match = before;
  for (uint8_t key : {kW, kE, kR, kS, kF, kX, kC, kV}) match.KeyDown[key] = 1;
  // The random sequence is restarted separately from match. Both runs need the same seed, or a
  // difference in the computer's play could come from the draws and not from the keys.
  ResetRandom(5);
  UpdateControls();
  EXPECT_EQ(match.moveX[-1], untouched.moveX[-1]);
  EXPECT_EQ(match.moveY[-1], untouched.moveY[-1]);
  EXPECT_EQ(match.lastMoveX[-1], untouched.lastMoveX[-1]);
  EXPECT_EQ(match.controlled[-1], untouched.controlled[-1]);
  // The computer chased the ball with its own vector.
  EXPECT_TRUE(untouched.moveX[-1] != 0 || untouched.moveY[-1] != 0);
}

TEST_F(ControlInputTest, Team1OnItsJoystickIgnoresTheKeypad) {
  match.team1UsesJoystick = true;
  match.joyCentre.fill(100);
  match.joyScale.fill(50);
  // A centred stick counts 100, equal to joyCentre, so the vector it puts in place is (0, 0).
  Stick(0, 0, 0);
  for (const int key : {71, 72, 73, 75, 77, 79, 80, 81}) match.KeyDown[key] = 1;
  UpdateControls();
  EXPECT_EQ(match.moveX[+1], 0);
  EXPECT_EQ(match.moveY[+1], 0);
}

}  // namespace
