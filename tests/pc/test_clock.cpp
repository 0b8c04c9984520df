// The timer chip, the delivery of ticks and input in WaitForInterrupt, and Delay.
#include <string>
#include <vector>

#include "pc_fixture.h"

namespace {

using pc::Clock;
using pc::kPitHz;

int64_t ticks = 0;
std::vector<Clock> tickTimes;
std::string order;  // what the handlers saw, in order

void CountTick() {
  ++ticks;
  tickTimes.push_back(pc::CurrentTime());
  order += 'T';
}

void RecordKey() {
  order += std::to_string(pc::InPort(pc::kPortKeyboardData));
  order += '@';
  order += std::to_string(pc::CurrentTime());
  order += ' ';
}

void ProgramDivisor(uint16_t low16) {
  pc::OutPort(pc::kPortTimerControl, pc::kTimer0SquareWave);
  pc::OutPort(pc::kPortTimer0, static_cast<uint8_t>(low16 & 0xFF));
  pc::OutPort(pc::kPortTimer0, static_cast<uint8_t>(low16 >> 8));
}

pc::InputEvent Key(Clock due, uint8_t code) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::ScanCode;
  e.due = due;
  e.code = code;
  return e;
}

class ClockTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ticks = 0;
    tickTimes.clear();
    order.clear();
    pc::SetVector(pc::kVectorUserTick, CountTick);
  }
};

constexpr Clock kHour = 3600 * kPitHz;

TEST_F(ClockTest, AnHourAtEachDivisorGivesTheExactTickCount) {
  struct Case {
    uint16_t written;
    Clock divisor;
  };
  for (Case c : {Case{0, 65536}, Case{8192, 8192}}) {
    SCOPED_TRACE(c.divisor);
    PcTest::SetUp();
    ticks = 0;
    pc::SetVector(pc::kVectorUserTick, CountTick);
    ProgramDivisor(c.written);
    EXPECT_EQ(pc::TimerDivisor(), c.divisor);
    pc::SetVirtualTimeLimit(kHour);
    RunUntilLimit();
    EXPECT_EQ(ticks, kHour / c.divisor);
    // The next tick lies on the same grid: no drift after an hour.
    EXPECT_EQ(pc::NextTickTime(), (kHour / c.divisor + 1) * c.divisor);
  }
}

TEST_F(ClockTest, ReprogrammingCountsFromTheMomentOfWriting) {
  // 100 ticks at 18.2 Hz, then 8192 from the 100th tick, then back to
  // 65536 in the middle between two ticks.
  pc::SetVirtualTimeLimit(kHour);
  while (ticks < 100) pc::WaitForInterrupt();
  const Clock switchAt = 100 * 65536;
  ASSERT_EQ(pc::CurrentTime(), switchAt);
  ProgramDivisor(8192);
  EXPECT_EQ(pc::NextTickTime(), switchAt + 8192);
  while (ticks < 1100) pc::WaitForInterrupt();
  EXPECT_EQ(tickTimes.back(), switchAt + 1000 * 8192);
  pc::Delay(3);  // not on a tick
  const Clock backAt = pc::CurrentTime();
  ASSERT_EQ(backAt, switchAt + 1000 * 8192 + pc::MsToClock(3));
  ProgramDivisor(0);
  EXPECT_EQ(pc::NextTickTime(), backAt + 65536);
  const int64_t before = ticks;
  RunUntilLimit();
  EXPECT_EQ(ticks - before, (kHour - backAt) / 65536);
}

TEST_F(ClockTest, AHandlerMayReprogramTheChip) {
  static Clock programmedAt = -1;
  programmedAt = -1;
  pc::SetVector(pc::kVectorUserTick, [] {
    if (programmedAt < 0) {
      programmedAt = pc::CurrentTime();
      ProgramDivisor(8192);
    }
    CountTick();
  });
  pc::WaitForInterrupt();
  EXPECT_EQ(programmedAt, 65536);
  pc::WaitForInterrupt();
  EXPECT_EQ(tickTimes, (std::vector<Clock>{65536, 65536 + 8192}));
}

TEST_F(ClockTest, TicksAndInputComeInTimeOrderWithEqualTimesTickFirst) {
  // Posted out of order; two keys share the tick's time.
  pc::PostInput(Key(65536, 2));
  pc::PostInput(Key(1000, 1));
  pc::PostInput(Key(65536, 3));
  pc::SetVector(pc::kVectorKeyboard, RecordKey);
  pc::WaitForInterrupt();
  EXPECT_EQ(order, "1@1000 ");
  pc::WaitForInterrupt();  // everything due at 65536 comes in one wait
  EXPECT_EQ(order, "1@1000 T2@65536 3@65536 ");
}

