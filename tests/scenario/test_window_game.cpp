// The real program in a real window, as a player meets it: on a virtual X
// display, typed at with real key presses and photographed, from the
// joystick screen through the adapter question and the setup screen into
// the walk-on, then closed with the window's close button. Once for each
// adapter.
//
// What the window shows is held against three things: the colours each
// adapter's monitor shows for the numbers the game draws with, at places
// the screens put them; the same screens snapped by a headless run of the
// same keys; and, for the match, the frames the headless run of the
// window's own recording draws.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "machine/pc/machine.h"
#include "machine/pc/pc.h"
#include "machine/scanout/scanout.h"
#include "support/xvfb.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;
using xvfb::Rect;
using xvfb::Screenshot;

using Picture = scanout::Picture;
using scenario::ReadSnapshot;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------- the adapters

// The colour numbers each adapter's screens are drawn with.
struct Adapter {
  const char* name;
  const char* xKey;    // the key typed at the adapter question
  char scriptKey;      // the same key in an input script
  int traceNumber;     // the match screen's "adapter"
  int colours;         // how many the adapter has
  int text, back;      // the setup screen's text and background
  int bevelLight;      // the scoreboard's lit edges (its dark ones are 0)
  int barGrey;         // the scoreboard's bar, in its third row
  int keeperShirt[2];  // team 1's goalkeeper: the first two columns of the shirt
  int team2Shirt[2];   // team 2's players: the same
};

const Adapter kAdapters[] = {
    {"Cga", "c", 'C', 0, 4, 3, 0, 3, 1, {1, 1}, {3, 2}},
    {"Ega", "e", 'E', 1, 16, 15, 0, 7, 8, {6, 9}, {4, 15}},
    {"Vga", "v", 'V', 2, 256, 15, 0, 7, 8, {6, 9}, {4, 15}},
    {"Hgc", "h", 'H', 3, 4, 3, 0, 3, 1, {1, 1}, {3, 2}},
};

void PrintTo(const Adapter& a, std::ostream* os) { *os << a.name; }

bool IsHercules(const Adapter& a) { return a.scriptKey == 'H'; }

// What the monitor shows for each colour number, from the scan-out of a
// screen that holds them all in a row.
std::vector<uint32_t> MonitorColours(const Adapter& a) {
  auto video = std::make_unique<pc::VideoState>();
  switch (a.scriptKey) {
    case 'C':
      video->mode = pc::DisplayMode::Cga;
      video->b800[0] = 0x1B;  // colours 0, 1, 2, 3
      break;
    case 'E':
      video->mode = pc::DisplayMode::Ega;
      for (int c = 0; c < 16; ++c) {
        for (int plane = 0; plane < 4; ++plane) {
          if ((c >> plane) & 1) video->planes[plane][c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
        }
      }
      break;
    case 'V':
      video->mode = pc::DisplayMode::Vga;
      for (int c = 0; c < 256; ++c) video->vga[c] = static_cast<uint8_t>(c);
      break;
    default: return {};  // Hercules dots are lit or not: see ShowsColour
  }
  scanout::Picture p;
  scanout::ScanOut(*video, p);
  return {p.pixels.begin(), p.pixels.begin() + a.colours};
}

// A screenshot of the window read as the game's 320 x 200 screen.
struct LogicalScreen {
  const Adapter& adapter;
  const std::vector<uint32_t>& rgb;
  const Screenshot& shot;
  Rect window;

  // Empty when pixel (x, y), counted from 1 as the game does, shows
  // `colour`; else what it shows.
  std::string ShowsColour(int x, int y, int colour) const {
    char text[160];
    if (colour < 0 || colour >= adapter.colours) return "no colour " + std::to_string(colour);
    if (!IsHercules(adapter)) {
      const std::optional<uint32_t> got = xvfb::PicturePixel(shot, window, 320, 200, x - 1, y - 1);
      const uint32_t want = rgb[static_cast<std::size_t>(colour)];
      if (got == want) return {};
      std::snprintf(text, sizeof text, "(%d,%d): %06X, expected colour %d = %06X", x, y, got.value_or(0xFFFFFFFF),
                    colour, want);
      return text;
    }
    // A pair of dots, the left one lit by the colour's bit 1 and the right
    // by bit 0; an even row (counted from 0) on one scan line, an odd row on
    // the next two; 40 dots and 21 lines of margin.
    const uint32_t lit = scanout::HerculesTintColour(scanout::HerculesTint::White);
    const int x0 = x - 1, y0 = y - 1, base = (y0 / 2) * 3;
    const std::vector<int> lines = y0 % 2 == 0 ? std::vector<int>{base + 21} : std::vector<int>{base + 22, base + 23};
    for (int line : lines) {
      for (int half = 0; half < 2; ++half) {
        const int dot = 40 + 2 * x0 + half;
        const uint32_t want = (colour >> (1 - half)) & 1 ? lit : 0;
        const std::optional<uint32_t> got = xvfb::PicturePixel(shot, window, 720, 348, dot, line);
        if (got != want) {
          std::snprintf(text, sizeof text, "(%d,%d): dot %d of line %d is %06X, expected %06X for colour %d", x, y, dot,
                        line, got.value_or(0xFFFFFFFF), want, colour);
          return text;
        }
      }
    }
    return {};
  }
};

// ---------------------------------------------------------------- what to expect

// The text screen after these console lines, as the scan-out draws it.
Picture TextScreen(const std::vector<std::string_view>& lines) {
  pc::AttachHost(nullptr);
  pc::ResetMachine();
  for (std::string_view line : lines) pc::ConsoleWriteLine(line);
  scanout::Picture p;
  scanout::ScanOut(pc::Video(), p);
  pc::ResetMachine();
  return {p.width, p.height, p.pixels};
}

// Only light grey on black in `region` of a picture, and some of each.
bool LightGreyOnBlack(const Picture& p, const Rect& region) {
  bool grey = false, black = false;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) {
      const uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      if (c == 0xAAAAAA) {
        grey = true;
      } else if (c == 0) {
        black = true;
      } else {
        return false;
      }
    }
  }
  return grey && black;
}

