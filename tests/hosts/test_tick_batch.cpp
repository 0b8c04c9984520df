// The window's pairing of a fast timer's ticks: which moments are taken
// early in a wake-up, and how far the machine's present may run ahead.
#include <gtest/gtest.h>

#include "hosts/window/tick_batch.h"

namespace {

constexpr pc::Clock kRoarTick = 8192;     // the timer's divisor during a goal's roar
constexpr pc::Clock kNormalTick = 65536;  // the BIOS's 18.2 a second

TEST(TickBatch, AFastTicksNextMomentIsTakenInTheWakeUpJustHad) {
  window::TickBatch ticks;
  const pc::Clock woke = 1'000'000;
  EXPECT_FALSE(ticks.TakeEarly(woke, woke + kRoarTick)) << "no wake-up yet to take it in";
  ticks.Woke();
  ASSERT_TRUE(ticks.TakeEarly(woke, woke + kRoarTick));
  EXPECT_EQ(ticks.Now(woke), woke + kRoarTick) << "the present moves to the moment taken";
  EXPECT_FALSE(ticks.TakeEarly(woke + 10, woke + 2 * kRoarTick)) << "one moment a wake-up";
  EXPECT_EQ(ticks.Now(woke + 10), woke + kRoarTick);
  // Real time catches up and goes on past it.
  EXPECT_EQ(ticks.Now(woke + 3 * kRoarTick), woke + 3 * kRoarTick);
  ticks.Woke();
  EXPECT_TRUE(ticks.TakeEarly(woke + 2 * kRoarTick, woke + 3 * kRoarTick));
}

TEST(TickBatch, MomentsFartherAwayAreSleptFor) {
  struct Case {
    pc::Clock after;
    bool taken;
  };
  const Case cases[] = {
      {0, true},
      {kRoarTick, true},
      {window::kTickBatchReach, true},
      {window::kTickBatchReach + 1, false},
      {kNormalTick, false},
      {pc::MsToClock(1000), false},
  };
  for (const Case& c : cases) {
    window::TickBatch ticks;
    ticks.Woke();
    EXPECT_EQ(ticks.TakeEarly(500, 500 + c.after), c.taken) << c.after;
    EXPECT_EQ(ticks.Now(500), c.taken ? 500 + c.after : 500) << c.after;
  }
}

}  // namespace
