// The graphics start-up: the adapter question on the text screen, the keys
// that answer it, the buffers of each adapter, and the tables set before
// the first match.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/scoreboard.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "support/scratch_directory.h"
#include "game/resources/font.h"
#include "game/resources/graphics_startup.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// Set-1 scan codes as the keyboard sends them, 20 ms apart.
struct Key {
  uint8_t make;
  uint8_t character = 0;  // 0: as a US keyboard types it
  bool extended = false;  // a cursor key, sent with E0h
};

// Queues the whole sequence before the code under test runs. The first byte is due at 10 ms and
// each further one 20 ms later. A plain key takes two bytes, make and release (make with bit 7
// set). A cursor key takes four, with E0h before both. Up then V gives E0h at 10, 48h at 30, E0h
// at 50, C8h at 70, 2Fh at 90 and AFh at 110 ms.
void PostKeys(const std::vector<Key>& keys) {
  int64_t ms = 10;
  const auto post = [&](uint8_t code, uint8_t character) {
    pc::InputEvent e;
    e.kind = pc::InputEvent::Kind::ScanCode;
    e.due = pc::MsToClock(ms);
    e.code = code;
    e.character = character;
    pc::PostInput(e);
    ms += 20;
  };
  for (const Key& k : keys) {
    if (k.extended) post(0xE0, 0);
    post(k.make, k.character);
    if (k.extended) post(0xE0, 0);
    post(static_cast<uint8_t>(k.make | 0x80), 0);
  }
}

constexpr uint8_t kScanC = 0x2E, kScanE = 0x12, kScanV = 0x2F, kScanH = 0x23, kScanX = 0x2D, kScanQ = 0x10;
constexpr uint8_t kScanEnter = 0x1C, kScanUp = 0x48, kScanF9 = 0x43, kScan1 = 0x02;

// Text memory holds two bytes per cell, the character first, hence the factor 2; rows count from
// 0. Trailing blanks and NULs are cut, and the explicit length 2 is what lets the NUL into the
// search set. On an empty row the search gives npos, npos + 1 wraps to 0, and the whole string is
// erased.
std::string TextRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::Video().b800[static_cast<std::size_t>((row * 80 + c) * 2)]);
  s.erase(s.find_last_not_of(" \0", std::string::npos, 2) + 1);
  return s;
}

// Comparing raw bytes covers the fields without naming them, so one added later is checked too;
// any padding counts as well.
bool SameProfile(const AdapterProfile& a, const AdapterProfile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

pc::DisplayMode ModeOf(int16_t adapter) {
  switch (adapter) {
    case AdapterCga: return pc::DisplayMode::Cga;
    case AdapterEga: return pc::DisplayMode::Ega;
    case AdapterVga: return pc::DisplayMode::Vga;
    default: return pc::DisplayMode::Hercules;
  }
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
  }
  // Static and separate from SetUp so that tests looping over several adapters can start each case
  // afresh. It leaves the colours, the legend, the sprite queue and the font alone; a test that
  // depends on those must set them itself.
  static void Reset() {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    pc::SetVirtualTimeLimit(pc::MsToClock(5000));  // a question nobody answers ends the test
    videoCard.adapter = AdapterNone;
    videoCard.blankLine = nullptr;
    pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
    // The loop variable is a reference to the pointer, so the table's own entries are cleared and
    // not copies of them.
    for (uint8_t*& s : spriteTables.bitmaps) s = nullptr;
    scoreboardPanel.image = nullptr;
  }
};

struct AnswerCase {
  const char* what;
  std::vector<Key> keys;
  int16_t adapter;
};

TEST_F(StartupTest, TheFirstOfTheEightLettersAnswersTheQuestion) {
  // The first two cases guard against taking a scan code for a letter: 48h read as a character
  // would choose Hercules before the v arrives. The last case shows that a later letter cannot
  // change the answer.
  const std::vector<AnswerCase> cases = {
      {"arrow key, then v", {{kScanUp, 0, true}, {kScanV}}, AdapterVga},  // Up's scan code 48h is "H"
      {"F9, then e", {{kScanF9}, {kScanE}}, AdapterEga},                  // F9's scan code 43h is "C"
      {"c", {{kScanC}}, AdapterCga},
      {"C", {{kScanC, 'C'}}, AdapterCga},
      {"e", {{kScanE}}, AdapterEga},
      {"E", {{kScanE, 'E'}}, AdapterEga},
      {"V", {{kScanV, 'V'}}, AdapterVga},
      {"h", {{kScanH}}, AdapterHgc},
      {"H", {{kScanH, 'H'}}, AdapterHgc},
      {"x, Enter, 1, then h", {{kScanX}, {kScanEnter}, {kScan1}, {kScanH}}, AdapterHgc},
      {"c, then e", {{kScanC}, {kScanE}}, AdapterCga},
  };
  for (const AnswerCase& ac : cases) {
    Reset();
    PostKeys(ac.keys);
    SelectAdapter();
    EXPECT_EQ(videoCard.adapter, ac.adapter) << ac.what;
    EXPECT_TRUE(SameProfile(videoCard.profile, ProfileOf(ac.adapter))) << ac.what;
    EXPECT_EQ(pc::Video().mode, ModeOf(ac.adapter)) << ac.what;
    EXPECT_EQ(pitchWindow.cameraPos, ProfileOf(ac.adapter).cameraOffset) << ac.what;
  }
}