// The 10 rows of a character in the game's font file, 8 dots each.
std::vector<uint8_t> FontGlyph(char c) {
  const std::string font = Slurp(fs::path(FUDBAL_DATA_DIR) / "ZAMBRO.SFT");
  const std::size_t at = 14 + 10 * static_cast<std::size_t>(static_cast<unsigned char>(c));
  if (font.size() < at + 10) return {};
  return {font.begin() + static_cast<std::ptrdiff_t>(at), font.begin() + static_cast<std::ptrdiff_t>(at + 10)};
}

// Enter ends the joystick screen, the adapter's letter answers the question.
std::string ToTheSetupScreen(const Adapter& a) { return std::string("100 tap Enter\n300 tap ") + a.scriptKey + "\n"; }
constexpr int kJoystickSnapMs = 50, kAdapterSnapMs = 250, kSetupSnapMs = 900;

// In the name editor: the old name of team 1 deleted, a new one typed, and
// the editor left.
constexpr const char* kNewName = "OFK Beograd";
std::string EditTheName() {
  std::string script = "1000 tap E\n";
  for (int i = 0; i < 8; ++i) script += std::to_string(1100 + 100 * i) + " tap Del\n";
  return script + "2000 type " + kNewName + "\n3000 tap Esc\n";
}
constexpr int kEditedSnapMs = 3500;

// The 16-bit mono samples of the WAV file's data chunk.
std::vector<int16_t> ReadWavSamples(const fs::path& path) {
  const std::string b = Slurp(path);
  auto le = [&b](std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
  };
  std::vector<int16_t> samples;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return samples;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::size_t size = le(at + 4, 4), body = at + 8;
    if (b.compare(at, 4, "data") == 0) {
      const std::size_t n = std::min(size, b.size() - body) / 2;
      for (std::size_t i = 0; i < n; ++i) samples.push_back(static_cast<int16_t>(le(body + 2 * i, 2)));
      return samples;
    }
    at = body + size + (size & 1);
  }
  return samples;
}
constexpr double kSampleRate = 44100;

// ---------------------------------------------------------------- the run

