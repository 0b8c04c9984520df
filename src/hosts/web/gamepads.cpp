#include "hosts/web/gamepads.h"

#include <algorithm>
#include <cmath>

#include "hosts/web/page.h"

namespace web {
namespace {

// The game port counts 100 x (1 + x): a change smaller than one count is
// noise the game cannot see, and would only fill the input queue.
long Counts(double deflection) { return std::lround(100.0 * deflection); }

pc::InputEvent PortEvent(pc::InputEvent::Kind kind, uint8_t stick, pc::Clock due) {
  pc::InputEvent e;
  e.kind = kind;
  e.stick = stick;
  e.due = due;
  return e;
}

}  // namespace

void Gamepads::Update(const std::array<PadReading, 2>& now, pc::Clock due, std::vector<pc::InputEvent>& out) {
  using Kind = pc::InputEvent::Kind;
  for (uint8_t i = 0; i < 2; ++i) {
    PadReading& was = posted_[i];
    const PadReading& is = now[i];
    if (is.connected != was.connected) {
      pc::InputEvent plugged = PortEvent(Kind::StickConnected, i, due);
      plugged.down = is.connected;
      out.push_back(plugged);
      // A stick plugged in starts at rest, one pulled out has no buttons.
      was = PadReading{.connected = is.connected};
    }
    if (!is.connected) continue;
    // The stick's position comes first, as it was when a button went.
    if (Counts(is.x) != Counts(was.x) || Counts(is.y) != Counts(was.y)) {
      pc::InputEvent moved = PortEvent(Kind::Stick, i, due);
      moved.x = std::clamp(is.x, -1.0, 1.0);
      moved.y = std::clamp(is.y, -1.0, 1.0);
      out.push_back(moved);
      was.x = is.x;
      was.y = is.y;
    }
    for (uint8_t b = 0; b < 2; ++b) {
      if (is.buttons[b] == was.buttons[b]) continue;
      pc::InputEvent pressed = PortEvent(Kind::Button, i, due);
      pressed.button = b;
      pressed.down = is.buttons[b];
      out.push_back(pressed);
      was.buttons[b] = is.buttons[b];
    }
  }
}

void Gamepads::Poll(pc::Clock due, std::vector<pc::InputEvent>& out) {
  float state[10] = {};
  PageReadGamepads(state);
  std::array<PadReading, 2> now;
  for (int i = 0; i < 2; ++i) {
    const float* s = state + 5 * i;
    now[i] = PadReading{.connected = s[0] != 0, .x = s[1], .y = s[2], .buttons = {s[3] != 0, s[4] != 0}};
  }
  Update(now, due, out);
}

}  // namespace web
