/*
 * Checks the two tick services: how they time presses of the fire controls and what they send to
 * the speaker. Many tests call TimerTick or CrowdRoarTick directly, so one call stands for one
 * interrupt and no machine time is needed. Others install TimerTick on the user tick vector and
 * let the machine run. A control held down raises a count in match, and its release moves that
 * count to a latch; tones are read from the changes the host recorded. Tests of the controls alone
 * turn the crowd sound off.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "game/input/keyboard.h"
#include "game/match/match_state.h"
#include "game/match/timer_tick.h"
#include "match_fixture.h"
#include "machine/pc/machine.h"

using namespace game;

namespace {

constexpr pc::Clock kTick = 65536;  // one normal tick in timer-chip periods

// The key is both the scan code and the index into match.KeyDown; side and kick choose which of
// the four pairs of hold words it drives.
struct FireCase {
  const char* name;
  int16_t side;
  bool kick;
  uint8_t key;
};
constexpr FireCase kKeyControls[] = {
    {"Enter", +1, true, 28},
    {"Backspace", +1, false, 14},
    {"A", -1, true, 30},
    {"Q", -1, false, 16},
};

// The count grows while a press lasts; the latch receives it once the press has ended.
int16_t Count(const FireCase& c) { return c.kick ? match.kickHoldCount[c.side] : match.liftHoldCount[c.side]; }
int16_t Latch(const FireCase& c) { return c.kick ? match.kickHold[c.side] : match.liftHold[c.side]; }

using TimerTickTest = MatchTest;

// With n = 3 the count goes 1, 2, 3 while the latch stays 0. The next call finds the key up,
// latches 3 and clears the count.
TEST_F(TimerTickTest, APressHeldForNTicksLatchesN) {
  match.crowdSoundOn = false;
  for (const FireCase& c : kKeyControls) {
    for (int n : {1, 3, 30}) {
      match = MatchState{};
      // The fresh record has its own default for the crowd sound, so it must be turned off again.
      match.crowdSoundOn = false;
      match.KeyDown[c.key] = 1;
      for (int t = 0; t < n; ++t) TimerTick();
      // A press still going on is not seen.
      EXPECT_EQ(Latch(c), 0) << c.name << " " << n;
      EXPECT_EQ(Count(c), n) << c.name << " " << n;
      match.KeyDown[c.key] = 0;
      TimerTick();
      EXPECT_EQ(Latch(c), n) << c.name << " " << n;
      EXPECT_EQ(Count(c), 0) << c.name << " " << n;
      // Nothing else moved.
      for (const FireCase& o : kKeyControls) {
        // Both references point into the same table, so comparing addresses tells whether it is
        // the same row.
        if (&o == &c) continue;
        EXPECT_EQ(Latch(o), 0) << c.name << " moved " << o.name;
        EXPECT_EQ(Count(o), 0) << c.name << " moved " << o.name;
      }
    }
  }
}

// The latch holds 5 after the first press. The second lasts two ticks and replaces it with 2; the
// presses are neither added up nor is the longer one kept.
TEST_F(TimerTickTest, EveryCompletedPressOverwritesTheLatch) {
  match.crowdSoundOn = false;
  match.KeyDown[28] = 1;
  for (int t = 0; t < 5; ++t) TimerTick();
  match.KeyDown[28] = 0;
  TimerTick();
  match.KeyDown[28] = 1;
  TimerTick();
  TimerTick();
  match.KeyDown[28] = 0;
  TimerTick();
  EXPECT_EQ(match.kickHold[+1], 2);
}

TEST_F(TimerTickTest, KeyPressesAreTimedInWholeTicksThroughTheKeyboard) {
  InstallKeyboard();
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  match.crowdSoundOn = false;
  RunTicks(1);
  const pc::Clock t0 = pc::CurrentTime();
  // Enter down and up again between two ticks; Backspace held across three.
  PostKey(t0 + pc::MsToClock(10), 28, true);
  PostKey(t0 + pc::MsToClock(40), 28, false);
  PostKey(t0 + pc::MsToClock(20), 14, true);
  PostKey(t0 + 3 * kTick + pc::MsToClock(20), 14, false);
  RunTicks(6);
  EXPECT_EQ(match.kickHold[+1], 0);
  EXPECT_EQ(match.kickHoldCount[+1], 0);
  EXPECT_EQ(match.liftHold[+1], 3);
  EXPECT_EQ(match.liftHoldCount[+1], 0);
  // One tick before t0 and six after it.
  EXPECT_EQ(match.TickCount, 7);
  RemoveKeyboard();
}

// Q is held for four calls and A for five. Each is latched on the first call that finds it up, so
// the two holds overlap without disturbing each other.
TEST_F(TimerTickTest, ComputerTeam2StillHasItsHoldWordsDrivenByAAndQ) {
  match.team2Human = false;
  match.team2Control = 4;
  match.crowdSoundOn = false;
  match.KeyDown[30] = 1;
  match.KeyDown[16] = 1;
  for (int t = 0; t < 4; ++t) TimerTick();
  match.KeyDown[16] = 0;
  TimerTick();
  match.KeyDown[30] = 0;
  TimerTick();
  EXPECT_EQ(match.kickHold[-1], 5);
  EXPECT_EQ(match.liftHold[-1], 4);
}

TEST_F(TimerTickTest, ASideOnItsJoystickReadsTheStickButtonsNotTheKeys) {
  struct ButtonCase {
    uint8_t stick, button;
    int16_t side;
    bool kick;
  };
  // The second button kicks, the first lifts.
  constexpr ButtonCase kButtons[] = {{0, 1, +1, true}, {0, 0, +1, false}, {1, 1, -1, true}, {1, 0, -1, false}};
  // The event is due at once, and the wait lets the machine deliver it before TimerTick is called.
  // TimerTick is not on the vector in this test, so waiting counts no extra tick.
  auto post = [](pc::InputEvent::Kind kind, uint8_t stick, uint8_t button, bool down) {
    pc::InputEvent ev;
    ev.kind = kind;
    ev.due = pc::CurrentTime();
    ev.stick = stick;
    ev.button = button;
    ev.down = down;
    pc::PostInput(ev);
    pc::WaitForInterrupt();
  };
  // The sticks are connected once, before the loop: they belong to the machine, not to the match
  // record renewed for each case.
  post(pc::InputEvent::Kind::StickConnected, 0, 0, true);
  post(pc::InputEvent::Kind::StickConnected, 1, 0, true);
  for (const ButtonCase& b : kButtons) {
    match = MatchState{};
    match.crowdSoundOn = false;
    match.team1UsesJoystick = true;
    match.team2UsesJoystick = true;
    // The keys stay down through the third call too. A side that read them would see no release
    // there and would not latch the expected 2.
    match.KeyDown.fill(1);  // every key held: none of them counts
    post(pc::InputEvent::Kind::Button, b.stick, b.button, true);
    TimerTick();
    TimerTick();
    post(pc::InputEvent::Kind::Button, b.stick, b.button, false);
    TimerTick();
    for (const int16_t side : {int16_t{+1}, int16_t{-1}}) {
      for (bool kick : {true, false}) {
        const int16_t latch = kick ? match.kickHold[side] : match.liftHold[side];
        // Of the four latches only the one for this button may hold the two ticks; the other three
        // stay 0.
        const int expected = (side == b.side && kick == b.kick) ? 2 : 0;
        EXPECT_EQ(latch, expected) << "stick " << int(b.stick) << " button " << int(b.button) << " side " << side
                                   << (kick ? " kick" : " lift");
      }
    }
  }
}

// The chant as the speaker plays it: 0 silent, else the tone in Hz.
constexpr std::array<uint16_t, 36> kChant = {50, 40, 0, 0, 0,  0,  0, 0, 0,  50, 40, 0, 0, 0, 0, 0, 0, 0,
                                             50, 40, 0, 0, 50, 40, 0, 0, 50, 40, 0,  0, 0, 0, 0, 0, 0, 0};

TEST_F(TimerTickTest, TheChantRepeatsEvery36Ticks) {
  for (int t = 0; t < 72; ++t) {
    // Emptied before each call, so that an old tone can't be taken for this tick's.
    host.speaker.clear();
    TimerTick();
    // The chant sets the speaker on every tick, silence included.
    ASSERT_FALSE(host.speaker.empty()) << t;
    EXPECT_EQ(host.Hz(), kChant[t % 36]) << "tick " << t + 1;
    // The index counts from 1 and already names the next beat: after the first call it is 2, and
    // after the 36th it would be 37 and goes back to 1.
    EXPECT_EQ(match.crowdBeatIndex, t % 36 + 2 > 36 ? 1 : t % 36 + 2) << t;
  }
  EXPECT_EQ(match.TickCount, 72);
}

// While the crowd sound is off, ticks leave both the tone and the beat index alone. Turned on
// again, the chant plays beat 10, which is 50 Hz, and moves on to 11.
TEST_F(TimerTickTest, AWhistleLeavesTheChantWhereItStopped) {
  match.crowdBeatIndex = 10;
  match.crowdSoundOn = false;
  pc::Tone(3000);
  for (int t = 0; t < 5; ++t) TimerTick();
  EXPECT_EQ(host.Hz(), 3000);
  EXPECT_EQ(match.crowdBeatIndex, 10);
  match.crowdSoundOn = true;
  TimerTick();
  EXPECT_EQ(host.Hz(), 50);
  EXPECT_EQ(match.crowdBeatIndex, 11);
}

TEST_F(TimerTickTest, AToneStartedWithTheChantOnLastsOneTick) {
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  RunTicks(2);
  // The delay puts the start of the tone between two ticks, which is why it lasts less than a
  // whole tick.
  pc::Delay(20);
  const pc::Clock started = pc::CurrentTime();
  const pc::Clock nextTick = pc::NextTickTime();
  pc::Tone(3000);
  RunTicks(1);
  ASSERT_GE(host.speaker.size(), 2u);
  // The last two changes are the tone itself and whatever the following tick put in its place.
  const auto [whenWhistle, hzWhistle] = host.speaker[host.speaker.size() - 2];
  const auto [whenAfter, hzAfter] = host.speaker.back();
  EXPECT_EQ(hzWhistle, 3000);
  EXPECT_EQ(whenWhistle, started);
  EXPECT_NE(hzAfter, 3000);
  EXPECT_EQ(whenAfter, nextTick);
  EXPECT_LT(whenAfter - whenWhistle, kTick);
}

TEST_F(TimerTickTest, TheRoarKeepsTheNormalTickRateWithRandomLowTones) {
  // Whatever the roar's phase from earlier goals, 8 calls make one tick.
  for (int round = 0; round < 3; ++round) {
    match.TickCount = 0;
    for (int call = 0; call < 8; ++call) CrowdRoarTick();
    EXPECT_EQ(match.TickCount, 1);
  }
  host.speaker.clear();
  match.TickCount = 0;
  for (int call = 0; call < 3000; ++call) CrowdRoarTick();
  // 3000 calls at 8 to a tick make 375.
  EXPECT_EQ(match.TickCount, 375);
  ASSERT_EQ(host.speaker.size(), 3000u);
  std::set<uint16_t> tones;
  for (const auto& [when, hz] : host.speaker) {
    EXPECT_GE(hz, 150);
    EXPECT_LE(hz, 299);
    tones.insert(hz);
  }
  // The whole band is used, both ends included.
  EXPECT_EQ(tones.size(), 150u);
}

// The roar's call count lives outside match, so a new match record does not restart it. Counted
// from a fresh start, the three calls here would bring the tick on the fifth call of the loop;
// ResetTimerTick puts it back to the eighth.
TEST_F(TimerTickTest, AfterTheResetTheRoarTicksOnItsEighthCallAsAtProgramStart) {
  for (int call = 0; call < 3; ++call) CrowdRoarTick();
  ResetTimerTick();
  match.TickCount = 0;
  for (int call = 1; call <= 8; ++call) {
    CrowdRoarTick();
    EXPECT_EQ(match.TickCount, call == 8 ? 1 : 0) << "call " << call;
  }
}

}  // namespace
