// Two ticks for one wake-up while the timer runs fast. During a goal's roar
// the timer interrupts 145.6 times a second, and each wake-up of the game's
// thread costs about as much as the tick's own work many times over. A
// moment due this soon after a real wake-up is let happen in it: the
// machine's present moves up to it, so the tick comes a few milliseconds
// early, never late. Its tone is queued at its own moment (the speaker
// renders behind its present), and a key pressed meanwhile is due after it.
// One moment a wake-up at most, so the machine is never further ahead than
// kTickBatchReach.
#pragma once

#include "hosts/hosts_side.h"

#include <algorithm>

#include "machine/pc/machine.h"

namespace window {

// Just over a tick of the fast timer (8192 counts, 6.87 ms), well under a
// tick of the normal one: only a fast timer's ticks are paired.
constexpr pc::Clock kTickBatchReach = pc::MsToClock(7);

class TickBatch {
 public:
  // The host's present for the machine: real time, or the moment it was
  // let run to.
  pc::Clock Now(pc::Clock real) const { return std::max(real, ahead_); }
  // Before a sleep until `wake`: true when `wake` is taken in the wake-up
  // just had instead, the present moved there.
  bool TakeEarly(pc::Clock real, pc::Clock wake) {
    if (!fresh_ || wake - real > kTickBatchReach) return false;
    fresh_ = false;
    ahead_ = std::max(ahead_, wake);
    return true;
  }
  // The thread has slept and woken.
  void Woke() { fresh_ = true; }

 private:
  pc::Clock ahead_ = 0;
  bool fresh_ = false;
};

}  // namespace window
