// The window's own keys, its settings file and its kept games, in the real
// program under a virtual X display, typed at with real key presses: pause
// and fast forward leave the game as it was (the recording replays to the
// same trace), F10 quits, F12 writes screenshots that never overwrite each
// other, a moved key reaches the game as the usual key, settings live from
// one run to the next, and a game played in the window is kept and plays
// back to its trace.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/run/message_overlay.h"
#include "hosts/window/picture_scaler.h"
#include "machine/scanout/picture_fit.h"
#include "support/slurp.h"
#include "support/xvfb.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const fs::path& file) {
  const std::string b = Slurp(file);
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&b](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                            static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
  };
  return {word(16), word(20)};
}

class WindowKeys : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!xvfb::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(display_.Start(180, 230)) << "no free X display in :180..:230";
    dir_ = fs::temp_directory_path() / ("fudbal_keys_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The real program in a window, with the settings and data folders of the
  // test's own, until Finish; its window is found by its title (a pattern).
  void Start(std::vector<std::string> options, const std::string& title = "fudbal.*") {
    std::vector<std::string> argv = {FUDBAL_BINARY, "--data", FUDBAL_DATA_DIR};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> environment = {"DISPLAY=" + display_.Name(),
                                            "WAYLAND_DISPLAY",
                                            "SDL_VIDEODRIVER=x11",
                                            "SDL_AUDIODRIVER=dummy",
                                            "XDG_CONFIG_HOME=" + Path("config"),
                                            "XDG_DATA_HOME=" + Path("data")};
    environment.insert(environment.end(), environment_.begin(), environment_.end());
    child_ = xvfb::StartProgram(argv, environment, Path("game.log"));
    ASSERT_GT(child_, 0);
    const std::optional<std::string> window = display_.FindWindow(title, 20);
    ASSERT_TRUE(window.has_value()) << Log();
    window_ = *window;
    ASSERT_TRUE(display_.Focus(window_));
  }

  // Ends the run with F10 and returns its exit status.
  int QuitWithF10() {
    Key("F10");
    return AwaitEnd();
  }

  void Stop() {
    for (pid_t* child : {&child_, &manager_}) {
      if (*child <= 0) continue;
      kill(*child, SIGKILL);
      waitpid(*child, nullptr, 0);
      *child = 0;
    }
  }

  // openbox on the display, as on a desktop, until the test ends.
  void StartWindowManager() {
    manager_ = xvfb::StartProgram({"/usr/bin/openbox"}, {"DISPLAY=" + display_.Name()}, Path("openbox.log"));
    ASSERT_GT(manager_, 0);
    for (int i = 0;
         i < 50 && display_.Run("xprop -root _NET_SUPPORTING_WM_CHECK").output.find("window id") == std::string::npos;
         ++i) {
      Wait(100);
    }
  }

  // The run's exit status once it has ended, within a bound far beyond a
  // close's; -1 when it goes on.
  int AwaitEnd() {
    const std::optional<int> status = xvfb::AwaitExit(child_, 10000);
    if (!status) return -1;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
  }

  void Key(const std::string& keys) { ASSERT_EQ(display_.Run("xdotool key --delay 60 " + keys).status, 0); }
  static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string Title() const {
    xvfb::Shell s = display_.Run("xdotool getwindowname " + window_);
    if (!s.output.empty() && s.output.back() == '\n') s.output.pop_back();
    return s.output;
  }

  // The title once it shows `text` (or, with shown false, once it no longer
  // does), looked at for a few seconds at most: a key reaches the window
  // when the machine gets round to it. The window's messages stay two
  // seconds, far longer than a look.
  std::string AwaitTitle(const std::string& text, bool shown = true) const {
    std::string title = Title();
    for (int i = 0; i < 100 && (title.find(text) != std::string::npos) != shown; ++i) {
      Wait(50);
      title = Title();
    }
    return title;
  }

  // The headless program on a script; its exit status.
  int Headless(const std::string& options) const {
    const std::string command = std::string("XDG_CONFIG_HOME='") + Path("config") + "' XDG_DATA_HOME='" + Path("data") +
                                "' '" + FUDBAL_BINARY + "' --headless --data '" + FUDBAL_DATA_DIR + "' " + options +
                                " >'" + Path("headless.log") + "' 2>&1";
    return xvfb::Sh(command).status;
  }

  // The VGA setup screen as a headless run snaps it (kept in setup_),
  // enlarged smoothly to the default 960 x 720 window as the window does;
  // empty when the run made no such snapshot.
  std::vector<uint32_t> SetupEnlarged() {
    const fs::path snaps = dir_ / "snaps";
    std::ofstream(Path("setup.txt")) << "100 tap Enter\n600 tap V\n";
    if (Headless("--script '" + Path("setup.txt") + "' --snap '" + snaps.string() + "' --snap-at 3000 --max-ms 3001") !=
        0) {
      return {};
    }
    const std::vector<fs::path> shots = FilesIn(snaps);
    const std::optional<scanout::Picture> setup = shots.size() == 1 ? scenario::ReadSnapshot(shots[0]) : std::nullopt;
    if (!setup || setup->width != 320 || setup->height != 200) return {};
    setup_ = *setup;
    std::vector<uint32_t> enlarged(960u * 720u);
    window::PictureScaler scaler;
    scaler.Scale(*setup, {0, 0, 960, 720}, enlarged.data(), 960, true);
    return enlarged;
  }

  // Screenshots until the 960 x 720 window shows `expected` pixel for
  // pixel, for a few seconds at most: empty when it did, else the last
  // difference.
  std::string AwaitWindow(const std::vector<uint32_t>& expected) const {
    std::string difference = "no screenshot";
    for (int i = 0; i < 50 && !difference.empty(); ++i) {
      Wait(100);
      const xvfb::Rect w = display_.Geometry(window_);
      xvfb::Screenshot shot;
      if (w.width != 960 || w.height != 720 || !display_.Shoot(shot, difference)) continue;
      difference.clear();
      for (int y = 0; y < 720 && difference.empty(); ++y) {
        for (int x = 0; x < 960; ++x) {
          if (shot.At(w.x + x, w.y + y) != expected[static_cast<std::size_t>(y) * 960 + x]) {
            difference = "(" + std::to_string(x) + "," + std::to_string(y) + ") differs";
            break;
          }
        }
      }
    }
    return difference;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Log() const { return "\n" + Slurp(Path("game.log")); }

  xvfb::Display display_;
  pid_t child_ = 0;
  pid_t manager_ = 0;
  std::string window_;
  fs::path dir_;
  scanout::Picture setup_;
  std::vector<std::string> environment_;  // the run's own, over the fixture's
};

// Into a match, then fast forward through the walk-on, a pause, play on
// the keypad and F10: the title said fast forward while Tab was held and
// paused while paused, F10 ended the run with 0, the recording holds none
// of the window's keys, and played back headless it gives the same trace.
// (How fast the clock runs meanwhile is RealClock's test, by arithmetic.)
TEST_F(WindowKeys, PauseAndFastForwardReplayToTheSameTrace) {
  Start({"--trace", Path("trace.jsonl"), "--record", Path("record.txt")});
  Key("Return c Return");
  Wait(500);
  ASSERT_EQ(display_.Run("xdotool keydown Tab").status, 0);
  const std::string fast = AwaitTitle("fast forward");
  Wait(2000);
  ASSERT_EQ(display_.Run("xdotool keyup Tab").status, 0);
  EXPECT_NE(fast.find("fast forward"), std::string::npos) << fast;
  const std::string slow = AwaitTitle("fast forward", false);
  EXPECT_EQ(slow.find("fast forward"), std::string::npos) << slow;
  Key("F9");
  const std::string paused = AwaitTitle("paused");
  EXPECT_NE(paused.find("paused"), std::string::npos) << paused;
  Wait(1500);
  Key("F9");
  const std::string going = AwaitTitle("paused", false);
  EXPECT_EQ(going.find("paused"), std::string::npos) << going;
  Key("KP_6 KP_8 Return");
  Wait(300);
  ASSERT_EQ(QuitWithF10(), 0) << Log();

  const std::string trace = Slurp(Path("trace.jsonl"));
  ASSERT_NE(trace.find("\"name\":\"match\""), std::string::npos) << "no match began" << Log();
  const std::string record = Slurp(Path("record.txt"));
  for (const char* windowKey : {"Tab", "F9", "F10"}) {
    EXPECT_EQ(record.find(std::string(" ") + windowKey + "\n"), std::string::npos) << windowKey << " reached the game";
  }
  ASSERT_EQ(Headless("--script '" + Path("record.txt") + "' --trace '" + Path("replayed.jsonl") + "'"), 0);
  EXPECT_EQ(Slurp(Path("replayed.jsonl")), trace) << "the recording plays back to another trace";
}

// F12 twice within a second: two PNG files of the screen at the adapter's
// own size (the text screen's 640 x 400, then CGA's 320 x 200), the second
// not over the first.
TEST_F(WindowKeys, ScreenshotsAtTheAdaptersSizeNeverOverwrite) {
  Start({});
  Key("F12 F12");
  Key("Return c");
  Wait(500);
  Key("F12");
  Wait(300);
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::vector<fs::path> shots = FilesIn(dir_ / "data/fudbal/screenshots");
  ASSERT_EQ(shots.size(), 3u) << Log();
  std::vector<std::pair<int, int>> sizes;
  for (const fs::path& shot : shots) {
    EXPECT_TRUE(shot.filename().string().starts_with("fudbal-")) << shot;
    sizes.push_back(PngSize(shot));
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 200}, {640, 400}, {640, 400}}));
}

