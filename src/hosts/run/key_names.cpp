/*
 * Turns key names and typed characters into scan codes, scan codes back into names, and a key's
 * press or release into input events. Two constant tables carry the data: one pairs names with
 * keys, the other lays out the characters of the keyboard's rows. KeyByName and KeyForCharacter
 * produce a Key, KeyEvents takes one and yields the bytes to send, and KeyName goes the other way
 * for writing a script. Nothing here keeps state between calls, so the functions can be called in
 * any order.
 */
#include "hosts/run/key_names.h"

#include <array>
#include <cstdio>

namespace run::keys {
namespace {

// Searches run through the table from the top, so the order of entries decides which name a code
// gets.
struct NamedKey {
  std::string_view name;
  Key key;
};

// A character of 0 leaves the translation to the BIOS; "+" is the one entry below that sets its
// own.
constexpr Key Plain(uint8_t code, uint8_t character = 0) { return Key{code, false, character}; }
constexpr Key Extended(uint8_t code) { return Key{code, true, 0}; }

// The first entry for a code is its canonical name, so the script names come
// before the extra ones.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", Plain(0x01)},
    {"Enter", Plain(0x1C)},
    {"Backspace", Plain(0x0E)},
    {"Tab", Plain(0x0F)},
    {"Space", Plain(0x39)},
    {"Del", Extended(0x53)},
    {"Ins", Extended(0x52)},
    {"Home", Extended(0x47)},
    {"End", Extended(0x4F)},
    {"PgUp", Extended(0x49)},
    {"PgDn", Extended(0x51)},
    {"Up", Extended(0x48)},
    {"Down", Extended(0x50)},
    {"Left", Extended(0x4B)},
    {"Right", Extended(0x4D)},
    {"F1", Plain(0x3B)},
    {"F2", Plain(0x3C)},
    {"F3", Plain(0x3D)},
    {"F4", Plain(0x3E)},
    {"F5", Plain(0x3F)},
    {"F6", Plain(0x40)},
    {"F7", Plain(0x41)},
    {"F8", Plain(0x42)},
    {"F9", Plain(0x43)},
    {"F10", Plain(0x44)},
    {"F11", Plain(0x57)},
    {"F12", Plain(0x58)},
    {"KP0", Plain(0x52)},
    {"KP1", Plain(0x4F)},
    {"KP2", Plain(0x50)},
    {"KP3", Plain(0x51)},
    {"KP4", Plain(0x4B)},
    {"KP5", Plain(0x4C)},
    {"KP6", Plain(0x4D)},
    {"KP7", Plain(0x47)},
    {"KP8", Plain(0x48)},
    {"KP9", Plain(0x49)},
    {"KPEnter", Extended(0x1C)},
    {"KP+", Plain(0x4E)},
    {"KP-", Plain(0x4A)},
    {"LShift", Plain(0x2A)},
    {"RShift", Plain(0x36)},
    {"Ctrl", Plain(0x1D)},
    {"Alt", Plain(0x38)},
    {"A", Plain(0x1E)},
    {"B", Plain(0x30)},
    {"C", Plain(0x2E)},
    {"D", Plain(0x20)},
    {"E", Plain(0x12)},
    {"F", Plain(0x21)},
    {"G", Plain(0x22)},
    {"H", Plain(0x23)},
    {"I", Plain(0x17)},
    {"J", Plain(0x24)},
    {"K", Plain(0x25)},
    {"L", Plain(0x26)},
    {"M", Plain(0x32)},
    {"N", Plain(0x31)},
    {"O", Plain(0x18)},
    {"P", Plain(0x19)},
    {"Q", Plain(0x10)},
    {"R", Plain(0x13)},
    {"S", Plain(0x1F)},
    {"T", Plain(0x14)},
    {"U", Plain(0x16)},
    {"V", Plain(0x2F)},
    {"W", Plain(0x11)},
    {"X", Plain(0x2D)},
    {"Y", Plain(0x15)},
    {"Z", Plain(0x2C)},
    {"1", Plain(0x02)},
    {"2", Plain(0x03)},
    {"3", Plain(0x04)},
    {"4", Plain(0x05)},
    {"5", Plain(0x06)},
    {"6", Plain(0x07)},
    {"7", Plain(0x08)},
    {"8", Plain(0x09)},
    {"9", Plain(0x0A)},
    {"0", Plain(0x0B)},
    // The main-row key right of 0 types '-'; the next one types '+' only
    // with shift, so "+" gives the BIOS its character outright.
    {"+", Plain(0x0D, '+')},
    {"-", Plain(0x0C)},
    {",", Plain(0x33)},
    {".", Plain(0x34)},
    {"/", Plain(0x35)},
    // The rest of a US keyboard.
    {"=", Plain(0x0D)},
    {"[", Plain(0x1A)},
    {"]", Plain(0x1B)},
    {";", Plain(0x27)},
    {"'", Plain(0x28)},
    {"`", Plain(0x29)},
    {"\\", Plain(0x2B)},
    {"KP*", Plain(0x37)},
    {"KP.", Plain(0x53)},
    {"KP/", Extended(0x35)},
    {"CapsLock", Plain(0x3A)},
    {"NumLock", Plain(0x45)},
    {"ScrollLock", Plain(0x46)},
    {"RCtrl", Extended(0x1D)},
    {"RAlt", Extended(0x38)},
    {"LWin", Extended(0x5B)},
    {"RWin", Extended(0x5C)},
    {"Menu", Extended(0x5D)},
};

// Folds ASCII letters only, so matching does not depend on the locale.
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Comparing the sizes first keeps b[i] in range in the loop.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Returns 0..15, or -1 for a character that is no hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Two hex digits at text[at].
int HexByte(std::string_view text, std::size_t at) {
  // The caller has checked that at + 1 is inside the text. "5B" gives 5 * 16 + 11 = 91; one bad
  // digit makes the whole byte -1.
  int hi = HexDigit(text[at]), lo = HexDigit(text[at + 1]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The US keyboard's rows: what each key types without and with shift,
// from the key whose make code is the row's first.
struct TypingRow {
  // A key's make code is firstCode plus its place in the string, so both strings must list the
  // keys in the order of their codes, without gaps, and line up with each other.
  uint8_t firstCode;
  std::string_view plain, shifted;
};
constexpr TypingRow kTypingRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

}  // namespace

// Tries the table first, then the numeric forms: "Scan1E" gives the same key as "A", and
// "ScanE048" the same as "Up".
std::optional<Key> KeyByName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (SameName(k.name, name)) return k.key;
  }
  if (name.size() >= 4 && SameName(name.substr(0, 4), "scan")) {
    std::string_view hex = name.substr(4);
    if (hex.size() == 2) {
      int code = HexByte(hex, 0);
      // Codes from 80h up are refused because that bit marks a release; the -1 of a bad digit
      // fails here too.
      if (code >= 0 && code < 0x80) return Plain(static_cast<uint8_t>(code));
    } else if (hex.size() == 4 && HexByte(hex, 0) == kExtendedPrefix) {
      int code = HexByte(hex, 2);
      if (code >= 0 && code < 0x80) return Extended(static_cast<uint8_t>(code));
    }
  }
  return std::nullopt;
}