TEST_F(StartupTest, VgaGetsItsBuffersAndTheBlankLine) {
  PostKeys({{kScanUp, 0, true}, {kScanV}});
  SelectAdapter();
  ASSERT_EQ(videoCard.adapter, AdapterVga);
  EXPECT_EQ(pitchWindow.cameraPos, 196);
  ASSERT_NE(videoCard.blankLine, nullptr);
  for (int i = 0; i < 320; ++i) ASSERT_EQ(videoCard.blankLine[i], 0);
  // Sprites are numbered from 1, so entry 0 is not looked at.
  for (int k = 1; k <= 38; ++k) EXPECT_NE(spriteTables.bitmaps[k], nullptr) << k;
  EXPECT_NE(pitchWindow.image[0], nullptr);
  EXPECT_NE(pitchWindow.image[1], nullptr);
}

// A host on virtual time that notes how the screen stood when the game
// said a screen began.
class ScreenHost : public pc::Host {
 public:
  pc::Clock now = 0;
  std::vector<std::string> screens;
  std::vector<pc::DisplayMode> modes;
  std::vector<std::string> firstLines;
  pc::Clock Now() override { return now; }
  // Waiting just moves the clock to the deadline. A deadline already past leaves it alone, so time
  // never runs backwards.
  void Sleep(pc::Clock until) override {
    if (until > now) now = until;
  }
  // The three lists grow together, so one index describes the same moment in all of them. Mode and
  // first line are read during the call, since the mode has changed by the time SelectAdapter
  // returns.
  void ScreenBegins(pc::Screen screen) override {
    screens.emplace_back(pc::ScreenName(screen));
    modes.push_back(pc::Video().mode);
    firstLines.push_back(TextRow(0));
  }
};

TEST_F(StartupTest, TheQuestionIsAskedOnTheTextScreenBeforeGraphicsStart) {
  ScreenHost host;
  pc::AttachHost(&host);
  PostKeys({{kScanV}});
  SelectAdapter();
  // The host is a local object that is gone before TearDown runs, so it is detached here, ahead of
  // the ASSERT that may leave the test early.
  pc::AttachHost(nullptr);
  ASSERT_EQ(host.screens, std::vector<std::string>{"adapter"});
  EXPECT_EQ(host.modes[0], pc::DisplayMode::Text);
  EXPECT_EQ(host.firstLines[0], "Odaberi grafiku:");
  EXPECT_EQ(pc::Video().mode, pc::DisplayMode::Vga);
}

TEST_F(StartupTest, OtherKeysAreIgnoredAndTheQuestionWaits) {
  PostKeys({{kScanX}, {kScanQ}, {kScanEnter}, {kScanUp, 0, true}});
  // Starts at 0 so that a normal return, which would mean some key was accepted, fails the check
  // for -1.
  int code = 0;
  try {
    SelectAdapter();
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, -1) << "only the virtual time limit may end the wait";
  EXPECT_EQ(videoCard.adapter, AdapterNone);
  EXPECT_EQ(pc::Video().mode, pc::DisplayMode::Text);
  const std::vector<std::string> lines = {"Odaberi grafiku:",     "   CGA : pritisni C;", "   EGA : pritisni E;",
                                          "   VGA : pritisni V;", "   HGC : pritisni H;", ""};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(TextRow(row), lines[row]) << "row " << row;
}

struct HeapCase {
  uint8_t key;
  // A sprite block is six variants of 208 bytes on VGA (1248), 256 on EGA (1536) and 64 on CGA and
  // Hercules (384). VGA has two pitch blocks, the others one. For VGA that makes 320 + 47424 +
  // 126720 = 174464.
  std::size_t bytes;      // the blank line, 38 sprite blocks and the pitch blocks
  const char* lastPlace;  // the allocation that no longer fits with 8 bytes less
};