// The laptop layout and a line of the user's own: U and comma play as
// team 1's keypad 7 and 2, Z as team 2's kick (A), each still carrying the
// character it types; the kept game records them as the game's keys.
TEST_F(WindowKeys, AMovedKeyReachesTheGameAsTheUsualKey) {
  fs::create_directories(dir_ / "config/fudbal");
  std::ofstream(dir_ / "config/fudbal/fudbal.conf") << "keys = laptop\nteam2.kick = Z\n";
  Start({});
  Key("Return c Return");
  Wait(300);
  Key("u comma z");
  Wait(300);
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::vector<fs::path> games = FilesIn(dir_ / "data/fudbal/games");
  ASSERT_EQ(games.size(), 1u) << Log();
  const std::string record = Slurp(games[0]);
  EXPECT_NE(record.find(" down KP7 u\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" down KP2 ,\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" down A z\n"), std::string::npos) << record;
}

// The first window writes the settings file; F7 makes it softer and F11
// full screen, both written; a second run goes on from there (its F7 says
// 80 %), and the command line wins over the file for one run: a volume key
// keeps the volume it makes, but the run's other options stay out of the
// file. A headless run reads and writes nothing.
TEST_F(WindowKeys, SettingsAreRememberedAndTheCommandLineWins) {
  const fs::path file = dir_ / "config/fudbal/fudbal.conf";
  Start({});
  EXPECT_TRUE(fs::exists(file)) << "the first window wrote no settings file";
  Key("F7");
  const std::string softer = AwaitTitle("volume 90 %");
  EXPECT_NE(softer.find("volume 90 %"), std::string::npos) << softer;
  Key("F11");
  Wait(300);
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::string written = Slurp(file);
  EXPECT_NE(written.find("\nvolume = 90 "), std::string::npos) << written;
  EXPECT_NE(written.find("\nfullscreen = yes\n"), std::string::npos) << written;

  Start({});
  Key("F7");
  const std::string remembered = AwaitTitle("volume 80 %");
  EXPECT_NE(remembered.find("volume 80 %"), std::string::npos) << remembered;
  ASSERT_EQ(QuitWithF10(), 0) << Log();

  Start({"--volume", "50", "--scale", "2", "--hercules", "amber"});
  Key("F8");
  const std::string louder = AwaitTitle("volume 60 %");
  EXPECT_NE(louder.find("volume 60 %"), std::string::npos) << louder;
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::string kept = Slurp(file);
  EXPECT_NE(kept.find("\nvolume = 60 "), std::string::npos) << kept;
  EXPECT_NE(kept.find("\nscale = 3 "), std::string::npos) << kept;
  EXPECT_NE(kept.find("\nhercules = white "), std::string::npos) << kept;

  const std::string before = Slurp(file);
  fs::remove_all(dir_ / "data");
  ASSERT_EQ(Headless("--max-ms 3000 --volume 10"), 0) << Slurp(Path("headless.log"));
  EXPECT_EQ(Slurp(file), before);
  EXPECT_FALSE(fs::exists(dir_ / "data")) << "a headless run wrote to the user's data folder";
  EXPECT_EQ(Slurp(Path("headless.log")), "");
}

