// A host's keyboard as an AT keyboard: physical key positions become set-1
// scan codes (press and release, with the E0h prefix of the extended keys),
// and the character the user's layout typed rides on the make code, so
// that the BIOS buffer follows the layout while the game's table of held
// keys sees the physical key. The window and the browser page both come
// through here; each names a key position its own way (SDL's scancodes are
// the USB usage numbers, the browser's KeyboardEvent.code is a name).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/hosts_side.h"
#include "machine/pc/machine.h"
#include "hosts/run/key_names.h"

namespace run::keys {

// A key position: its USB usage number, the browser's name for it ("" for
// none of its own) and the name of the AT key there.
struct KeyPosition {
  uint16_t usage;
  std::string_view code;
  std::string_view name;
};

// Every position an AT keyboard has a key at. F11 is not among them: the
// window and the page keep it for full screen.
std::span<const KeyPosition> KeyPositions();

// Usage numbers run below this.
constexpr int kUsageCount = 256;

// The AT key at a position, or none.
std::optional<Key> KeyAtUsage(int usage);
// The usage number of a browser key name, or none.
std::optional<int> UsageOfCode(std::string_view code);

// The code page 437 byte for the first character of UTF-8 text, 0 when the
// code page has no such character. Letters with marks the code page lacks
// become their plain letter (č gives c), as a DOS user would have typed them.
uint8_t Cp437FromUtf8(std::string_view utf8);

class KeyboardInput {
 public:
  // A key pressed or released at a position: its bytes go to `out`.
  // Auto-repeat is left out (the game sees a held key as held), and so are
  // positions with no AT key. `command`: a modifier is held that makes the
  // key a command for the BIOS (the left Alt, or Ctrl without AltGr), so
  // that text the key typed is not its character.
  void Key(int usage, bool down, bool repeat, bool command, pc::Clock due, std::vector<pc::InputEvent>& out);
  // Text typed by the key pressed last in this batch: it becomes that make
  // code's character. Text with no key just before it (an input method
  // composing) is dropped.
  void Text(std::string_view utf8, std::vector<pc::InputEvent>& out);
  // The host lost the keyboard: every key still held is released, or the
  // game would see it held for ever.
  void ReleaseAll(pc::Clock due, std::vector<pc::InputEvent>& out);
  // The batch of events is over; text in the next one has no key.
  void EndBatch() { textTarget_.reset(); }

 private:
  std::array<bool, kUsageCount> held_{};
  std::optional<std::size_t> textTarget_;  // index in `out` of the make code text may go to
};

}  // namespace run::keys
