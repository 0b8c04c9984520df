// The setup screen driven by real key events through the PC model's BIOS
// keyboard, read back from video memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/machine.h"
#include "machine/pc/pc.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"
#include "game/setup/setup_screen.h"
#include "support/scratch_directory.h"

using namespace game;

namespace {

// Virtual time that can look at the screen at chosen moments, before the
// input due then is delivered.
class ProbingHost : public pc::Host {
 public:
  pc::Clock Now() override { return now_; }
  void Sleep(pc::Clock until) override {
    while (!probes_.empty() && probes_.front().first <= until) {
      auto probe = probes_.front().second;
      probes_.erase(probes_.begin());
      probe();
    }
    now_ = std::max(now_, until);
    if (now_ > pc::MsToClock(600000)) throw pc::ProgramExit{-1};
  }
  void ProbeAt(int64_t ms, std::function<void()> probe) {
    probes_.emplace_back(pc::MsToClock(ms), std::move(probe));
    std::stable_sort(probes_.begin(), probes_.end(), [](auto& a, auto& b) { return a.first < b.first; });
  }

 private:
  pc::Clock now_ = 0;
  std::vector<std::pair<pc::Clock, std::function<void()>>> probes_;
};

// Key presses as an AT keyboard sends them: make, then break 40 ms later.
struct Typist {
  int64_t ms = 100;
  void Press(uint8_t scan, uint8_t character = 0) {
    pc::InputEvent e;
    e.kind = pc::InputEvent::Kind::ScanCode;
    e.due = pc::MsToClock(ms);
    e.code = scan;
    e.character = character;
    pc::PostInput(e);
    e.due = pc::MsToClock(ms + 40);
    e.code = static_cast<uint8_t>(scan | 0x80);
    e.character = 0;
    pc::PostInput(e);
    ms += 100;
  }
  void Times(int n, uint8_t scan, uint8_t character = 0) {
    for (int i = 0; i < n; ++i) Press(scan, character);
  }
  void Type(std::string_view text) {
    for (char c : text) Press(ScanOfLetter(c), static_cast<uint8_t>(c));
  }
  static uint8_t ScanOfLetter(char c) {
    static constexpr std::string_view kRow1 = "qwertyuiop", kRow2 = "asdfghjkl", kRow3 = "zxcvbnm";
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto i = kRow1.find(l); i != std::string_view::npos) return static_cast<uint8_t>(0x10 + i);
    if (auto i = kRow2.find(l); i != std::string_view::npos) return static_cast<uint8_t>(0x1E + i);
    if (auto i = kRow3.find(l); i != std::string_view::npos) return static_cast<uint8_t>(0x2C + i);
    return 0x39;  // space
  }
};

constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kEnter = 0x1C, kEsc = 0x01, kE = 0x12;
constexpr uint8_t kUp = 0x48, kDown = 0x50, kRight = 0x4D, kBackspace = 0x0E;
constexpr uint8_t kPlusKey = 0x0D, kMinusKey = 0x0C;

class SetupScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TRAVA.TER", "blato.ter", "SNEG.TER"}) std::ofstream(name) << '\0';
    Reset();
  }
  void TearDown() override { pc::AttachHost(nullptr); }

  // A fresh machine and screen for the next case of a table.
  void Reset() {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    host = ProbingHost{};
    pc::AttachHost(&host);
    type = Typist{};
    match = MatchState{};
    name1 = "PARTIZAN";
    name2 = "C. ZVEZDA";
    control1 = 1;
    control2 = 4;
    max1 = 1;
    max2 = 4;
    UseAdapter(AdapterVga);
  }

  void UseAdapter(int16_t adapter) {
    videoCard.adapter = adapter;
    videoCard.profile = ProfileOf(adapter);
    zeros.assign(320, 0);
    videoCard.blankLine = zeros.data();
    SetVideoMode();
    spriteTables.colours = DefaultColourTable(videoCard.profile.bufferLayout);
    spriteTables.slotOfChar.Fill(0);
    const std::string_view legend = " #.*,-+%\"$";
    for (std::size_t s = 1; s < legend.size(); ++s)
      spriteTables.slotOfChar[static_cast<uint8_t>(legend[s])] = static_cast<uint8_t>(s);
    spriteTables.font.fill(0);
    // Every glyph a solid block, so that text shows where it is drawn.
    for (int k = 32; k <= 122; ++k)
      for (int r = 0; r < 10; ++r) spriteTables.font[static_cast<std::size_t>(14 + 10 * k + r)] = 0xFF;
  }

  void Run() {
    type.Press(kEnter);
    SetupScreen();
  }

  static int Pixel(int x, int y) { return pc::PeekByte(0xA000, static_cast<uint16_t>((y - 1) * 320 + (x - 1))); }

  ScratchDirectory dir{"fudbal-setup"};
  ProbingHost host;
  Typist type;
  std::vector<uint8_t> zeros;
  // What the screen reads and changes in the match record.
  std::string& name1 = match.teamName1;
  std::string& name2 = match.teamName2;
  int16_t& control1 = match.team1Control;
  int16_t& control2 = match.team2Control;
  int16_t& max1 = match.team1ControlMax;
  int16_t& max2 = match.team2ControlMax;
};