// No sound device: the run goes on silent and says so, once on stderr and
// on the picture, and the volume keys say so too rather than a volume. A
// line of the settings file that cannot be used is told on stderr and the
// picture says there is one.
TEST_F(WindowKeys, NoSoundDeviceAndASkippedSettingAreTold) {
  environment_ = {"SDL_AUDIODRIVER=no-such-driver"};
  fs::create_directories(dir_ / "config/fudbal");
  std::ofstream(dir_ / "config/fudbal/fudbal.conf") << "volume = loud\n";
  Start({});
  const std::string told = AwaitTitle("a line of fudbal.conf was skipped");
  EXPECT_NE(told.find("a line of fudbal.conf was skipped"), std::string::npos) << told;
  Wait(2500);
  Key("F7");
  const std::string softer = AwaitTitle("no sound device");
  EXPECT_NE(softer.find("no sound device"), std::string::npos) << softer;
  EXPECT_EQ(softer.find("volume"), std::string::npos) << softer;
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::string log = Slurp(Path("game.log"));
  EXPECT_NE(log.find("fudbal.conf:1: "), std::string::npos) << log;
  EXPECT_NE(log.find("fudbal: no sound device ("), std::string::npos) << log;
  EXPECT_NE(log.find("): playing silent\n"), std::string::npos) << log;
}

