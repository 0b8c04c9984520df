/*
 * Works out when a poll's input is due and moves successive keys apart, carrying later events
 * along.
 */
#include "hosts/run/live_input.h"

#include <algorithm>

#include "hosts/run/key_names.h"
#include "hosts/run/real_clock.h"

namespace run {

pc::Clock LiveDue(pc::Clock now) { return DueAfter(std::max(now, pc::CurrentTime())); }

pc::Clock SpreadLiveKeys(std::vector<pc::InputEvent>& batch, pc::Clock due, pc::Clock lastKey) {
  bool afterPrefix = false;
  for (pc::InputEvent& ev : batch) {
    if (ev.kind == pc::InputEvent::Kind::ScanCode) {
      // The code after a prefix skips this step, so both bytes share one due time.
      if (!afterPrefix && lastKey != kNoLiveKey) due = std::max(due, DueAfter(lastKey));
      afterPrefix = ev.code == keys::kExtendedPrefix;
      lastKey = due;
    }
    ev.due = std::max(ev.due, due);
  }
  return lastKey;
}

}  // namespace run