// An entry with the very character wins at once; otherwise the first entry without a character is
// kept as the fallback. For 0Dh, '+' gives "+" and 0 gives "=", both with characterNamed true,
// while '=' gives "=" with false: the caller must then state the character separately.
std::string KeyName(uint8_t code, bool extended, uint8_t character, bool* characterNamed) {
  const NamedKey* plain = nullptr;
  for (const NamedKey& k : kNamedKeys) {
    if (k.key.code != code || k.key.extended != extended) continue;
    if (character != 0 && k.key.character == character) {
      if (characterNamed) *characterNamed = true;
      return std::string(k.name);
    }
    // Skips entries that carry some other character, since their name would claim a character this
    // key does not have.
    if (k.key.character == 0 && plain == nullptr) plain = &k;
  }
  if (characterNamed) *characterNamed = character == 0;
  if (plain) return std::string(plain->name);
  char buf[16];
  // The mask keeps the code within what KeyByName accepts, so the name reads back as a key.
  std::snprintf(buf, sizeof buf, extended ? "ScanE0%02X" : "Scan%02X", static_cast<unsigned>(code & 0x7F));
  return buf;
}

// Finds the character in either half of a row and adds its place to the row's first code: '+' is
// at 11 in the first row, so 02h + 11 = 0Dh. 'a' and 'A' both give 1Eh and differ only in the
// character carried. A character in no row gives nullopt.
std::optional<Key> KeyForCharacter(char c) {
  for (const TypingRow& row : kTypingRows) {
    for (std::string_view keysOfRow : {row.plain, row.shifted}) {
      std::size_t at = keysOfRow.find(c);
      if (at != std::string_view::npos) {
        return Plain(static_cast<uint8_t>(row.firstCode + at), static_cast<uint8_t>(c));
      }
    }
  }
  return std::nullopt;
}

// Pressing Up gives E0h 48h, releasing it E0h C8h. Both bytes have the same due time, so they must
// be posted in array order for the prefix to come first.
KeyBytes KeyEvents(Key key, bool down, pc::Clock due) {
  KeyBytes out;
  auto add = [&](uint8_t byte, uint8_t character) {
    pc::InputEvent& ev = out.events[out.count++];
    ev.kind = pc::InputEvent::Kind::ScanCode;
    ev.due = due;
    ev.code = byte;
    ev.character = character;
  };
  if (key.extended) add(kExtendedPrefix, 0);
  // Clears the top bit so that `down` alone decides whether the byte is a make or a release code.
  const uint8_t make = key.code & 0x7F;
  add(down ? make : static_cast<uint8_t>(make | kReleaseBit), down ? key.character : 0);
  return out;
}

}  // namespace run::keys
