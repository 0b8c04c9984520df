// Real time as machine time for the live hosts (the window, the browser
// page): exact clock periods, and input due where a recording puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "machine/pc/machine.h"
#include "hosts/run/input_script.h"
#include "hosts/run/real_clock.h"

namespace {

TEST(RealClock, NanosecondsToClockPeriodsExactly) {
  EXPECT_EQ(run::ClockFromNanoseconds(0), 0);
  EXPECT_EQ(run::ClockFromNanoseconds(1000000000), pc::kPitHz);
  EXPECT_EQ(run::ClockFromNanoseconds(999999999), pc::kPitHz - 1);
  EXPECT_EQ(run::ClockFromNanoseconds(838), 0);  // one period is 838.1 ns
  EXPECT_EQ(run::ClockFromNanoseconds(839), 1);
  // A year of running, against 128-bit arithmetic.
  const int64_t year = 365LL * 24 * 3600 * 1000000000 + 123456789;
  EXPECT_EQ(run::ClockFromNanoseconds(year),
            static_cast<pc::Clock>(static_cast<__int128>(year) * pc::kPitHz / 1000000000));
}

TEST(RealClock, InputIsDueAtTheNextWholeMillisecond) {
  // Over several seconds of arrival times, one clock period apart near the
  // millisecond marks: the due time lies after the arrival, on the first
  // whole millisecond after it, and reads back from a recording's whole
  // milliseconds to the same machine time.
  for (int64_t ms = 0; ms < 5000; ++ms) {
    const pc::Clock mark = pc::MsToClock(ms);
    for (pc::Clock arrival = std::max<pc::Clock>(0, mark - 2); arrival <= mark + 2; ++arrival) {
      const pc::Clock due = run::DueAfter(arrival);
      ASSERT_GT(due, arrival) << arrival;
      const int64_t dueMs = run::ClockToWholeMs(due);
      ASSERT_EQ(pc::MsToClock(dueMs), due) << arrival;
      ASSERT_LE(pc::MsToClock(dueMs - 1), arrival) << arrival;
    }
  }
}

}  // namespace
