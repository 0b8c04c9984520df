#include "hosts/run/live_input.h"

#include <algorithm>

#include "hosts/run/key_names.h"
#include "hosts/run/real_clock.h"

namespace run {

pc::Clock LiveDue(pc::Clock now) { return DueAfter(std::max(now, pc::CurrentTime())); }

void SpreadLiveKeys(std::vector<pc::InputEvent>& batch, pc::Clock due) {
  bool seenKey = false, afterPrefix = false;
  for (pc::InputEvent& ev : batch) {
    if (ev.kind == pc::InputEvent::Kind::ScanCode) {
      if (seenKey && !afterPrefix) due = DueAfter(due);
      seenKey = true;
      afterPrefix = ev.code == keys::kExtendedPrefix;
    }
    ev.due = std::max(ev.due, due);
  }
}

}  // namespace run
