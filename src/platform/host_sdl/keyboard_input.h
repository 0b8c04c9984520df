// The window's keyboard as an AT keyboard: SDL key events become set-1
// scan codes (press and release, with the E0h prefix of the extended keys),
// and the character the user's layout typed rides on the make code, so that
// the BIOS buffer follows the layout while the game's table of held keys
// sees the physical key.
#pragma once

#include "platform/host_side.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/run/key_names.h"
#include "platform/pc/machine.h"

namespace host_sdl {

// The AT key at a physical key position, or none (keys an AT keyboard does
// not have, and F11, which the window keeps for full screen).
std::optional<run::keys::Key> KeyAt(SDL_Scancode scancode);

// The code page 437 byte for the first character of UTF-8 text, 0 when the
// code page has no such character. Letters with marks the code page lacks
// become their plain letter (č gives c), as a DOS user would have typed them.
uint8_t Cp437FromUtf8(std::string_view utf8);

class KeyboardInput {
 public:
  // A key pressed or released: its bytes go to `out`. Auto-repeat is left
  // out (the game sees a held key as held) and so are keys with no AT code.
  void Key(const SDL_KeyboardEvent& event, pc::Clock due, std::vector<pc::InputEvent>& out);
  // Text typed by the key pressed last in this batch: it becomes that make
  // code's character. Text with no key just before it (an input method
  // composing) is dropped.
  void Text(std::string_view utf8, std::vector<pc::InputEvent>& out);
  // The window lost the keyboard: every key still held is released, or the
  // game would see it held for ever.
  void ReleaseAll(pc::Clock due, std::vector<pc::InputEvent>& out);
  // The batch of events is over; text in the next one has no key.
  void EndBatch() { textTarget_.reset(); }

 private:
  std::array<bool, SDL_NUM_SCANCODES> held_{};
  std::optional<std::size_t> textTarget_;  // index in `out` of the make code text may go to
};

}  // namespace host_sdl
