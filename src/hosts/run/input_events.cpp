/*
 * Builds input events stamped with their due time; those of the game port start from one helper,
 * then fill in their own fields.
 */
#include "hosts/run/input_events.h"

#include <cmath>

namespace run {
namespace {

pc::InputEvent PortEvent(pc::InputEvent::Kind kind, uint8_t stick, pc::Clock due) {
  pc::InputEvent e;
  e.kind = kind;
  e.stick = stick;
  e.due = due;
  return e;
}

}  // namespace

pc::InputEvent StickPlugged(uint8_t stick, bool connected, pc::Clock due) {
  pc::InputEvent e = PortEvent(pc::InputEvent::Kind::StickConnected, stick, due);
  // Shares the field that tells a button's press: true is plugged in.
  e.down = connected;
  return e;
}

pc::InputEvent StickMoved(uint8_t stick, double x, double y, pc::Clock due) {
  pc::InputEvent e = PortEvent(pc::InputEvent::Kind::Stick, stick, due);
  e.x = x;
  e.y = y;
  return e;
}

pc::InputEvent ButtonChanged(uint8_t stick, uint8_t button, bool down, pc::Clock due) {
  pc::InputEvent e = PortEvent(pc::InputEvent::Kind::Button, stick, due);
  e.button = button;
  e.down = down;
  return e;
}

pc::InputEvent QuitAt(pc::Clock due) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::Quit;
  e.due = due;
  return e;
}

// Rounds to the nearest count: 0.5 and 0.504 both give 50, 0.506 gives 51.
long PortCounts(double deflection) { return std::lround(100.0 * deflection); }

}  // namespace run