TEST_F(ClockTest, HandlersRunWithInterruptsDisabledAndTheFlagComesBack) {
  static bool flagInHandler = true;
  pc::SetVector(pc::kVectorUserTick, [] { flagInHandler = pc::InterruptsEnabled(); });
  pc::WaitForInterrupt();
  EXPECT_FALSE(flagInHandler);
  EXPECT_TRUE(pc::InterruptsEnabled());
}

TEST_F(ClockTest, TheBiosVectorsComeBackAfterReset) {
  const pc::InterruptHandler timer = pc::GetVector(pc::kVectorUserTick);
  EXPECT_EQ(timer, CountTick);
  pc::ResetMachine();
  EXPECT_NE(pc::GetVector(pc::kVectorUserTick), CountTick);
  EXPECT_NE(pc::GetVector(pc::kVectorUserTick), nullptr);
  EXPECT_NE(pc::GetVector(pc::kVectorKeyboard), nullptr);
}

TEST_F(ClockTest, DelayEndsAtTheExactMomentAndTicksGoOnMeanwhile) {
  pc::Delay(1000);
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(1000));
  EXPECT_EQ(ticks, pc::MsToClock(1000) / 65536);
  pc::Delay(7);
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(1000) + pc::MsToClock(7));
  pc::Delay(0);
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(1000) + pc::MsToClock(7));
}

TEST_F(ClockTest, DelayWithInterruptsDisabledDeliversNothingUntilTheyAreEnabled) {
  pc::DisableInterrupts();
  pc::Delay(100);
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(100));
  EXPECT_EQ(ticks, 0);
  pc::EnableInterrupts();
  pc::WaitForInterrupt();
  // The tick held back meanwhile comes as soon as interrupts are back; the
  // next one keeps to the divisor's schedule.
  EXPECT_EQ(tickTimes, (std::vector<Clock>{pc::MsToClock(100)}));
  pc::WaitForInterrupt();
  EXPECT_EQ(tickTimes.back(), 2 * 65536);
}

TEST_F(ClockTest, AHostIsSleptUntilTheNextItemAndHandlersSeeItsDueTime) {
  RecordingHost host;
  host.lateness = 100;  // wakes up late, as real sleeps do
  pc::AttachHost(&host);
  pc::Delay(10);
  EXPECT_EQ(host.sleeps, (std::vector<Clock>{pc::MsToClock(10)}));
  // The machine's time is that of what it delivered, not of the late wake-up:
  // a real-time run stamps its trace as its virtual replay will.
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(10));
  pc::WaitForInterrupt();
  EXPECT_EQ(host.sleeps.back(), 65536);
  EXPECT_EQ(tickTimes, (std::vector<Clock>{65536}));
  EXPECT_EQ(pc::CurrentTime(), 65536);
}

TEST_F(ClockTest, OverdueMomentsAreDeliveredOneWaitEach) {
  // A real-time host that fell behind: three ticks are overdue at once.
  RecordingHost host;
  host.lateness = 3 * 65536;
  pc::AttachHost(&host);
  pc::WaitForInterrupt();
  EXPECT_EQ(tickTimes, (std::vector<Clock>{65536}));
  pc::WaitForInterrupt();
  EXPECT_EQ(tickTimes, (std::vector<Clock>{65536, 2 * 65536}));
}

TEST_F(ClockTest, TheVirtualLimitEndsTheRunAndAQuitEventEndsItWithZero) {
  pc::SetVirtualTimeLimit(65535);
  try {
    pc::WaitForInterrupt();
    ADD_FAILURE() << "the limit was passed";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.code, -1);
  }
  EXPECT_EQ(ticks, 0);

  pc::ResetMachine();
  pc::InputEvent quit;
  quit.kind = pc::InputEvent::Kind::Quit;
  quit.due = 10;
  pc::PostInput(quit);
  try {
    pc::WaitForInterrupt();
    ADD_FAILURE() << "no exit";
  } catch (const pc::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST(ClockDeathTest, WaitingWithInterruptsDisabledIsCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        pc::ResetMachine();
        pc::DisableInterrupts();
        pc::WaitForInterrupt();
      },
      "interrupts disabled");
}

TEST_F(ClockTest, TheSpeakerTellsTheHostWhenItChanges) {
  RecordingHost host;
  pc::AttachHost(&host);
  pc::Tone(440);
  pc::Delay(5);
  pc::Tone(0);  // a tone of 0 Hz is silence
  pc::Delay(5);
  pc::NoSound();
  EXPECT_EQ(pc::SpeakerHz(), 0);
  const Clock t5 = pc::MsToClock(5);
  EXPECT_EQ(host.speaker, (std::vector<std::pair<Clock, uint16_t>>{{0, 440}, {t5, 0}, {2 * t5, 0}}));
}

}  // namespace
