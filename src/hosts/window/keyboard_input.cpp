#include "hosts/window/keyboard_input.h"

namespace window {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_KP_0 == 98 && SDL_SCANCODE_LCTRL == 224,
              "SDL's scancodes are the USB usage numbers");
static_assert(SDL_NUM_SCANCODES >= run::keys::kUsageCount);

std::optional<run::keys::Key> KeyAt(SDL_Scancode scancode) { return run::keys::KeyAtUsage(scancode); }

void KeyboardInput::Key(const SDL_KeyboardEvent& event, pc::Clock due, std::vector<pc::InputEvent>& out) {
  // With the left Alt or Ctrl held the BIOS makes the key a command, not a
  // character; AltGr (right Alt) is how many layouts type their signs.
  const Uint16 mod = event.keysym.mod;
  const bool command = (mod & KMOD_LALT) || ((mod & KMOD_CTRL) && !(mod & (KMOD_RALT | KMOD_MODE)));
  keys_.Key(event.keysym.scancode, event.type == SDL_KEYDOWN, event.repeat != 0, command, due, out);
}

}  // namespace window
