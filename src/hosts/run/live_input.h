// The input a live host (a window, a page) gathers between two polls, as
// it is to reach the machine.
#pragma once

#include "hosts/hosts_side.h"

#include <vector>

#include "machine/pc/machine.h"

namespace run {

// The due time of what a poll at `now` gathered: the next whole
// millisecond after it and after every item the machine has delivered, so
// that a recording writes it at exactly that time.
pc::Clock LiveDue(pc::Clock now);

// A key pressed and let go between two polls would be set and cleared in
// one wait, and the game, which looks at its key flags between waits,
// would never see it held: each key event of `batch` after the first is due
// a millisecond after the one before (an E0h prefix stays with its key),
// and what follows a key keeps the order it came in. Nothing is due before
// `due`.
void SpreadLiveKeys(std::vector<pc::InputEvent>& batch, pc::Clock due);

}  // namespace run
