// The BIOS keyboard routine and its buffer, ReadKey, and teletype output.
#include <string>
#include <vector>

#include "pc_fixture.h"

namespace {

// Drives the BIOS side of the machine from both ends. Type posts raw keyboard bytes, the keyboard
// routine puts keys into the buffer in BIOS memory, and ReadAll takes them out through KeyPressed
// and ReadKey. The teletype tests write text and read it back from the screen memory with TextRow
// and Trimmed. PcTest resets the machine around each test, and tests that need a fresh start
// midway reset it themselves.
struct Byte {
  uint8_t code;
  // Zero leaves the character to the scan code, as 1Eh gives 'a'. Another value is what the key
  // types: 15h alone gives 'y', but with 'z' it gives 'z'.
  uint8_t character = 0;
};

// Posts the bytes as the keyboard sends them and lets them all arrive.
void Type(const std::vector<Byte>& bytes) {
  for (Byte b : bytes) {
    pc::InputEvent e;
    e.kind = pc::InputEvent::Kind::ScanCode;
    // All bytes are due at once, so the single wait below can deliver them. They must arrive in
    // the order posted, or a release could come before its press.
    e.due = pc::CurrentTime();
    e.code = b.code;
    e.character = b.character;
    pc::PostInput(e);
  }
  pc::WaitForInterrupt();
}

// KeyPressed is asked before each read because ReadKey would wait on an empty buffer. A key
// without a character gives two entries, 0 and then its scan code.
std::vector<int> ReadAll() {
  std::vector<int> keys;
  while (pc::KeyPressed()) keys.push_back(pc::ReadKey());
  return keys;
}

// Head is the offset of the next key to read and Tail that of the next free slot; the buffer is
// empty when they are equal.
uint16_t Head() { return pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardHead); }
uint16_t Tail() { return pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardTail); }

class BiosKeyboardTest : public PcTest {};

TEST_F(BiosKeyboardTest, ScanCodesBecomeCharactersOrZeroThenTheScanCode) {
  struct Case {
    const char* name;
    std::vector<Byte> bytes;
    std::vector<int> keys;
  };
  // Scan codes are in hex and the expected keys in decimal: grey up is 48h, which reads as 0 and
  // 72. Shift undoes caps lock, and a shift after E0h is no shift at all, so grey home still gives
  // 0 and 71. The 'a' after pause shows that its 1Dh and 45h leave no ctrl held.
  const Case cases[] = {
      {"a", {{0x1E}, {0x9E}}, {'a'}},
      {"shift a", {{0x2A}, {0x1E}, {0x9E}, {0xAA}, {0x1E}}, {'A', 'a'}},
      {"caps lock, then shift", {{0x3A}, {0xBA}, {0x1E}, {0x36}, {0x1E}, {0xB6}}, {'A', 'a'}},
      {"grey up", {{0xE0}, {0x48}, {0xE0}, {0xC8}}, {0, 72}},
      {"keypad 8 without num lock", {{0x48}, {0xC8}}, {0, 72}},
      {"keypad 8 with num lock", {{0x45}, {0xC5}, {0x48}}, {'8'}},
      {"fake shift before grey home", {{0xE0}, {0x2A}, {0xE0}, {0x47}, {0xE0}, {0xC7}, {0xE0}, {0xAA}}, {0, 71}},
      {"enter, keypad enter, backspace, esc", {{0x1C}, {0xE0}, {0x1C}, {0x0E}, {0x01}}, {13, 13, 8, 27}},
      {"F1 and F3", {{0x3B}, {0x3D}}, {0, 59, 0, 61}},
      {"plus and minus", {{0x2A}, {0x0D}, {0xAA}, {0x0C}, {0x4E}}, {'+', '-', '+'}},
      {"ctrl c", {{0x1D}, {0x2E}, {0x9D}, {0x2E}}, {3, 'c'}},
      {"pause types nothing", {{0xE1}, {0x1D}, {0x45}, {0xE1}, {0x9D}, {0xC5}, {0x1E}}, {'a'}},
      {"the host's layout", {{0x15, 'z'}, {0x2C, 'y'}, {0x28, 0x84}}, {'z', 'y', 0x84}},
      {"a typed E0h is a character", {{0x11, 0xE0}}, {0xE0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shift and lock states outlive a case: the caps lock case ends with the lock on, which would
    // turn later letters into capitals.
    pc::ResetMachine();
    Type(c.bytes);
    EXPECT_EQ(ReadAll(), c.keys);
  }
}

TEST_F(BiosKeyboardTest, ReleasesAndPrefixesQueueNothing) {
  Type({{0x9E}, {0xE0}, {0xAA}, {0xE0}, {0xC8}, {0xE0}, {0xE1}, {0x2A}, {0x1D}, {0x38}});
  EXPECT_EQ(Head(), Tail());
  EXPECT_FALSE(pc::KeyPressed());
}

// One slot always stays free, because a tail that caught up with the head would make a full buffer
// look empty.
TEST_F(BiosKeyboardTest, TheBufferPointersMoveAndWrapAndAFullBufferDropsKeys) {
  EXPECT_EQ(Head(), 0x1E);
  EXPECT_EQ(Tail(), 0x1E);
  Type({{0x1E}});
  EXPECT_EQ(Tail(), 0x20);
  EXPECT_EQ(pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardBuffer), 0x1E61);  // scan code 1Eh, 'a'
  EXPECT_EQ(pc::ReadKey(), 'a');
  EXPECT_EQ(Head(), 0x20);

  // Sixteen slots hold fifteen keys; the rest are lost. The tail wraps.
  const std::string row = "qwertyuiop";
  std::vector<Byte> bytes;
  // 10h to 19h are the ten letters of the row, pressed twice over without releases.
  for (int i = 0; i < 20; ++i) bytes.push_back({static_cast<uint8_t>(0x10 + i % 10)});
  Type(bytes);
  EXPECT_EQ(Tail(), 0x1E);  // 20h + 15 x 2 = 3Eh, which wraps to 1Eh
  std::vector<int> expected;
  // The earliest keys are kept: the whole row and then "qwert". The last five presses are lost.
  for (int i = 0; i < 15; ++i) expected.push_back(row[i % 10]);
  EXPECT_EQ(ReadAll(), expected);
  EXPECT_EQ(Head(), Tail());
}

TEST_F(BiosKeyboardTest, ReadKeyWaitsForTheKey) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::ScanCode;
  e.due = pc::MsToClock(500);
  e.code = 0x4B;  // keypad left
  pc::PostInput(e);
  // KeyPressed only looks and does not move the clock on to the key.
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(pc::ReadKey(), 0);
  // The wait itself moves the virtual clock, and it stops exactly when the key is due.
  EXPECT_EQ(pc::CurrentTime(), pc::MsToClock(500));
  EXPECT_TRUE(pc::KeyPressed());  // the scan code is still to come
  EXPECT_EQ(pc::ReadKey(), 75);
  EXPECT_FALSE(pc::KeyPressed());
}

