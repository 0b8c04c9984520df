/*
 * Checks the key table in both directions: names and typed characters to keys, keys to the scan
 * code bytes of a press or release, and keys back to names. A key found by KeyByName goes either
 * through KeyEvents, whose events the Bytes helper flattens for comparison, or through KeyName,
 * which must return the name it started from. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/run/key_names.h"

namespace {

// Flattens one press or release into its codes in sending order, checking on the way that each
// event, a prefix included, is a scan code due at the time passed in. The checks are EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<int> Bytes(run::keys::Key key, bool down) {
  run::keys::KeyBytes b = run::keys::KeyEvents(key, down, 1234);
  std::vector<int> out;
  for (int i = 0; i < b.count; ++i) {
    EXPECT_EQ(b.events[i].kind, pc::InputEvent::Kind::ScanCode);
    EXPECT_EQ(b.events[i].due, 1234);
    out.push_back(b.events[i].code);
  }
  return out;
}

struct KeyCase {
  const char* name;
  std::vector<int> press, release;
  int character;  // on the make code
};

TEST(KeyNames, NamesToTheBytesAnAtKeyboardSends) {
  // A release is the press code with its top bit set, 0x48 giving 0xC8, while the 0xE0 prefix
  // stays as it is. Up and KP8 share 0x48, so only the prefix tells them apart. "up" and "q" show
  // that case does not matter, and the Scan names give a code directly in hex, with E0 in front
  // for an extended key.
  const KeyCase cases[] = {
      {"Up", {0xE0, 0x48}, {0xE0, 0xC8}, 0},
      {"Down", {0xE0, 0x50}, {0xE0, 0xD0}, 0},
      {"Left", {0xE0, 0x4B}, {0xE0, 0xCB}, 0},
      {"Right", {0xE0, 0x4D}, {0xE0, 0xCD}, 0},
      {"Home", {0xE0, 0x47}, {0xE0, 0xC7}, 0},
      {"End", {0xE0, 0x4F}, {0xE0, 0xCF}, 0},
      {"PgUp", {0xE0, 0x49}, {0xE0, 0xC9}, 0},
      {"PgDn", {0xE0, 0x51}, {0xE0, 0xD1}, 0},
      {"Ins", {0xE0, 0x52}, {0xE0, 0xD2}, 0},
      {"Del", {0xE0, 0x53}, {0xE0, 0xD3}, 0},
      {"KPEnter", {0xE0, 0x1C}, {0xE0, 0x9C}, 0},
      {"KP7", {0x47}, {0xC7}, 0},
      {"KP8", {0x48}, {0xC8}, 0},
      {"KP9", {0x49}, {0xC9}, 0},
      {"KP4", {0x4B}, {0xCB}, 0},
      {"KP5", {0x4C}, {0xCC}, 0},
      {"KP6", {0x4D}, {0xCD}, 0},
      {"KP1", {0x4F}, {0xCF}, 0},
      {"KP2", {0x50}, {0xD0}, 0},
      {"KP3", {0x51}, {0xD1}, 0},
      {"KP0", {0x52}, {0xD2}, 0},
      {"KP-", {0x4A}, {0xCA}, 0},
      {"KP+", {0x4E}, {0xCE}, 0},
      {"Enter", {0x1C}, {0x9C}, 0},
      {"Esc", {0x01}, {0x81}, 0},
      {"Backspace", {0x0E}, {0x8E}, 0},
      {"Tab", {0x0F}, {0x8F}, 0},
      {"Space", {0x39}, {0xB9}, 0},
      {"Ctrl", {0x1D}, {0x9D}, 0},
      {"Alt", {0x38}, {0xB8}, 0},
      {"LShift", {0x2A}, {0xAA}, 0},
      {"RShift", {0x36}, {0xB6}, 0},
      {"F1", {0x3B}, {0xBB}, 0},
      {"F10", {0x44}, {0xC4}, 0},
      {"F11", {0x57}, {0xD7}, 0},
      {"F12", {0x58}, {0xD8}, 0},
      {"A", {0x1E}, {0x9E}, 0},
      {"q", {0x10}, {0x90}, 0},
      {"Z", {0x2C}, {0xAC}, 0},
      {"1", {0x02}, {0x82}, 0},
      {"0", {0x0B}, {0x8B}, 0},
      {"+", {0x0D}, {0x8D}, '+'},
      {"-", {0x0C}, {0x8C}, 0},
      {",", {0x33}, {0xB3}, 0},
      {".", {0x34}, {0xB4}, 0},
      {"/", {0x35}, {0xB5}, 0},
      {"up", {0xE0, 0x48}, {0xE0, 0xC8}, 0},
      {"Scan1A", {0x1A}, {0x9A}, 0},
      {"ScanE05B", {0xE0, 0x5B}, {0xE0, 0xDB}, 0},
  };
  for (const KeyCase& c : cases) {
    std::optional<run::keys::Key> key = run::keys::KeyByName(c.name);
    // This has to be an ASSERT, as the lines below dereference the key.
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(Bytes(*key, true), c.press) << c.name;
    EXPECT_EQ(Bytes(*key, false), c.release) << c.name;
    run::keys::KeyBytes down = run::keys::KeyEvents(*key, true, 0);
    // The character belongs to the last event, the make code itself, whether or not a prefix comes
    // first.
    EXPECT_EQ(down.events[down.count - 1].character, c.character) << c.name;
    if (down.count == 2) {
      EXPECT_EQ(down.events[0].character, 0) << c.name << ": the prefix carries no character";
    }
  }
}

TEST(KeyNames, UnknownNames) {
  // A Scan name needs exactly two hex digits below 80, as the top bit marks a release, and no
  // prefix but E0. The trailing space in "Up " is not trimmed.
  for (const char* name : {"", "Foo", "F13", "KP10", "Scan80", "ScanE1", "ScanE180", "Scan1", "Scan1G", "Up "}) {
    EXPECT_FALSE(run::keys::KeyByName(name)) << name;
  }
}

// Each script name is the name the recorder writes back for its code, so
// no later entry shadows it.
TEST(KeyNames, ScriptNamesAreCanonical) {
  std::vector<std::string> names = {"Esc",    "Enter",  "Backspace", "Tab",  "Space", "Del",   "Ins",     "Home", "End",
                                    "PgUp",   "PgDn",   "Up",        "Down", "Left",  "Right", "KPEnter", "KP+",  "KP-",
                                    "LShift", "RShift", "Ctrl",      "Alt",  "+",     "-",     ",",       ".",    "/"};
  for (int i = 1; i <= 12; ++i) names.push_back("F" + std::to_string(i));
  for (int i = 0; i <= 9; ++i) names.push_back("KP" + std::to_string(i));
  // Only capitals are listed: "q" is accepted as input too, but KeyName writes letters in upper
  // case, so it would not come back unchanged.
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string(1, c));
  for (const std::string& name : names) {
    std::optional<run::keys::Key> key = run::keys::KeyByName(name);
    ASSERT_TRUE(key) << name;
    // Starts as the opposite of the expected answer, so the check fails if KeyName leaves it
    // unset; the single case after the loop does the same with true.
    bool characterNamed = false;
    EXPECT_EQ(run::keys::KeyName(key->code, key->extended, key->character, &characterNamed), name);
    EXPECT_TRUE(characterNamed) << name;
  }
  bool characterNamed = true;
  // The name "A" alone gives a key with character 0, so the 'a' would be lost if only the name
  // were written.
  EXPECT_EQ(run::keys::KeyName(0x1E, false, 'a', &characterNamed), "A");
  EXPECT_FALSE(characterNamed) << "the BIOS character has to be written beside the name";
  // Code 0x0D is "=" without a character and "+" with '+', so this name depends on the character
  // as well as the code.
  EXPECT_EQ(run::keys::KeyName(0x0D, false, 0), "=");
  // A code without a name of its own falls back to the Scan form, which KeyByName reads.
  EXPECT_EQ(run::keys::KeyName(0x54, false, 0), "Scan54");
  EXPECT_EQ(run::keys::KeyName(0x6F, true, 0), "ScanE06F");
}

TEST(KeyNames, CharactersAsAUsKeyboardTypesThem) {
  // Pairs such as '1' and '!' share a code, 0x02: the shift shows only in the character, never in
  // the code.
  struct {
    char c;
    int code;
  } cases[] = {{'a', 0x1E},  {'A', 0x1E}, {'m', 0x32}, {'1', 0x02}, {'!', 0x02}, {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C},
               {'_', 0x0C},  {'=', 0x0D}, {'+', 0x0D}, {'[', 0x1A}, {'}', 0x1B}, {';', 0x27}, {'"', 0x28}, {'~', 0x29},
               {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33}, {'>', 0x34}, {'?', 0x35}, {' ', 0x39}};
  for (const auto& c : cases) {
    std::optional<run::keys::Key> key = run::keys::KeyForCharacter(c.c);
    ASSERT_TRUE(key) << c.c;
    EXPECT_EQ(key->code, c.code) << c.c;
    EXPECT_FALSE(key->extended) << c.c;
    EXPECT_EQ(key->character, static_cast<uint8_t>(c.c)) << "the BIOS stores exactly " << c.c;
  }
  // These are all the printable ASCII characters. The counter is an int so that a failure prints
  // the number.
  for (int c = 32; c <= 126; ++c) EXPECT_TRUE(run::keys::KeyForCharacter(static_cast<char>(c))) << c;
  // Tab is a key by name, yet as a character it is refused like the other one here, 0x7F, which
  // lies just past the range above.
  EXPECT_FALSE(run::keys::KeyForCharacter('\t'));
  EXPECT_FALSE(run::keys::KeyForCharacter('\x7F'));
}

}  // namespace
