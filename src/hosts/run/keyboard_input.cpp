/*
 * Turns presses at the positions of the host's keyboard into scan code events, and the text a
 * press typed into the code page 437 byte the BIOS is to store. Key() appends a key's events to
 * the caller's vector and remembers where its make code went; Text(), called after it with the
 * same vector, fills in the character there. So the text has to arrive before the caller empties
 * the vector or handles another key. held_ records which positions are down, so that releases
 * match presses and ReleaseAll() can let go of what is still held.
 */
#include "hosts/run/keyboard_input.h"

namespace run::keys {
namespace {

// Where two positions hold one AT key (the ISO keyboard's key by Enter,
// which browsers name as the US backslash), both name it.
constexpr KeyPosition kPositions[] = {
    {41, "Escape", "Esc"},
    {40, "Enter", "Enter"},
    {42, "Backspace", "Backspace"},
    {43, "Tab", "Tab"},
    {44, "Space", "Space"},
    {76, "Delete", "Del"},
    {73, "Insert", "Ins"},
    {74, "Home", "Home"},
    {77, "End", "End"},
    {75, "PageUp", "PgUp"},
    {78, "PageDown", "PgDn"},
    {82, "ArrowUp", "Up"},
    {81, "ArrowDown", "Down"},
    {80, "ArrowLeft", "Left"},
    {79, "ArrowRight", "Right"},
    {58, "F1", "F1"},
    {59, "F2", "F2"},
    {60, "F3", "F3"},
    {61, "F4", "F4"},
    {62, "F5", "F5"},
    {63, "F6", "F6"},
    {64, "F7", "F7"},
    {65, "F8", "F8"},
    {66, "F9", "F9"},
    {67, "F10", "F10"},
    {69, "F12", "F12"},
    {98, "Numpad0", "KP0"},
    {89, "Numpad1", "KP1"},
    {90, "Numpad2", "KP2"},
    {91, "Numpad3", "KP3"},
    {92, "Numpad4", "KP4"},
    {93, "Numpad5", "KP5"},
    {94, "Numpad6", "KP6"},
    {95, "Numpad7", "KP7"},
    {96, "Numpad8", "KP8"},
    {97, "Numpad9", "KP9"},
    {88, "NumpadEnter", "KPEnter"},
    {87, "NumpadAdd", "KP+"},
    {86, "NumpadSubtract", "KP-"},
    {85, "NumpadMultiply", "KP*"},
    {99, "NumpadDecimal", "KP."},
    {84, "NumpadDivide", "KP/"},
    {225, "ShiftLeft", "LShift"},
    {229, "ShiftRight", "RShift"},
    {224, "ControlLeft", "Ctrl"},
    {228, "ControlRight", "RCtrl"},
    {226, "AltLeft", "Alt"},
    {230, "AltRight", "RAlt"},
    {227, "MetaLeft", "LWin"},
    {231, "MetaRight", "RWin"},
    {101, "ContextMenu", "Menu"},
    {57, "CapsLock", "CapsLock"},
    {83, "NumLock", "NumLock"},
    {71, "ScrollLock", "ScrollLock"},
    {4, "KeyA", "A"},
    {5, "KeyB", "B"},
    {6, "KeyC", "C"},
    {7, "KeyD", "D"},
    {8, "KeyE", "E"},
    {9, "KeyF", "F"},
    {10, "KeyG", "G"},
    {11, "KeyH", "H"},
    {12, "KeyI", "I"},
    {13, "KeyJ", "J"},
    {14, "KeyK", "K"},
    {15, "KeyL", "L"},
    {16, "KeyM", "M"},
    {17, "KeyN", "N"},
    {18, "KeyO", "O"},
    {19, "KeyP", "P"},
    {20, "KeyQ", "Q"},
    {21, "KeyR", "R"},
    {22, "KeyS", "S"},
    {23, "KeyT", "T"},
    {24, "KeyU", "U"},
    {25, "KeyV", "V"},
    {26, "KeyW", "W"},
    {27, "KeyX", "X"},
    {28, "KeyY", "Y"},
    {29, "KeyZ", "Z"},
    {30, "Digit1", "1"},
    {31, "Digit2", "2"},
    {32, "Digit3", "3"},
    {33, "Digit4", "4"},
    {34, "Digit5", "5"},
    {35, "Digit6", "6"},
    {36, "Digit7", "7"},
    {37, "Digit8", "8"},
    {38, "Digit9", "9"},
    {39, "Digit0", "0"},
    {45, "Minus", "-"},
    {46, "Equal", "="},
    {54, "Comma", ","},
    {55, "Period", "."},
    {56, "Slash", "/"},
    {47, "BracketLeft", "["},
    {48, "BracketRight", "]"},
    {51, "Semicolon", ";"},
    {52, "Quote", "'"},
    {53, "Backquote", "`"},
    {49, "Backslash", "\\"},
    {50, "", "\\"},
    {100, "IntlBackslash", "Scan56"},
};

// Code page 437 above 7Fh for the characters a keyboard layout types: the
// accented letters and signs of 80h..AFh and the Greek letters and signs of
// E0h..FEh (the box pieces between are not typed).
struct Cp437Char {
  // Also used by kPlainLetters, where the byte is an ASCII letter rather than one from the upper
  // half.
  char32_t unicode;
  uint8_t byte;
};
// Searched from the start to the end, so the order is only for reading; characters 20h..7Eh are
// handled before the search and need no entry.
constexpr Cp437Char kCp437[] = {
    {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84}, {U'à', 0x85}, {U'å', 0x86}, {U'ç', 0x87},
    {U'ê', 0x88}, {U'ë', 0x89}, {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D}, {U'Ä', 0x8E}, {U'Å', 0x8F},
    {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93}, {U'ö', 0x94}, {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97},
    {U'ÿ', 0x98}, {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'¢', 0x9B}, {U'£', 0x9C}, {U'¥', 0x9D}, {U'₧', 0x9E}, {U'ƒ', 0x9F},
    {U'á', 0xA0}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ú', 0xA3}, {U'ñ', 0xA4}, {U'Ñ', 0xA5}, {U'ª', 0xA6}, {U'º', 0xA7},
    {U'¿', 0xA8}, {U'⌐', 0xA9}, {U'¬', 0xAA}, {U'½', 0xAB}, {U'¼', 0xAC}, {U'¡', 0xAD}, {U'«', 0xAE}, {U'»', 0xAF},
    {U'α', 0xE0}, {U'ß', 0xE1}, {U'Γ', 0xE2}, {U'π', 0xE3}, {U'Σ', 0xE4}, {U'σ', 0xE5}, {U'µ', 0xE6}, {U'τ', 0xE7},
    {U'Φ', 0xE8}, {U'Θ', 0xE9}, {U'Ω', 0xEA}, {U'δ', 0xEB}, {U'∞', 0xEC}, {U'φ', 0xED}, {U'ε', 0xEE}, {U'∩', 0xEF},
    {U'≡', 0xF0}, {U'±', 0xF1}, {U'≥', 0xF2}, {U'≤', 0xF3}, {U'⌠', 0xF4}, {U'⌡', 0xF5}, {U'÷', 0xF6}, {U'≈', 0xF7},
    {U'°', 0xF8}, {U'∙', 0xF9}, {U'·', 0xFA}, {U'√', 0xFB}, {U'ⁿ', 0xFC}, {U'²', 0xFD}, {U'■', 0xFE},
};

// Letters with marks that code page 437 lacks, as their plain letters: the
// South Slavic letters first, then the rest of Latin-1.
constexpr Cp437Char kPlainLetters[] = {
    {U'Č', 'C'}, {U'č', 'c'}, {U'Ć', 'C'}, {U'ć', 'c'}, {U'Đ', 'D'}, {U'đ', 'd'}, {U'Š', 'S'}, {U'š', 's'}, {U'Ž', 'Z'},
    {U'ž', 'z'}, {U'À', 'A'}, {U'Á', 'A'}, {U'Â', 'A'}, {U'Ã', 'A'}, {U'È', 'E'}, {U'Ê', 'E'}, {U'Ë', 'E'}, {U'Ì', 'I'},
    {U'Í', 'I'}, {U'Î', 'I'}, {U'Ï', 'I'}, {U'Ò', 'O'}, {U'Ó', 'O'}, {U'Ô', 'O'}, {U'Õ', 'O'}, {U'Ø', 'O'}, {U'Ù', 'U'},
    {U'Ú', 'U'}, {U'Û', 'U'}, {U'Ý', 'Y'}, {U'ã', 'a'}, {U'õ', 'o'}, {U'ø', 'o'}, {U'ý', 'y'}, {U'Ł', 'L'}, {U'ł', 'l'},
    {U'Ń', 'N'}, {U'ń', 'n'}, {U'Ś', 'S'}, {U'ś', 's'}, {U'Ź', 'Z'}, {U'ź', 'z'}, {U'Ż', 'Z'}, {U'ż', 'z'}, {U'Ą', 'A'},
    {U'ą', 'a'}, {U'Ę', 'E'}, {U'ę', 'e'}, {U'Ř', 'R'}, {U'ř', 'r'}, {U'Ě', 'E'}, {U'ě', 'e'}, {U'Ů', 'U'}, {U'ů', 'u'},
    {U'Ť', 'T'}, {U'ť', 't'}, {U'Ď', 'D'}, {U'ď', 'd'}, {U'Ň', 'N'}, {U'ň', 'n'}, {U'Ő', 'O'}, {U'ő', 'o'}, {U'Ű', 'U'},
    {U'ű', 'u'}, {U'Ğ', 'G'}, {U'ğ', 'g'}, {U'Ş', 'S'}, {U'ş', 's'}, {U'İ', 'I'}, {U'ı', 'i'},
};

// The first code point of UTF-8 text; 0 for none or a broken sequence.
char32_t FirstCodePoint(std::string_view s) {
  // The lead byte tells how many bytes follow and gives the top bits; each further byte adds six.
  // "é" is C3h A9h: 03h shifted left by 6 is C0h, plus 29h makes E9h.
  if (s.empty()) return 0;
  // A plain char may be signed, and the comparisons and shifts below need values 0..255.
  const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  int more = 0;
  char32_t cp = 0;
  if (lead < 0x80) return lead;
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
    // A continuation byte (80h..BFh) cannot start a character, nor can F8h and above.
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of text cut off inside a
  // character.
  if (s.size() < static_cast<std::size_t>(more) + 1) return 0;
  for (int i = 1; i <= more; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  return cp;
}

// Resolves each position's name to its key once, indexed by usage. Every usage in kPositions must
// be below kUsageCount, as the index is not checked here. A usage without an entry stays nullopt.
// Going through KeyByName keeps the scan codes out of this table, and "Scan56" works as a name
// although no key is called that.
struct PositionTable {
  std::array<std::optional<Key>, kUsageCount> keys{};
  PositionTable() {
    for (const KeyPosition& p : kPositions) keys[p.usage] = KeyByName(p.name);
  }
};

}  // namespace

// The span refers to a constant table, so it stays valid for the whole run.
std::span<const KeyPosition> KeyPositions() { return kPositions; }

// The table is built on the first call and shared by later ones. nullopt covers both a usage out
// of range and one that has no AT key.
std::optional<Key> KeyAtUsage(int usage) {
  static const PositionTable table;
  if (usage < 0 || usage >= kUsageCount) return std::nullopt;
  return table.keys[usage];
}

std::optional<int> UsageOfCode(std::string_view code) {
  // Refused before the search, so that it cannot match a position listed without a code.
  if (code.empty()) return std::nullopt;
  for (const KeyPosition& p : kPositions) {
    if (p.code == code) return p.usage;
  }
  return std::nullopt;
}

// Printable ASCII stays as it is, then code page 437 is tried, then the plain letter: 'é' gives
// 82h and 'Č' gives 'C'. The result 0 means there is nothing to store; it covers empty or broken
// text, control characters and characters in neither table, such as '€'.
uint8_t Cp437FromUtf8(std::string_view utf8) {
  const char32_t cp = FirstCodePoint(utf8);
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  for (const Cp437Char& c : kCp437) {
    if (c.unicode == cp) return c.byte;
  }
  for (const Cp437Char& c : kPlainLetters) {
    if (c.unicode == cp) return c.byte;
  }
  return 0;
}

// Appends one or two events to `out`, or none when the change is not to be sent. `command` marks a
// press whose text must not replace the BIOS's own translation.
void KeyboardInput::Key(int usage, bool down, bool repeat, bool command, pc::Clock due,
                        std::vector<pc::InputEvent>& out) {
  // Done before any return, so that text following a release, a repeat or an unknown key cannot
  // change the character of an earlier press.
  textTarget_.reset();
  if (usage < 0 || usage >= kUsageCount) return;
  // The host's repeats are dropped here, so a key held down gives a single make code.
  if (down && repeat) return;
  // A release of a key the game never saw pressed (held when the host got
  // the keyboard, or already released when it lost it) is not sent.
  if (!down && !held_[usage]) return;
  // The type needs its namespace because inside this class Key means the method.
  const std::optional<keys::Key> key = KeyAtUsage(usage);
  if (!key) return;
  // Set only once the position is known to have a key, so held_ marks only positions whose release
  // can be sent.
  held_[usage] = down;
  const KeyBytes bytes = KeyEvents(*key, down, due);
  for (int i = 0; i < bytes.count; ++i) out.push_back(bytes.events[i]);
  // The make code is the last event KeyEvents gives, after any E0h prefix, so it is the one at the
  // end of `out`. An index is kept rather than a pointer because the vector may move its events as
  // it grows.
  if (down && bytes.count > 0 && key->character == 0 && !command) textTarget_ = out.size() - 1;
}

// Gives the last press the character the host's layout typed. On a German keyboard the key at KeyY
// sends 15h, and the text "z" makes the BIOS store 'z' instead of the 'y' it would translate.
// `out` must still hold that press at its old place: the size test notices an emptied vector, not
// one filled anew.
void KeyboardInput::Text(std::string_view utf8, std::vector<pc::InputEvent>& out) {
  if (!textTarget_ || *textTarget_ >= out.size()) return;
  const uint8_t c = Cp437FromUtf8(utf8);
  // Text with no byte in the code page leaves the character 0, and the BIOS translates the key as
  // a US keyboard does.
  if (c != 0) out[*textTarget_].character = c;
  // A press takes one text; a second one before the next press is ignored.
  textTarget_.reset();
}

// Sends a release for each position still down, in order of usage and all due at the same moment.
// A second call adds nothing.
void KeyboardInput::ReleaseAll(pc::Clock due, std::vector<pc::InputEvent>& out) {
  textTarget_.reset();
  for (int usage = 0; usage < kUsageCount; ++usage) {
    if (!held_[usage]) continue;
    // With the mark cleared, the host's own release of this key, should it still come, is dropped
    // by Key() and the game does not get it twice.
    held_[usage] = false;
    if (const std::optional<keys::Key> key = KeyAtUsage(usage)) {
      const KeyBytes bytes = KeyEvents(*key, false, due);
      for (int i = 0; i < bytes.count; ++i) out.push_back(bytes.events[i]);
    }
  }
}

}  // namespace run::keys