TEST_F(BiosKeyboardTest, PointersOutsideTheBufferEmptyIt) {
  Type({{0x1E}});
  pc::PokeWord(pc::kBiosDataSegment, pc::kBiosKeyboardTail, 0x9999);
  EXPECT_FALSE(pc::KeyPressed());
  Type({{0x30}});
  // The 'a' typed before the pointer was spoiled is gone, and the buffer takes new keys again.
  EXPECT_EQ(ReadAll(), std::vector<int>{'b'});
}

std::string TextRow(int row) {
  std::string s;
  // A cell is two bytes, the character and then its attribute, so row 1 starts at byte 160.
  for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::Video().b800[2 * (row * 80 + c)]);
  return s;
}

std::string Trimmed(int row) {
  std::string s = TextRow(row);
  // On a blank row the search finds nothing and gives npos; adding 1 wraps it to 0, so the result
  // is empty.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

class TeletypeTest : public PcTest {};

TEST_F(TeletypeTest, LinesCarriageReturnsAndBackspaces) {
  pc::ConsoleWrite("ab\ncx");
  // The cursor goes back onto the 'x', 'd' replaces it, and after the carriage return 'e' replaces
  // the 'c': "cx" becomes "cd" and then "ed".
  pc::Teletype('\b');
  pc::Teletype('d');
  pc::Teletype('\r');
  pc::Teletype('e');
  EXPECT_EQ(Trimmed(0), "ab");
  EXPECT_EQ(Trimmed(1), "ed");
  EXPECT_EQ(pc::Video().cursorRow, 1);
  EXPECT_EQ(pc::Video().cursorColumn, 1);
  EXPECT_EQ(pc::Video().b800[1], 0x07);
  EXPECT_EQ(pc::PeekByte(0x40, 0x50), 1);  // the BIOS keeps the cursor too
  EXPECT_EQ(pc::PeekByte(0x40, 0x51), 1);
}

TEST_F(TeletypeTest, TheEightiethColumnWrapsAndTheBottomScrolls) {
  pc::ConsoleWrite(std::string(80, 'x'));
  EXPECT_EQ(pc::Video().cursorRow, 1);
  EXPECT_EQ(pc::Video().cursorColumn, 0);
  pc::ResetMachine();
  for (int i = 0; i < 26; ++i) pc::ConsoleWriteLine("line " + std::to_string(i));
  EXPECT_EQ(Trimmed(0), "line 2");
  EXPECT_EQ(Trimmed(23), "line 25");
  EXPECT_EQ(TextRow(24), std::string(80, ' '));
  EXPECT_EQ(pc::Video().b800[2 * 24 * 80 + 1], 0x07);
  EXPECT_EQ(pc::Video().cursorRow, 24);
}

TEST_F(TeletypeTest, GraphicsModesTakeNoText) {
  pc::SetBiosVideoMode(0x04);
  // Taken after the mode change, so that only the write could alter the count.
  const uint64_t before = pc::Video().generation;
  pc::ConsoleWriteLine("hidden");
  EXPECT_EQ(pc::Video().generation, before);
  EXPECT_EQ(pc::Video().b800[0], 0);
}

}  // namespace
