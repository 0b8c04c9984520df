// The machine's input events as every host makes them: its game port's
// sticks and buttons, and the quit that ends a run.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>

#include "machine/pc/machine.h"

namespace run {

// Stick 0 (A) or 1 (B) plugged in (connected) or pulled out.
pc::InputEvent StickPlugged(uint8_t stick, bool connected, pc::Clock due);
// The stick's deflection, x and y in -1..1.
pc::InputEvent StickMoved(uint8_t stick, double x, double y, pc::Clock due);
// The stick's button 0 or 1 pressed (down) or let go.
pc::InputEvent ButtonChanged(uint8_t stick, uint8_t button, bool down, pc::Clock due);
pc::InputEvent QuitAt(pc::Clock due);

// The game port counts 100 x (1 + x): a change of deflection smaller than
// one count is noise the game cannot see, and would only fill the input
// queue, so a host posts a stick only when this changes.
long PortCounts(double deflection);

}  // namespace run