class WindowGame : public testing::TestWithParam<Adapter> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!xvfb::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(xvfb::OnPath("xwd")) << "xwd is not installed";
    ASSERT_TRUE(display_.Start(130, 170)) << "no free X display in :130..:170";
    dir_ = fs::temp_directory_path() / ("fudbal_window_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    rgb_ = MonitorColours(GetParam());
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    display_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The real program in a window, sound to no device, its trace, its
  // recording and its sound in files; scaled by whole numbers only, so
  // that every block of the picture reads back sharp.
  void StartGame() {
    child_ = xvfb::StartProgram(
        {FUDBAL_BINARY, "--data", FUDBAL_DATA_DIR, "--trace", Path("trace.jsonl"), "--record", Path("record.txt"),
         "--wav", Path("sound.wav"), "--integer-scale"},
        {"DISPLAY=" + display_.Name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
        Path("game.log"));
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Log() const { return "\n" + Slurp(Path("game.log")); }

  // The screen of a headless run of `script` at `atMs`, as it snapped it.
  std::optional<Picture> HeadlessScreen(const std::string& script, int atMs) {
    const fs::path snaps = dir_ / ("snap" + std::to_string(atMs)), scriptFile = dir_ / "headless.txt";
    std::ofstream(scriptFile) << script;
    const std::string command = std::string("'") + FUDBAL_BINARY + "' --headless --data '" + FUDBAL_DATA_DIR +
                                "' --script '" + scriptFile.string() + "' --snap '" + snaps.string() + "' --snap-at " +
                                std::to_string(atMs) + " --max-ms " + std::to_string(atMs + 1) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::is_directory(snaps)) return std::nullopt;
    for (const auto& e : fs::directory_iterator(snaps)) return ReadSnapshot(e.path());
    return std::nullopt;
  }

  // Screenshots until the whole window shows `expected` (over `region` of
  // it), for a few seconds at most: empty when it did.
  std::string AwaitScreen(const Picture& expected, const Rect& region = {}) {
    return display_.AwaitPicture(window_, {0, 0, 960, 720}, expected.width, expected.height, expected.pixels, region);
  }

  bool Press(const std::string& keys) { return display_.Run("xdotool key --delay 40 " + keys).status == 0; }

  Rect Window() const { return display_.Geometry(window_); }

  // The first of `points` (x, y, colour) that the window does not show.
  std::string FirstWrong(const Screenshot& shot, const Rect& window, const std::vector<std::array<int, 3>>& points) {
    const LogicalScreen screen{GetParam(), rgb_, shot, window};
    for (const auto& [x, y, colour] : points) {
      const std::string wrong = screen.ShowsColour(x, y, colour);
      if (!wrong.empty()) return wrong;
    }
    return {};
  }

  // The scoreboard's bevel, dark along the top and the left and lit along
  // the bottom and the right, meeting on a slant at the corners; the grey
  // bar between.
  std::vector<std::array<int, 3>> Scoreboard() const {
    const Adapter& a = GetParam();
    const int light = a.bevelLight;
    return {{1, 1, 0},        {160, 1, 0},      {319, 1, 0},        {160, 2, 0},        {2, 12, 0},
            {1, 24, 0},       {320, 1, light},  {2, 24, light},     {160, 23, light},   {160, 24, light},
            {318, 12, light}, {320, 24, light}, {20, 3, a.barGrey}, {250, 3, a.barGrey}};
  }

  xvfb::Display display_;
  pid_t child_ = 0;
  std::string window_;
  fs::path dir_;
  std::vector<uint32_t> rgb_;
};

TEST_P(WindowGame, FromTheJoystickScreenToTheWalkOnThenClosed) {
  const Adapter& a = GetParam();
  const bool editName = a.scriptKey == 'V';
  const std::optional<Picture> joystickScreen = HeadlessScreen(ToTheSetupScreen(a), kJoystickSnapMs);
  const std::optional<Picture> adapterScreen = HeadlessScreen(ToTheSetupScreen(a), kAdapterSnapMs);
  const std::optional<Picture> setupScreen = HeadlessScreen(ToTheSetupScreen(a), kSetupSnapMs);
  ASSERT_TRUE(joystickScreen && adapterScreen && setupScreen) << "a headless run did not snap its screen";
  std::optional<Picture> editedScreen;
  if (editName) {
    editedScreen = HeadlessScreen(ToTheSetupScreen(a) + EditTheName(), kEditedSnapMs);
    ASSERT_TRUE(editedScreen);
  }

  StartGame();
  ASSERT_GT(child_, 0);
  const std::optional<std::string> window = display_.FindWindow("fudbal", 20);
  ASSERT_TRUE(window.has_value()) << Log();
  window_ = *window;
  const Rect w = Window();
  ASSERT_EQ(w.width, 960);
  ASSERT_EQ(w.height, 720);
  ASSERT_TRUE(display_.Focus(window_));

  // The joystick screen: the text screen over the whole window, its first
  // line in light grey on its second row of characters.
  const Rect secondRow{0, 16, 640, 16};
  const Picture joystickLine =
      TextScreen({"", "   Ako imate palice za igru, pritisnite tastere na palicama i centrirajte ih."});
  ASSERT_TRUE(LightGreyOnBlack(joystickLine, secondRow));
  EXPECT_EQ(AwaitScreen(joystickLine, secondRow), "") << Log();
  EXPECT_EQ(AwaitScreen(*joystickScreen), "") << Log();

  // Enter pressed and let go at once: the screen looks at whether the key
  // is down between its waits, so the window must not hand over the press
  // and its release in one wait.
  ASSERT_EQ(display_.Run("xdotool key --delay 0 Return").status, 0);
  const Rect sixthRow{0, 80, 640, 16};
  const Picture question = TextScreen({"", "", "", "", "", "Odaberi grafiku:"});
  ASSERT_TRUE(LightGreyOnBlack(question, sixthRow));
  EXPECT_EQ(AwaitScreen(question, sixthRow), "") << Log();
  EXPECT_EQ(AwaitScreen(*adapterScreen), "") << Log();

  // The adapter's letter: the setup screen in its graphics.
  ASSERT_TRUE(Press(a.xKey));
  ASSERT_EQ(AwaitScreen(*setupScreen), "") << Log();
  {
    Screenshot shot;
    std::string why;
    ASSERT_TRUE(display_.Shoot(shot, why)) << why;
    // The cursor round team 1's player and the one under the fifth colour
    // slot, nothing inside the first.
    std::vector<std::array<int, 3>> points = {{18, 39, a.text},   {37, 39, a.text},  {18, 48, a.text},
                                              {18, 58, a.text},   {37, 58, a.text},  {19, 40, a.back},
                                              {118, 119, a.text}, {137, 138, a.text}};
    // The shirts of team 1's goalkeeper and of team 2's players.
    points.push_back({22, 25, a.keeperShirt[0]});
    points.push_back({23, 25, a.keeperShirt[1]});
    points.push_back({22, 85, a.team2Shirt[0]});
    points.push_back({23, 85, a.team2Shirt[1]});
    // The strip of colours round the chosen one (team 1's slot 5, colour 0),
    // two pixels each, from 15 below it to 16 above, modulo the adapter's.
    for (int i = -15; i <= 16; ++i) {
      const int colour = ((i % a.colours) + a.colours) % a.colours;
      points.push_back({2 * i + 159, 60, colour});
      points.push_back({2 * i + 160, 61, colour});
    }
    // The E of the first help line, as the font file draws it.
    const std::vector<uint8_t> glyph = FontGlyph('E');
    ASSERT_EQ(glyph.size(), 10u);
    ASSERT_NE(std::count(glyph.begin(), glyph.end(), 0), 10);
    for (int r = 0; r < 10; ++r) {
      for (int q = 0; q < 8; ++q) points.push_back({20 + q, 146 + r, (glyph[r] & (0x80 >> q)) ? a.text : a.back});
    }
    EXPECT_EQ(FirstWrong(shot, Window(), points), "");
  }

  if (editName) {
    // E opens the name editor on team 1's name; Delete takes its letters,
    // the new name is typed with Shift where it needs it, Esc leaves.
    ASSERT_TRUE(Press("e"));
    ASSERT_TRUE(Press("Delete Delete Delete Delete Delete Delete Delete Delete"));
    ASSERT_EQ(display_.Run(std::string("xdotool type --delay 60 '") + kNewName + "'").status, 0);
    ASSERT_TRUE(Press("Escape"));
    // Team 1's name field with its outline first, then everything.
    EXPECT_EQ(AwaitScreen(*editedScreen, {48, 33, 73, 13}), "") << Log();
    EXPECT_EQ(AwaitScreen(*editedScreen), "") << Log();
  }

  // Enter starts the match: the scoreboard, and the walk-on under it.
  ASSERT_TRUE(Press("Return"));
  std::string wrong = "no screenshot";
  Screenshot shot;
  for (int attempt = 0; attempt < 100 && !wrong.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (display_.Shoot(shot, wrong)) wrong = FirstWrong(shot, Window(), Scoreboard());
  }
  ASSERT_EQ(wrong, "") << "the scoreboard did not come" << Log();
  // A few seconds into the walk-on.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  std::string why;
  ASSERT_TRUE(display_.Shoot(shot, why)) << why;
  EXPECT_EQ(FirstWrong(shot, Window(), Scoreboard()), "");
  const int pictureWidth = IsHercules(a) ? 720 : 320, pictureHeight = IsHercules(a) ? 348 : 200;
  const std::optional<std::vector<uint32_t>> walkOn = xvfb::ReadPicture(shot, Window(), pictureWidth, pictureHeight);
  ASSERT_TRUE(walkOn.has_value());

  // The close button ends the run at once, with 0.
  ASSERT_TRUE(display_.SendClose(window_));
  const std::optional<int> status = xvfb::AwaitExit(child_, 10000);
  ASSERT_TRUE(status.has_value()) << "the game did not end when its window was closed" << Log();
  ASSERT_TRUE(WIFEXITED(*status)) << Log();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();

  // The trace: the four screens in order, the match on this adapter with
  // the name typed, and the end with 0.
  std::vector<Json> events;
  {
    std::istringstream lines(Slurp(Path("trace.jsonl")));
    for (std::string line; std::getline(lines, line);) {
      Json e;
      ASSERT_TRUE(ParseJson(line, e)) << line;
      events.push_back(std::move(e));
    }
  }
  std::vector<std::string> screens;
  const Json* match = nullptr;
  for (const Json& e : events) {
    if (e["ev"].text != "screen") continue;
    screens.push_back(e["name"].text);
    if (e["name"].text == "match") match = &e;
  }
  EXPECT_EQ(screens, (std::vector<std::string>{"joystick", "adapter", "setup", "match"}));
  ASSERT_NE(match, nullptr);
  EXPECT_EQ((*match)["adapter"].Int(), a.traceNumber);
  EXPECT_EQ((*match)["names"][0].text, editName ? kNewName : "PARTIZAN");
  EXPECT_EQ((*match)["names"][1].text, "C. ZVEZDA");
  ASSERT_FALSE(events.empty());
  const Json& end = events.back();
  EXPECT_EQ(end["ev"].text, "end");
  EXPECT_EQ(end["code"].Int(), 0);
  EXPECT_TRUE(end["code"].kind == Json::Kind::Number);

  // The sound: the crowd's chant during the walk-on, and nothing after the
  // moment the window was closed.
  const std::vector<int16_t> samples = ReadWavSamples(Path("sound.wav"));
  const double endMs = end["ms"].number, matchMs = (*match)["ms"].number;
  EXPECT_NEAR(static_cast<double>(samples.size()) / kSampleRate * 1000, endMs, 2.0);
  const auto walkOnStart = static_cast<std::size_t>(matchMs * kSampleRate / 1000);
  ASSERT_LT(walkOnStart, samples.size());
  EXPECT_TRUE(std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(walkOnStart), samples.end(), [](int16_t s) {
    return std::abs(s) > 2000;
  })) << "no chant in the walk-on";

  // The frame the window showed is one that the window's recording, played
  // back headless, draws.
  const fs::path frames = dir_ / "replay";
  const std::string replay = std::string("'") + FUDBAL_BINARY + "' --headless --data '" + FUDBAL_DATA_DIR +
                             "' --script '" + Path("record.txt") + "' --snap '" + frames.string() +
                             "' --snap-every 1 --max-ms " + std::to_string(static_cast<long long>(endMs) + 1000) +
                             " >/dev/null 2>&1";
  ASSERT_EQ(std::system(replay.c_str()), 0);
  std::string found;
  std::size_t fewestDifferences = SIZE_MAX;
  ASSERT_TRUE(fs::is_directory(frames));
  for (const auto& e : fs::directory_iterator(frames)) {
    const std::optional<Picture> frame = ReadSnapshot(e.path());
    if (!frame || frame->width != pictureWidth || frame->height != pictureHeight) continue;
    std::size_t differences = 0;
    for (std::size_t i = 0; i < frame->pixels.size(); ++i) differences += frame->pixels[i] != (*walkOn)[i];
    fewestDifferences = std::min(fewestDifferences, differences);
    if (differences == 0) found = e.path().filename().string();
  }
  EXPECT_NE(found, "") << "no frame of the replay is the window's; the nearest differs in " << fewestDifferences
                       << " pixels";
}

INSTANTIATE_TEST_SUITE_P(EachAdapter, WindowGame, testing::ValuesIn(kAdapters),
                         [](const testing::TestParamInfo<Adapter>& tested) { return std::string(tested.param.name); });

}  // namespace
