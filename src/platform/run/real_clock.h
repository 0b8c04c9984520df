// Real time as machine time: the timer chip's input clock (1193182 Hz)
// counted from the start of the run.
#pragma once

#include "platform/host_side.h"

#include <chrono>
#include <cstdint>

#include "platform/pc/machine.h"

namespace run {

// Whole clock periods in `ns` nanoseconds (>= 0), rounded down, exactly:
// the seconds and the rest are converted apart so that nothing overflows in
// a run of years.
constexpr pc::Clock ClockFromNanoseconds(int64_t ns) {
  return ns / 1000000000 * pc::kPitHz + ns % 1000000000 * pc::kPitHz / 1000000000;
}

// The due time of input that arrived at `arrival`: the first whole
// millisecond after it. A recording writes whole milliseconds, so the event
// comes back at exactly this machine time when the recording is played.
constexpr pc::Clock DueAfter(pc::Clock arrival) {
  int64_t ms = arrival * 1000 / pc::kPitHz + 1;
  // A millisecond mark lies on the nearest clock period, which may round
  // down onto the arrival itself.
  if (pc::MsToClock(ms) <= arrival) ++ms;
  return pc::MsToClock(ms);
}

// Milliseconds to wait for `clocks` (> 0), rounded down.
constexpr int64_t WholeMsIn(pc::Clock clocks) { return clocks * 1000 / pc::kPitHz; }

// The run's clock.
class RealClock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  pc::Clock Now() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_);
    return ClockFromNanoseconds(ns.count());
  }
  // The steady-clock moment of machine time t (rounded up, so that waiting
  // until it never wakes before t).
  std::chrono::steady_clock::time_point TimePointOf(pc::Clock t) const {
    const int64_t ns = t / pc::kPitHz * 1000000000 + (t % pc::kPitHz * 1000000000 + pc::kPitHz - 1) / pc::kPitHz;
    return start_ + std::chrono::nanoseconds(ns);
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace run