// ALSA without a device to open: the game's one line says so, and none
// of ALSA's library's own lines reach stderr.
TEST_F(WindowKeys, AlsaWithoutADeviceSaysOnlyTheGamesLine) {
  const fs::path noCards = dir_ / "asound.conf";
  std::ofstream(noCards) << "# no cards\n";
  environment_ = {"SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + noCards.string()};
  Start({});
  Wait(1500);
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::string log = Slurp(Path("game.log"));
  EXPECT_NE(log.find("fudbal: no sound device ("), std::string::npos) << log;
  EXPECT_EQ(log.find("ALSA lib"), std::string::npos) << log;
}

// A game played in the window without --record is kept; played back
// headless, and watched in a window (which says so), it gives the trace
// the game had.
TEST_F(WindowKeys, AKeptGamePlaysBackToItsTrace) {
  Start({"--trace", Path("trace.jsonl")});
  Key("Return v Return");
  Wait(1500);
  Key("KP_9 KP_3");
  Wait(3000);
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::vector<fs::path> games = FilesIn(dir_ / "data/fudbal/games");
  ASSERT_EQ(games.size(), 1u) << Log();
  EXPECT_TRUE(games[0].filename().string().starts_with("game-")) << games[0];
  const std::string trace = Slurp(Path("trace.jsonl"));
  ASSERT_EQ(Headless("--script '" + games[0].string() + "' --trace '" + Path("headless.jsonl") + "'"), 0);
  EXPECT_EQ(Slurp(Path("headless.jsonl")), trace);

  // Watched in a window with keys pressed that must not count, and are
  // told so; the end is told before the window closes.
  Start({"--watch-replay", games[0].string(), "--trace", Path("watched.jsonl")});
  EXPECT_NE(Title().find("watching " + games[0].filename().string()), std::string::npos) << Title();
  Key("Escape KP_4");
  const std::string ignored = AwaitTitle("the game's keys do nothing");
  EXPECT_NE(ignored.find("the game's keys do nothing"), std::string::npos) << ignored;
  const std::string ended = AwaitTitle("the kept game has ended");
  EXPECT_NE(ended.find("the kept game has ended"), std::string::npos) << ended;
  const std::optional<int> status = xvfb::AwaitExit(child_, 20000);
  ASSERT_TRUE(status.has_value()) << "the watched game did not end with its recording" << Log();
  EXPECT_EQ(Slurp(Path("watched.jsonl")), trace);
  EXPECT_EQ(FilesIn(dir_ / "data/fudbal/games").size(), 1u) << "watching kept another game";
}

// A match played to full time (fast forward held): the setup screen comes
// back with the result in the title, the kept game is named after the
// teams and the score the trace ends with, --list-games lists it with
// them, and the next match takes the result off the title.
TEST_F(WindowKeys, AMatchToFullTimeIsKeptUnderItsResult) {
  Start({"--trace", Path("trace.jsonl")});
  Key("Return c Return");
  ASSERT_EQ(display_.Run("xdotool keydown Tab").status, 0);
  std::string title = Title();
  for (int i = 0; i < 1200 && title.find("full time") == std::string::npos; ++i) {
    Wait(100);
    title = Title();
  }
  display_.Run("xdotool keyup Tab");
  ASSERT_NE(title.find("full time"), std::string::npos) << "the match did not reach full time" << title << Log();
  const std::string trace = Slurp(Path("trace.jsonl"));
  const std::size_t goal = trace.rfind("\"ev\":\"goal\"");
  int first = 0, second = 0;
  if (goal != std::string::npos)
    std::sscanf(trace.c_str() + trace.find("\"score\":[", goal), "\"score\":[%d,%d]", &first, &second);
  const std::string result = "PARTIZAN " + std::to_string(first) + " - " + std::to_string(second) + " C. ZVEZDA";
  EXPECT_NE(title.find("full time: " + result), std::string::npos) << title;
  Key("Return");
  const std::string next = AwaitTitle("full time", false);
  EXPECT_EQ(next.find("full time"), std::string::npos) << "the next match still shows the last result: " << next;
  ASSERT_EQ(QuitWithF10(), 0) << Log();

  const std::vector<fs::path> games = FilesIn(dir_ / "data/fudbal/games");
  ASSERT_EQ(games.size(), 1u) << Log();
  const std::string name = games[0].filename().string();
  const std::string named = "-PARTIZAN-" + std::to_string(first) + "-" + std::to_string(second) + "-C.ZVEZDA.txt";
  EXPECT_TRUE(name.starts_with("game-") && name.ends_with(named)) << name;
  const xvfb::Shell list = xvfb::Sh("XDG_DATA_HOME='" + Path("data") + "' '" + FUDBAL_BINARY + "' --list-games");
  EXPECT_EQ(list.status, 0);
  // The names as the file name has them.
  EXPECT_NE(list.output.find("PARTIZAN " + std::to_string(first) + " - " + std::to_string(second) + " C.ZVEZDA"),
            std::string::npos)
      << list.output;
  EXPECT_NE(list.output.find(name), std::string::npos) << list.output;
}

// However the window is closed (F10, Alt+F4, the close button) and
// whatever it is doing (paused, fast forward, watching a kept game, paused
// there, waiting for a network game's other player), the run ends at once
// with 0, and a game of the player's own is kept whole: played back
// headless it gives the window's trace.
enum class State { Paused, FastForward, Watching, WatchingPaused, AwaitingPlayer };
enum class Close { F10, AltF4, Button };
struct CloseCase {
  const char* name;
  State state;
  Close close;
};
const CloseCase kCloseCases[] = {
    {"PausedF10", State::Paused, Close::F10},
    {"PausedAltF4", State::Paused, Close::AltF4},
    {"PausedButton", State::Paused, Close::Button},
    {"FastForwardF10", State::FastForward, Close::F10},
    {"FastForwardButton", State::FastForward, Close::Button},
    {"WatchingF10", State::Watching, Close::F10},
    {"WatchingPausedAltF4", State::WatchingPaused, Close::AltF4},
    {"AwaitingPlayerF10", State::AwaitingPlayer, Close::F10},
    {"AwaitingPlayerButton", State::AwaitingPlayer, Close::Button},
};

class WindowClose : public WindowKeys, public testing::WithParamInterface<CloseCase> {
 protected:
  void CloseIt() {
    switch (GetParam().close) {
      case Close::F10: Key("F10"); break;
      case Close::AltF4: Key("alt+F4"); break;
      case Close::Button: ASSERT_TRUE(display_.SendClose(window_)); break;
    }
  }

  // A game of the player's own, kept, a few seconds into the walk-on
  // after its waits for keys; its file.
  fs::path KeptGame() {
    Start({});
    Key("Return c Return");
    Wait(5000);
    EXPECT_EQ(QuitWithF10(), 0) << Log();
    const std::vector<fs::path> games = FilesIn(dir_ / "data/fudbal/games");
    return games.empty() ? fs::path() : games.back();
  }
};

TEST_P(WindowClose, EndsAtOnceFromEveryState) {
  const CloseCase& c = GetParam();
  if (!xvfb::OnPath("openbox") || !xvfb::OnPath("xprop")) GTEST_SKIP() << "openbox or xprop is not installed";
  StartWindowManager();
  const bool watching = c.state == State::Watching || c.state == State::WatchingPaused;
  const bool ownGame = !watching && c.state != State::AwaitingPlayer;
  if (watching) {
    const fs::path game = KeptGame();
    ASSERT_FALSE(game.empty());
    Start({"--watch-replay", game.string()});
  } else if (c.state == State::AwaitingPlayer) {
    Start({"--host", std::to_string(30000 + ::getpid() % 20000)});
  } else {
    Start({"--trace", Path("trace.jsonl")});
    Key("Return c Return");
    Wait(500);
  }
  if (c.state == State::Paused || c.state == State::WatchingPaused) {
    Key("F9");
    const std::string title = AwaitTitle("paused");
    ASSERT_NE(title.find("paused"), std::string::npos) << title;
  }
  if (c.state == State::FastForward) {
    ASSERT_EQ(display_.Run("xdotool keydown Tab").status, 0);
  }
  Wait(300);
  CloseIt();
  EXPECT_EQ(AwaitEnd(), 0) << "the window did not close" << Log();
  if (c.state == State::FastForward) display_.Run("xdotool keyup Tab");
  if (!ownGame) return;
  const std::vector<fs::path> games = FilesIn(dir_ / "data/fudbal/games");
  ASSERT_EQ(games.size(), 1u) << Log();
  ASSERT_EQ(Headless("--script '" + games[0].string() + "' --trace '" + Path("replayed.jsonl") + "'"), 0);
  EXPECT_EQ(Slurp(Path("replayed.jsonl")), Slurp(Path("trace.jsonl"))) << "the kept game is not the game played";
}

INSTANTIATE_TEST_SUITE_P(EachStateAndWay, WindowClose, testing::ValuesIn(kCloseCases),
                         [](const testing::TestParamInfo<CloseCase>& tested) {
                           return std::string(tested.param.name);
                         });

// Under a light window manager, as on a desktop: the window carries the
// footballer icon, is made once (the window first seen is the one that
// stays), and F11 fills the screen with the same picture at 4:3, then
// gives the window back at its size; Alt+Enter does the same.
TEST_F(WindowKeys, UnderAWindowManagerFullScreenAndBack) {
  if (!xvfb::OnPath("openbox") || !xvfb::OnPath("xprop")) GTEST_SKIP() << "openbox or xprop is not installed";
  StartWindowManager();
  // Small enough that the window and its frame fit on the screen; sharp
  // blocks, so that the picture reads back the same at both sizes.
  Start({"--scale", "2", "--integer-scale"});
  const std::string first = window_;
  EXPECT_NE(display_.Run("xprop -id " + window_ + " _NET_WM_ICON").output.find("64 x 64"), std::string::npos)
      << "the window has no 64 x 64 icon";
  Key("Return v");
  Wait(1000);
  const std::optional<std::string> later = display_.FindWindow("fudbal", 5);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(*later, first) << "the window was made again after it was shown";

  // The 320 x 200 picture the window shows at width x height (its 4:3 box
  // in whole multiples of 320 x 240), once it is `want` (any when empty).
  auto shownIn = [this](int width, int height, const std::vector<uint32_t>& want) {
    std::optional<std::vector<uint32_t>> picture;
    for (int i = 0; i < 30; ++i) {
      const xvfb::Rect w = display_.Geometry(window_);
      xvfb::Screenshot shot;
      std::string why;
      if (w.width == width && w.height == height && display_.Shoot(shot, why)) {
        const scanout::Box fit = scanout::FitPicture(width, height, true);
        const xvfb::Rect box{w.x + fit.x, w.y + fit.y, fit.width, fit.height};
        picture = xvfb::ReadPicture(shot, box, 320, 200);
        if (picture && (want.empty() || *picture == want)) return picture;
      }
      Wait(100);
    }
    return picture;
  };
  const auto windowed = shownIn(640, 480, {});
  ASSERT_TRUE(windowed.has_value()) << "the setup screen was not shown at 640 x 480";
  for (const char* keys : {"F11", "alt+Return"}) {
    SCOPED_TRACE(keys);
    Key(keys);
    const auto full = shownIn(1024, 768, *windowed);
    ASSERT_TRUE(full.has_value()) << "the window did not fill the 1024 x 768 screen";
    EXPECT_TRUE(*full == *windowed) << "full screen shows another picture";
    Key(keys);
    const auto back = shownIn(640, 480, *windowed);
    ASSERT_TRUE(back.has_value()) << "the window did not come back at 640 x 480";
    EXPECT_TRUE(*back == *windowed) << "the window shows another picture after full screen";
  }
  ASSERT_EQ(QuitWithF10(), 0) << Log();
}

// The window's own scaling: the VGA setup screen in the default 960 x 720
// window is the headless picture enlarged smoothly (3 times across; 200
// rows in 720, each 3.6 rows tall with a blended row where two meet),
// pixel for pixel.
TEST_F(WindowKeys, TheWindowShowsThePictureEnlargedEvenly) {
  const std::vector<uint32_t> expected = SetupEnlarged();
  ASSERT_FALSE(expected.empty()) << Slurp(Path("headless.log"));
  Start({});
  Key("Return v");
  EXPECT_EQ(AwaitWindow(expected), "");
  ASSERT_EQ(QuitWithF10(), 0) << Log();
}

// A message stands over the enlarged picture and nowhere else: paused,
// the window is the headless picture with the message's band drawn over
// it, pixel for pixel, and the band goes with the pause. A screenshot
// taken meanwhile, like a snapshot, holds the game's picture alone.
TEST_F(WindowKeys, AMessageStandsOverThePictureAndNotInIt) {
  const std::vector<uint32_t> plain = SetupEnlarged();
  ASSERT_FALSE(plain.empty()) << Slurp(Path("headless.log"));
  const std::string text = "paused (F9 goes on)";
  std::vector<uint32_t> paused = plain;
  const run::MessageArea area = run::PlaceMessage(text, {0, 0, 960, 720}, run::MessagePlace::Foot);
  ASSERT_FALSE(area.Empty());
  run::DrawMessage(text, area, paused.data() + area.y * 960 + area.x, 960);
  // Within the band: letters in ink on black paper, so that it reads.
  int ink = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x)
      ink += paused[static_cast<std::size_t>(y) * 960 + x] == run::kMessageInk;
  }
  EXPECT_GT(ink, area.width * area.height / 20) << "the band holds hardly any letters";

  Start({});
  Key("Return v");
  ASSERT_EQ(AwaitWindow(plain), "");
  Key("F9");
  EXPECT_EQ(AwaitWindow(paused), "") << "the paused window is not the picture with the message over it";
  Key("F12");
  Key("F9");
  EXPECT_EQ(AwaitWindow(plain), "") << "the message stayed after the pause";
  ASSERT_EQ(QuitWithF10(), 0) << Log();
  const std::vector<fs::path> shots = FilesIn(dir_ / "data/fudbal/screenshots");
  ASSERT_EQ(shots.size(), 1u) << Log();
  const std::optional<scanout::Picture> shot = scenario::ReadSnapshot(shots[0]);
  ASSERT_TRUE(shot.has_value());
  EXPECT_TRUE(shot->pixels == setup_.pixels) << "the screenshot is not the game's picture";
}

// A window that cannot be opened plays no game: it writes no settings
// file, keeps no game and throws away none of the player's kept games.
TEST(WindowFiles, ARunWithoutAWindowKeepsAndRemovesNothing) {
  const fs::path dir = fs::temp_directory_path() / ("fudbal_nowindow_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path games = dir / "data/fudbal/games";
  fs::create_directories(games);
  for (int i = 0; i < 40; ++i) {
    std::ofstream(games / ("game-20260101-0000" + std::to_string(10 + i) + ".txt")) << "100 quit\n";
  }
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME='" +
                              (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' '" +
                              FUDBAL_BINARY + "' --data '" + FUDBAL_DATA_DIR + "' 2>/dev/null";
  const xvfb::Shell run = xvfb::Sh(command);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(fs::exists(dir / "config/fudbal/fudbal.conf")) << "a settings file was written";
  EXPECT_EQ(FilesIn(games).size(), 40u) << "kept games were added or removed";
  fs::remove_all(dir);
}

}  // namespace
