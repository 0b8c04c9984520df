/*
 * Turns polled controller readings into input events by comparing them with the state last posted.
 * Poll unpacks the page's numbers and Update appends the differences, keeping what it posted for
 * the next comparison.
 */
#include "hosts/web/gamepads.h"

#include <algorithm>

#include "hosts/run/input_events.h"
#include "hosts/web/page.h"

namespace web {

void Gamepads::Update(const std::array<PadReading, 2>& now, pc::Clock due, std::vector<pc::InputEvent>& out) {
  for (uint8_t i = 0; i < 2; ++i) {
    PadReading& was = posted_[i];
    const PadReading& is = now[i];
    if (is.connected != was.connected) {
      out.push_back(run::StickPlugged(i, is.connected, due));
      // A stick plugged in starts at rest, one pulled out has no buttons.
      was = PadReading{.connected = is.connected};
    }
    // After an unplug event there is nothing more to post for this stick.
    if (!is.connected) continue;
    // The stick's position comes first, as it was when a button went.
    if (run::PortCounts(is.x) != run::PortCounts(was.x) || run::PortCounts(is.y) != run::PortCounts(was.y)) {
      // The kept position changes only with an event, so slow drift adds up until it makes a whole
      // port count.
      out.push_back(run::StickMoved(i, std::clamp(is.x, -1.0, 1.0), std::clamp(is.y, -1.0, 1.0), due));
      was.x = is.x;
      was.y = is.y;
    }
    for (uint8_t b = 0; b < 2; ++b) {
      if (is.buttons[b] == was.buttons[b]) continue;
      out.push_back(run::ButtonChanged(i, b, is.buttons[b], due));
      was.buttons[b] = is.buttons[b];
    }
  }
}

void Gamepads::Poll(pc::Clock due, std::vector<pc::InputEvent>& out) {
  // Five floats a stick: connected, x, y and two buttons, so the second stick starts at state[5].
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
