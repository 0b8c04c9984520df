// The hosts' common keyboard: key positions by USB usage number and by the
// browser's name, and the layout's text as code page 437.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hosts/run/key_names.h"
#include "hosts/run/keyboard_input.h"

namespace {

using run::keys::Key;

// The browser's names reach the same AT keys as the window's positions.
TEST(KeyPositions, BrowserNamesGiveTheAtKeys) {
  struct Case {
    const char* code;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"KeyA", Key{0x1E, false, 0}},
      {"Digit0", Key{0x0B, false, 0}},
      {"ArrowUp", Key{0x48, true, 0}},
      {"Numpad8", Key{0x48, false, 0}},
      {"NumpadEnter", Key{0x1C, true, 0}},
      {"ControlRight", Key{0x1D, true, 0}},
      {"ShiftLeft", Key{0x2A, false, 0}},
      {"IntlBackslash", Key{0x56, false, 0}},
      {"F12", Key{0x58, false, 0}},
      {"Backslash", Key{0x2B, false, 0}},
      {"F11", std::nullopt},  // full screen, not the game's
      {"MediaPlayPause", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::optional<int> usage = run::keys::UsageOfCode(c.code);
    EXPECT_EQ(usage ? run::keys::KeyAtUsage(*usage) : std::nullopt, c.key);
  }
}

// Every position names a key of the table, and no browser name or usage
// number stands for two positions.
TEST(KeyPositions, EveryPositionIsOneKnownKey) {
  std::set<int> usages;
  std::set<std::string> codes;
  for (const run::keys::KeyPosition& p : run::keys::KeyPositions()) {
    SCOPED_TRACE(std::string(p.name));
    EXPECT_TRUE(run::keys::KeyByName(p.name).has_value());
    EXPECT_TRUE(usages.insert(p.usage).second);
    if (!p.code.empty()) {
      EXPECT_TRUE(codes.insert(std::string(p.code)).second);
    }
    EXPECT_LT(p.usage, run::keys::kUsageCount);
  }
}

TEST(KeyPositions, Utf8ToCodePage437) {
  struct Case {
    const char* utf8;
    uint8_t byte;
  };
  const Case cases[] = {
      {"A", 'A'},
      {"~", '~'},
      {"\xC3\x87", 0x80},  // Ç
      {"\xC3\xBC", 0x81},
      {"\xC3\x9F", 0xE1},  // ü ß
      {"\xC2\xB0", 0xF8},
      {"\xE2\x96\xA0", 0xFE},  // ° ■
      {"\xC5\xBD", 'Z'},
      {"\xC4\x91", 'd'},  // Ž đ
      {"\xE2\x82\xAC", 0},
      {"\xF0\x9F\x98\x80", 0},  // € and an emoji: not in the code page
      {"\xC3", 0},
      {"\x80", 0},
      {"", 0},  // broken text
      {"\x7F", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(run::keys::Cp437FromUtf8(c.utf8), c.byte) << c.utf8;
}

}  // namespace
