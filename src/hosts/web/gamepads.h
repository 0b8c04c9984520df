// The page's game controllers as the game port's two analogue sticks: the
// first two the browser lists are sticks A and B, each with its first two
// axes (the left stick of a standard pad) and its first two buttons (the
// bottom and right face buttons). The Gamepad API is read, not told, so
// each poll compares what it reads with what the game last got.
#pragma once

#include <array>
#include <vector>

#include "hosts/hosts_side.h"
#include "machine/pc/machine.h"

namespace web {

// What the page reads of one controller.
struct PadReading {
  bool connected = false;
  double x = 0, y = 0;
  bool buttons[2] = {false, false};
};

class Gamepads {
 public:
  // The events that bring the game port up to `now` (two readings), due at
  // `due`: plugged in or pulled out, the stick moved (by a count the game
  // port can tell), a button pressed or let go.
  void Update(const std::array<PadReading, 2>& now, pc::Clock due, std::vector<pc::InputEvent>& out);
  // Reads the page's controllers and updates.
  void Poll(pc::Clock due, std::vector<pc::InputEvent>& out);

 private:
  std::array<PadReading, 2> posted_{};
};

}  // namespace web
