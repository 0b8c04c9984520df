// The pictures of the setup screen's control icons, 16 x 16 characters each,
// as text art: which characters are lit depends on the control shown, so
// that one picture serves several controls.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace game {

using IconPicture = std::array<std::string_view, 16>;

// A joystick; a computer screen whose face fills in with its skill ("#"
// frame, "*" eyes, "+" mouth); a keyboard with the keypad drawn in "+" and
// the letter keys in "*", so that each team's half of the keyboard lights up.
constexpr int16_t kJoystickIcon = 0, kComputerIcon = 1, kKeyboardIcon = 2;
extern const std::array<IconPicture, 3> ControlIconArt;

}  // namespace game
