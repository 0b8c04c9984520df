/*
 * Turns SDL key and text events into key events for the PC model. Key looks up the physical
 * position, appends the key's events to the caller's list and notes in textTarget_ which one may
 * take a character; Text then converts the typed UTF-8 to a code page 437 byte and writes it
 * there. held_ marks the keys whose press was sent, so that releases match presses and ReleaseAll
 * knows what is still down. textTarget_ is an index into the list, so Key and Text need the same
 * list, and EndBatch must be called before it is emptied.
 */
#include "platform/host_sdl/keyboard_input.h"

#include <algorithm>

namespace host_sdl {
namespace {

// Physical key positions to the names of the key table. Where SDL has two
// positions for one AT key (the ISO keyboard's key by Enter), both name it.
struct ScancodeName {
  SDL_Scancode scancode;
  std::string_view name;
};
// A position missing here yields no key, and KeyboardInput::Key sends nothing for it. The names
// are looked up with run::keys::KeyByName, so their spelling has to match its table.
constexpr ScancodeName kScancodeNames[] = {
    {SDL_SCANCODE_ESCAPE, "Esc"},
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_DELETE, "Del"},
    {SDL_SCANCODE_INSERT, "Ins"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEUP, "PgUp"},
    {SDL_SCANCODE_PAGEDOWN, "PgDn"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_KP_0, "KP0"},
    {SDL_SCANCODE_KP_1, "KP1"},
    {SDL_SCANCODE_KP_2, "KP2"},
    {SDL_SCANCODE_KP_3, "KP3"},
    {SDL_SCANCODE_KP_4, "KP4"},
    {SDL_SCANCODE_KP_5, "KP5"},
    {SDL_SCANCODE_KP_6, "KP6"},
    {SDL_SCANCODE_KP_7, "KP7"},
    {SDL_SCANCODE_KP_8, "KP8"},
    {SDL_SCANCODE_KP_9, "KP9"},
    {SDL_SCANCODE_KP_ENTER, "KPEnter"},
    {SDL_SCANCODE_KP_PLUS, "KP+"},
    {SDL_SCANCODE_KP_MINUS, "KP-"},
    {SDL_SCANCODE_KP_MULTIPLY, "KP*"},
    {SDL_SCANCODE_KP_PERIOD, "KP."},
    {SDL_SCANCODE_KP_DIVIDE, "KP/"},
    {SDL_SCANCODE_LSHIFT, "LShift"},
    {SDL_SCANCODE_RSHIFT, "RShift"},
    {SDL_SCANCODE_LCTRL, "Ctrl"},
    {SDL_SCANCODE_RCTRL, "RCtrl"},
    {SDL_SCANCODE_LALT, "Alt"},
    {SDL_SCANCODE_RALT, "RAlt"},
    {SDL_SCANCODE_LGUI, "LWin"},
    {SDL_SCANCODE_RGUI, "RWin"},
    {SDL_SCANCODE_APPLICATION, "Menu"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_A, "A"},
    {SDL_SCANCODE_B, "B"},
    {SDL_SCANCODE_C, "C"},
    {SDL_SCANCODE_D, "D"},
    {SDL_SCANCODE_E, "E"},
    {SDL_SCANCODE_F, "F"},
    {SDL_SCANCODE_G, "G"},
    {SDL_SCANCODE_H, "H"},
    {SDL_SCANCODE_I, "I"},
    {SDL_SCANCODE_J, "J"},
    {SDL_SCANCODE_K, "K"},
    {SDL_SCANCODE_L, "L"},
    {SDL_SCANCODE_M, "M"},
    {SDL_SCANCODE_N, "N"},
    {SDL_SCANCODE_O, "O"},
    {SDL_SCANCODE_P, "P"},
    {SDL_SCANCODE_Q, "Q"},
    {SDL_SCANCODE_R, "R"},
    {SDL_SCANCODE_S, "S"},
    {SDL_SCANCODE_T, "T"},
    {SDL_SCANCODE_U, "U"},
    {SDL_SCANCODE_V, "V"},
    {SDL_SCANCODE_W, "W"},
    {SDL_SCANCODE_X, "X"},
    {SDL_SCANCODE_Y, "Y"},
    {SDL_SCANCODE_Z, "Z"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_BACKSLASH, "\\"},
    {SDL_SCANCODE_NONUSHASH, "\\"},
    // The ISO keyboard's extra key left of Z has no name of its own.
    {SDL_SCANCODE_NONUSBACKSLASH, "Scan56"},
};

// Code page 437 above 7Fh for the characters a keyboard layout types: the
// accented letters and signs of 80h..AFh and the Greek letters and signs of
// E0h..FEh (the box pieces between are not typed).
struct Cp437Char {
  char32_t unicode;
  // In kPlainLetters this holds a plain ASCII letter instead of a code above 7Fh.
  uint8_t byte;
};
constexpr Cp437Char kCp437[] = {
    {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84}, {U'à', 0x85}, {U'å', 0x86},
    {U'ç', 0x87}, {U'ê', 0x88}, {U'ë', 0x89}, {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D},
    {U'Ä', 0x8E}, {U'Å', 0x8F}, {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93}, {U'ö', 0x94},
    {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97}, {U'ÿ', 0x98}, {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'¢', 0x9B},
    {U'£', 0x9C}, {U'¥', 0x9D}, {U'₧', 0x9E}, {U'ƒ', 0x9F}, {U'á', 0xA0}, {U'í', 0xA1}, {U'ó', 0xA2},
    {U'ú', 0xA3}, {U'ñ', 0xA4}, {U'Ñ', 0xA5}, {U'ª', 0xA6}, {U'º', 0xA7}, {U'¿', 0xA8}, {U'⌐', 0xA9},
    {U'¬', 0xAA}, {U'½', 0xAB}, {U'¼', 0xAC}, {U'¡', 0xAD}, {U'«', 0xAE}, {U'»', 0xAF}, {U'α', 0xE0},
    {U'ß', 0xE1}, {U'Γ', 0xE2}, {U'π', 0xE3}, {U'Σ', 0xE4}, {U'σ', 0xE5}, {U'µ', 0xE6}, {U'τ', 0xE7},
    {U'Φ', 0xE8}, {U'Θ', 0xE9}, {U'Ω', 0xEA}, {U'δ', 0xEB}, {U'∞', 0xEC}, {U'φ', 0xED}, {U'ε', 0xEE},
    {U'∩', 0xEF}, {U'≡', 0xF0}, {U'±', 0xF1}, {U'≥', 0xF2}, {U'≤', 0xF3}, {U'⌠', 0xF4}, {U'⌡', 0xF5},
    {U'÷', 0xF6}, {U'≈', 0xF7}, {U'°', 0xF8}, {U'∙', 0xF9}, {U'·', 0xFA}, {U'√', 0xFB}, {U'ⁿ', 0xFC},
    {U'²', 0xFD}, {U'■', 0xFE},
};

// Letters with marks that code page 437 lacks, as their plain letters: the
// South Slavic letters first, then the rest of Latin-1.
constexpr Cp437Char kPlainLetters[] = {
    {U'Č', 'C'}, {U'č', 'c'}, {U'Ć', 'C'}, {U'ć', 'c'}, {U'Đ', 'D'}, {U'đ', 'd'}, {U'Š', 'S'}, {U'š', 's'},
    {U'Ž', 'Z'}, {U'ž', 'z'}, {U'À', 'A'}, {U'Á', 'A'}, {U'Â', 'A'}, {U'Ã', 'A'}, {U'È', 'E'}, {U'Ê', 'E'},
    {U'Ë', 'E'}, {U'Ì', 'I'}, {U'Í', 'I'}, {U'Î', 'I'}, {U'Ï', 'I'}, {U'Ò', 'O'}, {U'Ó', 'O'}, {U'Ô', 'O'},
    {U'Õ', 'O'}, {U'Ø', 'O'}, {U'Ù', 'U'}, {U'Ú', 'U'}, {U'Û', 'U'}, {U'Ý', 'Y'}, {U'ã', 'a'}, {U'õ', 'o'},
    {U'ø', 'o'}, {U'ý', 'y'}, {U'Ł', 'L'}, {U'ł', 'l'}, {U'Ń', 'N'}, {U'ń', 'n'}, {U'Ś', 'S'}, {U'ś', 's'},
    {U'Ź', 'Z'}, {U'ź', 'z'}, {U'Ż', 'Z'}, {U'ż', 'z'}, {U'Ą', 'A'}, {U'ą', 'a'}, {U'Ę', 'E'}, {U'ę', 'e'},
    {U'Ř', 'R'}, {U'ř', 'r'}, {U'Ě', 'E'}, {U'ě', 'e'}, {U'Ů', 'U'}, {U'ů', 'u'}, {U'Ť', 'T'}, {U'ť', 't'},
    {U'Ď', 'D'}, {U'ď', 'd'}, {U'Ň', 'N'}, {U'ň', 'n'}, {U'Ő', 'O'}, {U'ő', 'o'}, {U'Ű', 'U'}, {U'ű', 'u'},
    {U'Ğ', 'G'}, {U'ğ', 'g'}, {U'Ş', 'S'}, {U'ş', 's'}, {U'İ', 'I'}, {U'ı', 'i'},
};

// The first code point of UTF-8 text; 0 for none or a broken sequence.
char32_t FirstCodePoint(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  int more = 0;
  char32_t cp = 0;
  if (lead < 0x80) return lead;
  // The lead byte's high bits tell how many bytes follow, and its low bits start the value. For č
  // (C4h 8Dh) one byte follows and cp starts as 4; the loop then makes 4 << 6 | 0Dh = 10Dh.
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else {
    // A continuation byte (80h..BFh) in first place, or F8h and above, cannot start a character.
    return 0;
  }
  // Text cut off in the middle of a character is refused here, before the loop reads past its end.
  if (s.size() < static_cast<std::size_t>(more) + 1) return 0;
  for (int i = 1; i <= more; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  return cp;
}

// Names resolved once into an array indexed by scancode, so that a key event costs one array read
// instead of a search by name.
struct ScancodeTable {
  std::array<std::optional<run::keys::Key>, SDL_NUM_SCANCODES> keys{};
  ScancodeTable() {
    for (const ScancodeName& n : kScancodeNames) keys[n.scancode] = run::keys::KeyByName(n.name);
  }
};

}  // namespace

std::optional<run::keys::Key> KeyAt(SDL_Scancode scancode) {
  // Built on the first call and kept for the rest of the run.
  static const ScancodeTable table;
  // The scancode comes from outside and is used as an index, so it is checked first.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  return table.keys[scancode];
}

uint8_t Cp437FromUtf8(std::string_view utf8) {
  const char32_t cp = FirstCodePoint(utf8);
  // Printable ASCII is the same in code page 437. Control characters, DEL and the 0 of broken text
  // match neither table below and end as 0.
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (const Cp437Char& c : kCp437) {
    if (c.unicode == cp) return c.byte;
  }
  // Searched second, so a letter the code page does have keeps its mark: é gives 82h from the
  // first table, while č is found only here and gives c.
  for (const Cp437Char& c : kPlainLetters) {
    if (c.unicode == cp) return c.byte;
  }
  return 0;
}

void KeyboardInput::Key(const SDL_KeyboardEvent& event, pc::Clock due, std::vector<pc::InputEvent>& out) {
  // Cleared before any early return, so that text following an auto-repeat, a release or an
  // unknown key cannot land on an earlier key's event.
  textTarget_.reset();
  const SDL_Scancode sc = event.keysym.scancode;
  if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
  const bool down = event.type == SDL_KEYDOWN;
  if (down && event.repeat) return;
  // A release of a key the game never saw pressed (held when the window got
  // the keyboard, or already released on focus loss) is not sent.
  if (!down && !held_[sc]) return;
  const std::optional<run::keys::Key> key = KeyAt(sc);
  if (!key) return;
  // Set only after the key is known to have an AT code, so a true entry means its press went to
  // `out`.
  held_[sc] = down;
  const run::keys::KeyBytes bytes = run::keys::KeyEvents(*key, down, due);
  for (int i = 0; i < bytes.count; ++i) out.push_back(bytes.events[i]);
  // With the left Alt or Ctrl held the BIOS makes the key a command, not a
  // character; AltGr (right Alt) is how many layouts type their signs.
  const Uint16 mod = event.keysym.mod;
  // KMOD_CTRL covers both Ctrl keys. Windows reports AltGr as left Ctrl plus right Alt, so Ctrl
  // does not count while right Alt or the mode key is down: Ctrl+C is a command, AltGr+Q on a
  // German keyboard types @. Left Alt makes a command whatever else is held.
  const bool command = (mod & KMOD_LALT) || ((mod & KMOD_CTRL) && !(mod & (KMOD_RALT | KMOD_MODE)));
  // The last event added is the one that takes the text, so a prefix byte before it stays
  // untouched: if `out` held 3 events and the key added 2, the target is index 4. A key that
  // already has a character of its own keeps it.
  if (down && bytes.count > 0 && key->character == 0 && !command) textTarget_ = out.size() - 1;
}

void KeyboardInput::Text(std::string_view utf8, std::vector<pc::InputEvent>& out) {
  // The size check guards against a list that has become shorter since Key stored the index.
  if (!textTarget_ || *textTarget_ >= out.size()) return;
  const uint8_t c = Cp437FromUtf8(utf8);
  // A character with no code page 437 equivalent leaves the event as Key made it.
  if (c != 0) out[*textTarget_].character = c;
  // One press takes one text event; a second one before the next key is dropped.
  textTarget_.reset();
}

void KeyboardInput::ReleaseAll(pc::Clock due, std::vector<pc::InputEvent>& out) {
  textTarget_.reset();
  // Releases go out in scancode order, not in the order of the presses, and all carry the same
  // time.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (!held_[sc]) continue;
    // With the mark cleared, the real key-up that may still arrive later is ignored by Key, so the
    // game does not get a second release.
    held_[sc] = false;
    if (const std::optional<run::keys::Key> key = KeyAt(static_cast<SDL_Scancode>(sc))) {
      const run::keys::KeyBytes bytes = run::keys::KeyEvents(*key, false, due);
      for (int i = 0; i < bytes.count; ++i) out.push_back(bytes.events[i]);
    }
  }
}

}  // namespace host_sdl
