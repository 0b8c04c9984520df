// The window's keyboard: SDL's key and text events through the hosts'
// common AT keyboard (SDL's scancodes are the USB usage numbers).
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "machine/pc/machine.h"
#include "hosts/run/key_names.h"
#include "hosts/run/keyboard_input.h"

namespace window {

// The AT key at a physical key position, or none (keys an AT keyboard does
// not have, and F11, which the window keeps for full screen).
std::optional<run::keys::Key> KeyAt(SDL_Scancode scancode);

class KeyboardInput {
 public:
  // A key pressed or released: its bytes go to `out`.
  void Key(const SDL_KeyboardEvent& event, pc::Clock due, std::vector<pc::InputEvent>& out);
  // Text typed by the key pressed last in this batch.
  void Text(std::string_view utf8, std::vector<pc::InputEvent>& out) { keys_.Text(utf8, out); }
  // The window lost the keyboard: every key still held is released.
  void ReleaseAll(pc::Clock due, std::vector<pc::InputEvent>& out) { keys_.ReleaseAll(due, out); }
  // The batch of events is over; text in the next one has no key.
  void EndBatch() { keys_.EndBatch(); }

 private:
  run::keys::KeyboardInput keys_;
};

}  // namespace window