TEST_F(SetupScreenTest, FunctionKeysCycleTheControlsOnOffer) {
  struct Case {
    int16_t max1, max2;
    int f1, f2;
    int16_t want1, want2;
  };
  const Case cases[] = {
      {1, 4, 1, 1, 1, 1},  // no joystick: F1 stays on the keypad, F2 from 4 wraps to 1
      {1, 4, 0, 3, 1, 3},  // 4, 1, 2, 3
      {2, 5, 1, 1, 2, 5},  // with both joysticks the sticks are offered
      {2, 5, 2, 2, 1, 1},
  };
  for (const Case& c : cases) {
    Reset();
    max1 = c.max1;
    max2 = c.max2;
    type.Times(c.f1, kF1);
    type.Times(c.f2, kF2);
    Run();
    EXPECT_EQ(control1, c.want1) << c.f1 << " x F1 with max " << c.max1;
    EXPECT_EQ(control2, c.want2) << c.f2 << " x F2 with max " << c.max2;
  }
}

TEST_F(SetupScreenTest, PlusAndMinusWrapWithinTheAdaptersColours) {
  // The first shirt colour of team 1's players starts at 0 on every adapter.
  struct Case {
    int16_t adapter;
    uint8_t afterMinus;
  };
  for (const Case c : {Case{AdapterCga, 3}, Case{AdapterHgc, 3}, Case{AdapterEga, 15}, Case{AdapterVga, 255}}) {
    Reset();
    UseAdapter(c.adapter);
    type.Press(kMinusKey, '-');
    Run();
    EXPECT_EQ(spriteTables.colours[1][5], c.afterMinus) << "adapter " << c.adapter;
  }
  Reset();
  UseAdapter(AdapterCga);
  type.Times(4, kPlusKey, '+');  // 0, 1, 2, 3 and round to 0
  Run();
  EXPECT_EQ(spriteTables.colours[1][5], 0);
}

TEST_F(SetupScreenTest, EscResetsOnlyTheChosenSlotOfTheChosenFigure) {
  type.Press(kPlusKey, '+');  // team 1 players, first shirt colour
  type.Press(kRight);         // second shirt colour
  type.Times(2, kPlusKey, '+');
  type.Press(kUp);  // team 1 goalkeeper, same slot
  type.Press(kPlusKey, '+');
  type.Press(kDown);  // back to the players
  type.Press(kEsc);
  Run();
  const ColourTableRecord& def = DefaultColourTable(LayoutByte);
  EXPECT_EQ(spriteTables.colours[1][5], def[1][5] + 1);
  EXPECT_EQ(spriteTables.colours[1][6], def[1][6]);
  EXPECT_EQ(spriteTables.colours[2][6], def[2][6] + 1);
}

TEST_F(SetupScreenTest, NameEditorSwitchesNamesWithEnterAndKeepsTheEditsOnEsc) {
  type.Press(kE, 'e');
  type.Type("X");          // inserted before the first character
  type.Press(kEnter);      // only switches to the other name
  type.Press(kBackspace);  // at the start: takes the first character
  type.Press(kEsc);
  Run();
  EXPECT_EQ(name1, "XPARTIZAN");
  EXPECT_EQ(name2, ". ZVEZDA");
}

TEST_F(SetupScreenTest, NamesStopAtThirtyCharacters) {
  name1 = "";
  type.Press(kE, 'e');
  type.Type(std::string(35, 'a'));
  type.Press(kEsc);
  Run();
  EXPECT_EQ(name1, std::string(30, 'a'));
}

