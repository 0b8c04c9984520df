// The keys of an AT keyboard as the keyboard controller sends them (scan
// code set 1), by the names input scripts use. This table is the one place
// these codes live: the scripts, the recorder and the window's keyboard all
// go through it.
//
// The separate cursor keys (Up Down Left Right Home End PgUp PgDn Ins Del),
// keypad Enter and the right-hand Ctrl and Alt are extended keys: the
// keyboard sends E0h before the make code and before the release code
// (make | 80h). The keypad digits send the plain codes, so KP8 and Up differ
// only by that prefix.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/pc/machine.h"

namespace run::keys {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kReleaseBit = 0x80;

struct Key {
  uint8_t code = 0;       // make code, 01h..7Fh
  bool extended = false;  // sent with the E0h prefix
  uint8_t character = 0;  // what the BIOS is to store; 0 = as a US keyboard translates the code
  friend constexpr bool operator==(Key, Key) = default;
};

// A key by name, without regard to case. The scripts' names are Esc Enter
// Backspace Tab Space Del Ins Home End PgUp PgDn Up Down Left Right F1..F12
// KP0..KP9 KPEnter KP+ KP- LShift RShift Ctrl Alt, A..Z, 0..9 and + - , . /;
// the rest of a US keyboard has names too, so that a recording of a windowed
// run reads well. Besides the names, "ScanXX" and "ScanE0XX" (two hex
// digits) name any code, for keys without a name.
std::optional<Key> KeyByName(std::string_view name);

// The canonical name of a code: a named key whose character is `character`
// when there is one (so 0Dh with '+' is "+"), else the named key with
// character 0, else "ScanXX" / "ScanE0XX". `characterNamed` tells whether
// the name already says the character.
std::string KeyName(uint8_t code, bool extended, uint8_t character, bool* characterNamed = nullptr);

// The key a US keyboard types `c` with (32..126), carrying `c` itself as the
// character so that the BIOS stores exactly it. Shift is not pressed.
std::optional<Key> KeyForCharacter(char c);

// The bytes a press (down) or release of `key` sends, 1 or 2 of them, as
// ScanCode events due at `due`. Only the make code carries the character.
struct KeyBytes {
  pc::InputEvent events[2];
  int count = 0;
};
KeyBytes KeyEvents(Key key, bool down, pc::Clock due);

}  // namespace run::keys
