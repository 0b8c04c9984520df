// The held-key table kept by the keyboard handler.
#include <array>

#include "game/input/keyboard.h"
#include "input_fixture.h"
#include "machine/pc/pc.h"

using namespace game;

namespace {

class KeyboardTest : public InputTest {};

std::array<uint8_t, 128> Held(std::initializer_list<int> codes) {
  std::array<uint8_t, 128> a{};
  for (int c : codes) a[c] = 1;
  return a;
}

TEST_F(KeyboardTest, PrefixesOnlyClearTheirFlagsAndTheNextCodeIsThePlainKey) {
  InstallKeyboard();
  Type({0x60, 0x61});  // flags 96 and 97 set, as no real key sets them
  ASSERT_EQ(match.KeyDown, Held({96, 97}));
  Type({0xE0, 0x48});  // the separate Up key
  EXPECT_EQ(match.KeyDown, Held({97, 72}));
  Type({0xE1});
  EXPECT_EQ(match.KeyDown, Held({72}));
  Type({0xE0, 0x1C, 0x10});  // the keypad's Enter is Enter
  EXPECT_EQ(match.KeyDown, Held({72, 28, 16}));
  Type({0xE0, 0xC8, 0x9C});
  EXPECT_EQ(match.KeyDown, Held({16}));
  RemoveKeyboard();
}

TEST_F(KeyboardTest, NothingReachesTheBiosBufferAndPort61IsLeftAsItWas) {
  pc::OutPort(pc::kPortKeyboardControl, 0x4C);
  InstallKeyboard();
  const uint16_t head = pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardHead);
  Type({0x1E, 0x9E, 0x30});
  EXPECT_EQ(pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardHead), head);
  EXPECT_EQ(pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardTail), head);
  // The last code passed through the first word.
  EXPECT_EQ(pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardBuffer), 0x0030);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(pc::InPort(pc::kPortKeyboardControl), 0x4C);
  EXPECT_TRUE(pc::InterruptsEnabled());
  RemoveKeyboard();
}

TEST_F(KeyboardTest, InstallClearsTheTableAndRemoveRestoresTheBiosAndEmptiesItsBuffer) {
  const pc::InterruptHandler bios = pc::GetVector(pc::kVectorKeyboard);
  Type({0x1E});  // 'a' waits in the BIOS buffer
  ASSERT_TRUE(pc::KeyPressed());
  match.KeyDown[5] = 1;
  InstallKeyboard();
  EXPECT_EQ(match.KeyDown, Held({}));
  EXPECT_EQ(pc::GetVector(pc::kVectorKeyboard), KeyboardInterrupt);
  InstallKeyboard();  // a second install must not lose the BIOS's handler
  Type({0x2C});
  RemoveKeyboard();
  EXPECT_EQ(pc::GetVector(pc::kVectorKeyboard), bios);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(match.KeyDown, Held({0x2C}));  // remove leaves the table as it was
  Type({0x30});
  EXPECT_EQ(pc::ReadKey(), 'b');
}

TEST_F(KeyboardTest, AKeyHeldFromBeforeInstallationReadsZeroUntilPressedAgain) {
  Type({0x1E, 0x1F});  // A and S go down under the BIOS
  InstallKeyboard();
  EXPECT_EQ(match.KeyDown[0x1E], 0);
  Type({0x9F});  // S released after installation
  EXPECT_EQ(match.KeyDown, Held({}));
  Type({0x1E});  // A's typematic repeat, or a new press
  EXPECT_EQ(match.KeyDown, Held({0x1E}));
  RemoveKeyboard();
}

}  // namespace
