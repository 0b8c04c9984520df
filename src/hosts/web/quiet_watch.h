// Whether the game has been quiet a while: its picture unchanged and its
// speaker silent. A quiet game's timer ticks change nothing that a player
// sees or hears, so the page may sleep past them and let the machine catch
// up when it wakes: the machine delivers the same items at the same machine
// times, in the same order before any key that woke it, only later in real
// time. Each wake costs the browser more than the game's work at a tick.
#pragma once

#include <cstdint>

#include "hosts/hosts_side.h"
#include "machine/pc/machine.h"

namespace web {

class QuietWatch {
 public:
  // Quiet this long, the game may be left asleep.
  static constexpr pc::Clock kQuietAfter = pc::MsToClock(1000);
  // How late a quiet game is woken at most: a change that a tick makes on
  // a still screen is shown this much late at worst.
  static constexpr pc::Clock kLateBy = pc::MsToClock(500);

  // The speaker changed: not quiet, even if it is silent again by the next look.
  void Sounded() { sounded_ = true; }
  // At each of the host's waits, at its present `now`.
  void Look(pc::Clock now);
  // The latest moment the wait for an item due at `until` may end.
  pc::Clock Wake(pc::Clock now, pc::Clock until) const;

 private:
  uint64_t generation_ = 0;
  bool sounded_ = true;
  pc::Clock since_ = 0;
};

}  // namespace web
