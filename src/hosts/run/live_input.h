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

// No key of a poll before: the first key of a batch is due at its poll.
constexpr pc::Clock kNoLiveKey = -1;

// A key pressed and let go between two polls would be set and cleared in
// one wait, and the game, which looks at its key flags between waits,
// would never see it held: each key event of `batch` is due a millisecond
// after the one before (an E0h prefix stays with its key), the first after
// `lastKey`, the last key of the poll before, which the machine may not
// have reached yet (a browser can send a release within a millisecond of
// its press, in a poll of its own). What follows a key keeps the order it
// came in. Nothing is due before `due`. Returns the batch's last key's
// time, or `lastKey` when it has none.
pc::Clock SpreadLiveKeys(std::vector<pc::InputEvent>& batch, pc::Clock due, pc::Clock lastKey);

}  // namespace run
