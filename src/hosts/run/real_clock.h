// Real time as machine time: the timer chip's input clock (1193182 Hz)
// counted from the start of the run.
#pragma once

#include "hosts/hosts_side.h"

#include <chrono>
#include <cstdint>

#include "machine/pc/machine.h"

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

// How many times as fast as real time a held fast forward runs the clock.
constexpr int kFastForwardRate = 8;

// The run's clock. The player can stop it (pause) and run it faster (fast
// forward): machine time then moves at another rate from where it stands,
// never jumping, so the game and a recording of it see nothing of either.
// A host's audio side that reads it must be held while the rate changes.
class RealClock {
 public:
  using Steady = std::chrono::steady_clock;
  RealClock() : anchorTime_(Steady::now()) {}
  pc::Clock Now() const { return At(Steady::now()); }
  // 0 stops the clock, 1 is real time, N runs it N times as fast.
  void SetRate(int rate) {
    const Steady::time_point now = Steady::now();
    anchorClock_ = At(now);
    anchorTime_ = now;
    rate_ = rate;
  }
  int Rate() const { return rate_; }
  // Time 0 is now (a network game powers on once both players are there).
  void Restart() {
    anchorTime_ = Steady::now();
    anchorClock_ = 0;
  }
  // Machine time t is now (the machine waited, and goes on from t).
  void SetTo(pc::Clock t) {
    anchorTime_ = Steady::now();
    anchorClock_ = t;
  }
  // The steady-clock moment of machine time t (rounded up, so that waiting
  // until it never wakes before t); never, while the clock is stopped.
  Steady::time_point TimePointOf(pc::Clock t) const {
    if (rate_ == 0) return Steady::time_point::max();
    if (t <= anchorClock_) return anchorTime_;
    const int64_t periods = (t - anchorClock_ + rate_ - 1) / rate_;
    const int64_t ns =
        periods / pc::kPitHz * 1000000000 + (periods % pc::kPitHz * 1000000000 + pc::kPitHz - 1) / pc::kPitHz;
    return anchorTime_ + std::chrono::nanoseconds(ns);
  }

 private:
  pc::Clock At(Steady::time_point t) const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - anchorTime_);
    return anchorClock_ + ClockFromNanoseconds(ns.count()) * rate_;
  }

  Steady::time_point anchorTime_;
  pc::Clock anchorClock_ = 0;
  int rate_ = 1;
};

}  // namespace run