TEST_F(StartupTest, EachAdapterAllocatesItsBlocksAndReportsTheOneThatDoesNotFit) {
  const std::vector<HeapCase> cases = {
      {kScanV, 320 + 38 * 1248 + 2 * 63360, "1A2F:020B"},
      {kScanE, 320 + 38 * 1536 + 63360, "1A2F:027F"},
      {kScanC, 320 + 38 * 384 + 31680, "1A2F:02E0"},
      {kScanH, 320 + 38 * 384 + 31680, "1A2F:0341"},
  };
  // Each adapter runs twice: with exactly the bytes it needs it must succeed, and with 8 fewer it
  // must stop at its last allocation. Together the runs pin the total from both sides.
  for (const HeapCase& hc : cases) {
    Reset();
    pc::SetHeapLimit(hc.bytes);
    PostKeys({{hc.key}});
    EXPECT_NO_THROW(SelectAdapter()) << hc.lastPlace;

    Reset();
    pc::SetHeapLimit(hc.bytes - 8);
    PostKeys({{hc.key}});
    // The exit is caught below, so the matching GetCapturedStderr is reached whether or not
    // SelectAdapter throws.
    testing::internal::CaptureStderr();
    int code = 0;
    try {
      SelectAdapter();
    } catch (const pc::ProgramExit& e) {
      code = e.code;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 203);
    EXPECT_EQ(err, std::string("Runtime error 203 at ") + hc.lastPlace + ".\n");
  }
  Reset();
  pc::SetHeapLimit(100);  // not even the blank line: the question is never asked
  testing::internal::CaptureStderr();
  EXPECT_THROW(SelectAdapter(), pc::ProgramExit);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 203 at 1A2F:0019.\n");
  // The blank line is allocated before the question is printed, so the text screen must not show
  // it.
  EXPECT_EQ(TextRow(0).find("Odaberi"), std::string::npos);
}

// The bytes step by 7 modulo 256 (3, 10, 17 and so on, 255 at index 36, then 6), so neighbours
// differ and a font loaded at a shifted offset would not match. The temporary stream closes at the
// end of its statement, so the file is complete on return.
std::vector<uint8_t> WriteFontFile(std::size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  std::ofstream("ZAMBRO.SFT", std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(bytes));
  return data;
}

TEST_F(StartupTest, GraphicsStartupOnEgaSetsTablesColoursCameraAndFont) {
  ScratchDirectory dir{"fudbal-startup"};
  const std::vector<uint8_t> font = WriteFontFile(1248);
  // Whatever stood there before.
  pitchList.loaded = "OLD.TER";
  // These values differ from what the start-up must leave, so a step it skipped shows up below.
  // The colours, for one, come from the byte layout while EGA needs the planar table.
  spriteQueue.count = 7;
  scoreboardPanel.clockDots = 9;
  pitchWindow.cameraSpeed = 3;
  spriteTables.slotOfChar.Fill(4);
  spriteTables.colours = DefaultColourTable(LayoutByte);
  PostKeys({{kScanE}});
  GraphicsStartup();

  EXPECT_EQ(videoCard.adapter, AdapterEga);
  const std::array<uint8_t, 10> team1 = {0, 0, 12, 15, 15, 0, 15, 0, 9, 15};
  for (int s = 0; s <= 9; ++s)
    EXPECT_EQ(spriteTables.colours[1][s], team1[static_cast<std::size_t>(s)]) << "slot " << s;
  EXPECT_TRUE(spriteTables.colours == DefaultColourTable(LayoutPlanar));
  EXPECT_EQ(pitchWindow.cameraPos, 24);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
  EXPECT_EQ(spriteQueue.count, 0);
  EXPECT_EQ(scoreboardPanel.clockDots, 0);
  EXPECT_TRUE(pitchList.loaded.empty());
  EXPECT_EQ(scoreboardPanel.clockDotX[0], 273);
  EXPECT_EQ(scoreboardPanel.clockDotY[45], 13);
  const std::string legend = "#.*,-+%\"$";
  for (int c = 0; c <= 255; ++c) {
    const std::size_t at = legend.find(static_cast<char>(c));
    // A slot is the position in the legend plus one: "#" gives 1 and "$" gives 9. The other
    // characters must have gone from the planted 4 back to 0.
    EXPECT_EQ(spriteTables.slotOfChar[c], at == std::string::npos ? 0 : static_cast<int>(at) + 1) << "character " << c;
  }
  EXPECT_TRUE(std::equal(font.begin(), font.end(), spriteTables.font.begin()));
}

TEST_F(StartupTest, ColourTableComesFromTheDefaultsOfEachLayout) {
  ScratchDirectory dir{"fudbal-startup"};
  WriteFontFile(1248);
  for (const uint8_t key : {kScanC, kScanE, kScanV, kScanH}) {
    Reset();
    // Reset does not touch the colours, so without this the previous adapter's table would still
    // stand and could hide a start-up that sets none.
    spriteTables.colours = {};
    PostKeys({{key}});
    GraphicsStartup();
    // The layout is read after the start-up because the key pressed decides it.
    EXPECT_TRUE(spriteTables.colours == DefaultColourTable(videoCard.profile.bufferLayout))
        << "adapter " << videoCard.adapter;
  }
}

}  // namespace
