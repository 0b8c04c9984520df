// Axis counts, calibration, buttons, and the detection screen.
#include <algorithm>
#include <array>
#include <string>

#include "game/input/joysticks.h"
#include "game/input/keyboard.h"
#include "input_fixture.h"
#include "machine/pc/pc.h"

using namespace game;

namespace {

using Axes = std::array<int16_t, 4>;

// Checks how stick positions become counts, how calibration derives a centre and a scale from
// them, and how the detection screen decides which sticks are present. Tests queue events through
// the fixture's helpers, let them fall due, run one game routine and then read the shared match
// record. A centred axis counts 100 and full deflection moves it by 100 either way, which is where
// the expected numbers come from.
class JoysticksTest : public InputTest {
 protected:
  // Both sticks plugged in and deflected as asked, delivered now.
  void Sticks(double ax, double ay, double bx, double by) {
    PostConnect(pc::CurrentTime(), 0);
    PostConnect(pc::CurrentTime(), 1);
    PostStick(pc::CurrentTime(), 0, ax, ay);
    PostStick(pc::CurrentTime(), 1, bx, by);
    pc::WaitForInterrupt();
  }
};

TEST_F(JoysticksTest, CalibrationTakesTheRestCountsAndHalfOfThem) {
  Sticks(0, 0, 0, 0);
  CalibrateJoysticks();
  EXPECT_EQ(match.joyRaw, (Axes{100, 100, 100, 100}));
  EXPECT_EQ(match.joyCentre, (Axes{100, 100, 100, 100}));
  EXPECT_EQ(match.joyScale, (Axes{50, 50, 50, 50}));
  EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(JoysticksTest, AxisCountsFollowTheDeflection) {
  struct Case {
    double ax, ay, bx, by;
    Axes raw;
  };
  // Each count is 100 plus 100 times the deflection, so -0.49 gives 51 and 0.99 gives 199.
  for (Case c : {Case{-1, 1, 0.5, -0.5, {0, 200, 150, 50}}, Case{0.01, -0.49, 0.25, 0.99, {101, 51, 125, 199}}}) {
    Sticks(c.ax, c.ay, c.bx, c.by);
    // No expected count is 7, so an axis the reading skipped would show up as a mismatch.
    match.joyRaw = {7, 7, 7, 7};
    ReadJoystickAxes();
    EXPECT_EQ(match.joyRaw, c.raw);
  }
}

TEST_F(JoysticksTest, AMissingStickDoesNotHangTheReading) {
  PostConnect(0, 0);
  PostStick(0, 0, 0.5, 0);
  pc::WaitForInterrupt();
  CalibrateJoysticks();
  EXPECT_EQ(match.joyRaw[0], 150);
  EXPECT_EQ(match.joyRaw[1], 100);
  // The empty socket's axes ran to the bound and stay above any real count.
  EXPECT_GT(match.joyRaw[2], 200);
  // Neither axis of the empty socket ever finishes, so both stop at the same bound.
  EXPECT_EQ(match.joyRaw[3], match.joyRaw[2]);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(JoysticksTest, ButtonsReadOneWhilePressed) {
  Sticks(0, 0, 0, 0);
  PostButton(pc::CurrentTime(), 0, 0, true);
  PostButton(pc::CurrentTime(), 1, 1, true);
  pc::WaitForInterrupt();
  // Buttons are numbered two to a stick: stick 1's button 1 is 2 * 1 + 1 = 3.
  EXPECT_EQ(JoystickButton(0), 1);
  EXPECT_EQ(JoystickButton(1), 0);
  EXPECT_EQ(JoystickButton(2), 0);
  EXPECT_EQ(JoystickButton(3), 1);
  // Numbers outside 0 to 3 read as not pressed.
  EXPECT_EQ(JoystickButton(4), 0);
  EXPECT_EQ(JoystickButton(-1), 0);
}

// A host on virtual time that notes the screens the game announces.
class ScreenHost : public pc::Host {
 public:
  pc::Clock now = 0;
  std::vector<std::string> screens;
  pc::Clock Now() override { return now; }
  // Sleeping jumps straight to the moment asked for, and the max keeps time from running backwards
  // when that moment has already passed.
  void Sleep(pc::Clock until) override { now = std::max(now, until); }
  void ScreenBegins(pc::Screen screen) override { screens.emplace_back(pc::ScreenName(screen)); }
};

int Count(const std::vector<std::string>& rows, const std::string& line) {
  return static_cast<int>(std::count(rows.begin(), rows.end(), line));
}

constexpr pc::Clock Ms(int ms) { return pc::MsToClock(ms); }

TEST_F(JoysticksTest, TheScreenNamesEachStickOnceAndCalibratesAtEnter) {
  ScreenHost host;
  pc::AttachHost(&host);
  // Kept to compare at the end, since the screen must leave the keyboard vector as it found it.
  const pc::InterruptHandler bios = pc::GetVector(pc::kVectorKeyboard);
  PostConnect(0, 0);
  PostConnect(0, 1);
  // Presses fall at 100, 300, 500, 700 and 900 ms, alternating buttons 0 and 1, yet the stick's
  // line may appear only once.
  for (int i = 0; i < 5; ++i) {  // stick A's buttons, again and again
    PostButton(Ms(100 + 200 * i), 0, static_cast<uint8_t>(i % 2), true);
    PostButton(Ms(200 + 200 * i), 0, static_cast<uint8_t>(i % 2), false);
  }
  PostScanCode(Ms(1500), 0x1E);  // typed on the screen: must not reach the next one
  // The stick moves after the last button and just before Enter, so a calibration done any earlier
  // would give 100 instead of 130 and 80.
  PostStick(Ms(1900), 0, 0.3, -0.2);
  PostScanCode(Ms(2000), 0x1C);
  DetectJoysticks();

  EXPECT_EQ(host.screens, std::vector<std::string>{"joystick"});
  // The screen ends at the very moment Enter arrives.
  EXPECT_EQ(pc::CurrentTime(), Ms(2000));
  EXPECT_TRUE(match.joystick1Present);
  // Stick B is connected but none of its buttons was pressed, and only a press makes a stick
  // present.
  EXPECT_FALSE(match.joystick2Present);
  const std::vector<std::string> expected{
      "", "   Ako imate palice za igru, pritisnite tastere na palicama i centrirajte ih.",
      "", "   Pritisnite <\xC4\xD9 {enter} za start igre;",
      "", "Palica 1 prikljucena.",
  };
  EXPECT_EQ(TextScreen(), expected);
  EXPECT_EQ(Count(TextScreen(), "Palica 1 prikljucena."), 1);
  EXPECT_EQ(match.joyCentre, (Axes{130, 80, 100, 100}));
  // Half of each centre: 130 / 2 = 65 and 80 / 2 = 40.
  EXPECT_EQ(match.joyScale, (Axes{65, 40, 50, 50}));
  EXPECT_EQ(pc::GetVector(pc::kVectorKeyboard), bios);
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(JoysticksTest, AButtonOfStickBPressedWithEnterStillCounts) {
  PostConnect(0, 1);
  // Enter is queued ahead of the button for the same moment, so a screen that left on Enter
  // without looking at the buttons again would miss stick B.
  PostScanCode(Ms(500), 0x1C);
  PostButton(Ms(500), 1, 0, true);
  DetectJoysticks();
  EXPECT_FALSE(match.joystick1Present);
  EXPECT_TRUE(match.joystick2Present);
  EXPECT_EQ(Count(TextScreen(), "Palica 2 prikljucena."), 1);
  EXPECT_EQ(match.joyCentre[2], 100);
}

TEST_F(JoysticksTest, WithoutButtonsNoStickIsPresentAndNothingIsCalibrated) {
  PostConnect(0, 0);
  PostScanCode(Ms(300), 0x1C);
  DetectJoysticks();
  EXPECT_FALSE(match.joystick1Present);
  EXPECT_FALSE(match.joystick2Present);
  // The zeros are those of the fresh match record; a calibration would have put 100 in the
  // connected stick's axes.
  EXPECT_EQ(match.joyCentre, (Axes{0, 0, 0, 0}));
  EXPECT_EQ(TextScreen().size(), 4u);  // the greeting and nothing after it
}

}  // namespace