TEST_F(SetupScreenTest, CursorLineIsDrawnWhereTheSqueezedTextPutsIt) {
  name1 = "ABCDEFGHIJKLMN";
  type.Press(kE, 'e');
  type.Times(3, kRight);
  int seenAt = -1, seenPlain = -1;
  host.ProbeAt(type.ms - 30, [&] {
    seenAt = Pixel(65, 40);     // 50 + 3 x 5
    seenPlain = Pixel(74, 40);  // where an unsqueezed cursor would be
  });
  type.Press(kEsc);
  Run();
  EXPECT_EQ(seenAt, videoCard.profile.dimColour);
  EXPECT_NE(seenPlain, videoCard.profile.dimColour);
}

TEST_F(SetupScreenTest, IconsFollowF1AndF2InBothModes) {
  // Team 2's computer face: the eyes ("*") light up from skill 1 on.
  auto eye = [] { return Pixel(241 + 6, 92 + 3); };
  int atSkill0 = -1, atSkill1 = -1, inEditor = -1;
  control2 = 1;
  type.Press(kF2);  // computer, skill 0
  host.ProbeAt(type.ms - 30, [&] { atSkill0 = eye(); });
  type.Press(kF2);  // skill 1
  host.ProbeAt(type.ms - 30, [&] { atSkill1 = eye(); });
  type.Press(kE, 'e');
  type.Press(kF2);  // skill 2 (every character lit), from inside the editor
  host.ProbeAt(type.ms - 30, [&] { inEditor = Pixel(241 + 4, 92 + 7); });  // a "+" of the mouth
  type.Press(kEsc);
  Run();
  EXPECT_EQ(atSkill0, videoCard.profile.textBackColour);
  EXPECT_EQ(atSkill1, videoCard.profile.textColour);
  EXPECT_EQ(inEditor, videoCard.profile.textColour);
  EXPECT_EQ(control2, 4);
}

TEST_F(SetupScreenTest, F3StepsThroughThePitchesAndEnterChoosesOne) {
  std::vector<std::string> list = {FirstPitchFile()};
  list.push_back(NextPitchFile());
  list.push_back(NextPitchFile());
  std::vector<std::string> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "three different pitches";
  type.Times(2, kF3);
  Run();
  EXPECT_EQ(pitchList.chosen, list[2]);
  Reset();
  type.Times(3, kF3);  // past the last, round to the first again
  Run();
  EXPECT_EQ(pitchList.chosen, list[0]);
}

TEST_F(SetupScreenTest, ScreenShowsTheFiguresSwatchesCursorsAndColourStrip) {
  int shirt = -1, swatchLit = -1, swatchDim = -1, cursor = -1, strip1 = -1, strip16 = -1;
  host.ProbeAt(type.ms - 30, [&] {
    shirt = Pixel(4 + 20, 2 * 20 + 4);     // picture 1 row 4 column 4 is "+": team 1 players' slot 6
    swatchLit = Pixel(100 + 20 + 5, 124);  // swatch of slot 5: its "-" pixels lit
    swatchDim = Pixel(100 + 20 + 4, 124);  // and the others dim
    cursor = Pixel(18, 45);                // the figure cursor's left edge around figure 2
    strip1 = Pixel(161, 60);               // the colour after the selected one (0)
    strip16 = Pixel(191, 61);
  });
  Run();
  EXPECT_EQ(shirt, spriteTables.colours[1][6]);
  EXPECT_EQ(swatchLit, videoCard.profile.textColour);
  EXPECT_EQ(swatchDim, videoCard.profile.dimColour);
  EXPECT_EQ(cursor, videoCard.profile.textColour);
  EXPECT_EQ(strip1, 1);
  EXPECT_EQ(strip16, 16);
}

// The cursors go round: Up twice from the team 1 players reaches team 2's
// goalkeeper, Right four times from the fifth slot the second.
TEST_F(SetupScreenTest, CursorsGoRoundFromOneEndToTheOther) {
  int figure2 = -1, figure5 = -1, slot5 = -1, slot2 = -1;
  type.Times(2, kUp);
  type.Times(4, kRight);
  host.ProbeAt(type.ms - 30, [&] {
    figure2 = Pixel(18, 2 * 20);  // the left edge of the figure cursor around each figure
    figure5 = Pixel(18, 5 * 20);
    slot5 = Pixel(5 * 20 + 18, 125);  // and of the slot cursor around each slot
    slot2 = Pixel(2 * 20 + 18, 125);
  });
  Run();
  EXPECT_EQ(figure2, videoCard.profile.textBackColour);
  EXPECT_EQ(figure5, videoCard.profile.textColour);
  EXPECT_EQ(slot5, videoCard.profile.textBackColour);
  EXPECT_EQ(slot2, videoCard.profile.textColour);
}

}  // namespace
