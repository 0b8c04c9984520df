// The window's settings file, its key bindings, the names of kept games
// and screenshots, and the clock that pause and fast forward change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/window/user_files.h"
#include "hosts/window/window_settings.h"
#include "hosts/run/real_clock.h"
#include "hosts/run/run_options.h"

namespace {

namespace fs = std::filesystem;
using window::WindowSettings;

TEST(WindowSettings, ReadsEverySettingAndSaysWhichLinesItCannotUse) {
  WindowSettings s;
  std::vector<std::string> warnings;
  window::ParseSettings(
      "# a comment\n"
      "scale = 4\n"
      "integer-scale=yes\n"
      "  fullscreen = on   # trailing comment\n"
      "hercules = amber\r\n"
      "speaker-filter = 1\n"
      "volume = 35\n"
      "mute = yes\n"
      "keys = laptop\n"
      "team1.kick = Space\n"
      "scale = 99\n"        // out of range: kept at 4
      "volume = -3\n"       // not a whole number
      "wobble = 3\n"        // no such setting
      "fullscreen\n"        // no value
      "hercules = pink\n",  // no such colour
      s, warnings);
  EXPECT_EQ(s.scale, 4);
  EXPECT_TRUE(s.integerScale);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_EQ(s.hercules, scanout::HerculesTint::Amber);
  EXPECT_TRUE(s.speakerFilter);
  EXPECT_EQ(s.volume, 35);
  EXPECT_TRUE(s.muted);
  EXPECT_EQ(s.layout, "laptop");
  ASSERT_EQ(s.keyLines.size(), 1u);
  EXPECT_EQ(s.keyLines[0], (std::pair<std::string, std::string>{"team1.kick", "Space"}));
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[0].substr(0, 4), "11: ");
  EXPECT_EQ(warnings[4].substr(0, 4), "15: ");
}

// A skipped line says what was wrong with it, in the words the command
// line uses for the same option.
TEST(WindowSettings, ASkippedLineSaysWhy) {
  struct Case {
    const char* line;
    const char* warning;
  };
  for (const Case& c :
       {Case{"scale = abc", "1: bad value 'abc' for scale (1 to 16)"},
        Case{"volume = 150", "1: bad value '150' for volume (0 to 100)"},
        Case{"mute = maybe", "1: bad value 'maybe' for mute (yes or no)"},
        Case{"hercules = pink", "1: bad value 'pink' for hercules (white, amber or green)"},
        Case{"keys = qwerty", "1: bad value 'qwerty' for keys (standard or laptop)"},
        Case{"wobble = 3", "1: no such setting 'wobble'"}, Case{"garbage line", "1: not a setting: 'garbage line'"}}) {
    WindowSettings s;
    std::vector<std::string> warnings;
    window::ParseSettings(c.line, s, warnings);
    ASSERT_EQ(warnings.size(), 1u) << c.line;
    EXPECT_EQ(warnings[0], c.warning);
    EXPECT_EQ(window::FormatSettings(s), window::FormatSettings(WindowSettings{})) << c.line << " changed a setting";
  }
}

// The written file's comments stand in one column, whatever the values.
TEST(WindowSettings, TheWrittenCommentsLineUp) {
  WindowSettings s;
  s.scale = 16;
  s.hercules = scanout::HerculesTint::Green;
  s.layout = "laptop";
  std::istringstream text(window::FormatSettings(s));
  std::set<std::size_t> columns;
  for (std::string line; std::getline(text, line);) {
    if (!line.starts_with("#") && line.find('#') != std::string::npos) columns.insert(line.find('#'));
  }
  EXPECT_EQ(columns.size(), 1u);
}

TEST(WindowSettings, WhatIsWrittenReadsBackTheSame) {
  WindowSettings s;
  s.scale = 5;
  s.fullscreen = true;
  s.hercules = scanout::HerculesTint::Green;
  s.volume = 70;
  s.layout = "laptop";
  s.keyLines = {{"team2.lift", "Tab"}};
  WindowSettings back;
  std::vector<std::string> warnings;
  window::ParseSettings(window::FormatSettings(s), back, warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(window::FormatSettings(back), window::FormatSettings(s));
  EXPECT_EQ(back.scale, 5);
  EXPECT_EQ(back.hercules, scanout::HerculesTint::Green);
}

// A window that changes a setting writes its value into the player's own
// file: their comments, keys and other lines stay, and so do their words
// for a value that has not changed.
TEST(WindowSettings, ASaveKeepsThePlayersOwnLines) {
  const std::string old =
      "# my own note\n"
      "volume = 80   # quieter at night\n"
      "team1.kick = Space\n"
      "wobble = 3\n"
      "fullscreen = on\n"
      "volume = 70\n";
  WindowSettings s;
  std::vector<std::string> warnings;
  window::ParseSettings(old, s, warnings);
  s.volume = 50;
  const std::string merged = window::MergeSettings(old, s);
  std::istringstream lines(merged);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_GE(got.size(), 6u) << merged;
  EXPECT_EQ(got[0], "# my own note");
  EXPECT_EQ(got[1].rfind("volume = 50 ", 0), 0u) << got[1];
  EXPECT_EQ(got[2], "team1.kick = Space");
  EXPECT_EQ(got[3], "wobble = 3");
  EXPECT_EQ(got[4], "fullscreen = on");
  EXPECT_EQ(got[5].rfind("volume = 50 ", 0), 0u) << "a later line would win over the changed one: " << got[5];
  WindowSettings back;
  window::ParseSettings(merged, back, warnings);
  EXPECT_EQ(window::FormatSettings(back), window::FormatSettings(s)) << merged;
  EXPECT_EQ(window::MergeSettings(window::FormatSettings(s), s), window::FormatSettings(s));

  const fs::path dir = fs::temp_directory_path() / ("fudbal_merge_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "fudbal.conf") << old;
  std::string error;
  ASSERT_TRUE(window::SaveSettings(dir / "fudbal.conf", s, error)) << error;
  std::ifstream in(dir / "fudbal.conf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), merged);
  // A file the player emptied is written anew, comments and all.
  std::ofstream(dir / "fudbal.conf") << "\n";
  ASSERT_TRUE(window::SaveSettings(dir / "fudbal.conf", s, error)) << error;
  std::ifstream fresh(dir / "fudbal.conf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), {}), window::FormatSettings(s));
  fs::remove_all(dir);
}

TEST(WindowSettings, SavedWholeAndTheCommandLineWins) {
  const fs::path dir = fs::temp_directory_path() / ("fudbal_settings_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path file = dir / "fudbal" / "fudbal.conf";
  WindowSettings s;
  s.volume = 20;
  std::string error;
  ASSERT_TRUE(window::SaveSettings(file, s, error)) << error;
  EXPECT_EQ(window::LoadSettings(file).volume, 20);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "a temporary file was left beside the settings";

  const char* argv[] = {"fudbal", "--scale", "2", "--volume", "80", "--hercules", "amber"};
  run::RunOptions options;
  ASSERT_TRUE(run::ParseRunOptions(7, argv, options, error)) << error;
  WindowSettings loaded = window::LoadSettings(file);
  loaded.muted = true;
  loaded.fullscreen = true;
  window::ApplyCommandLine(options, loaded);
  EXPECT_EQ(loaded.scale, 2);
  EXPECT_EQ(loaded.volume, 80);
  EXPECT_FALSE(loaded.muted);
  EXPECT_EQ(loaded.hercules, scanout::HerculesTint::Amber);
  EXPECT_TRUE(loaded.fullscreen) << "an option not given changed the file's setting";
  fs::remove_all(dir);
}

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A settings file kept elsewhere through a link (a player's dotfiles) is
// saved at the link's target, the link left a link; a link to nothing
// yet makes its target; a pipe or a device there is neither read (which
// would hold the window up) nor replaced; a hostile line's bytes reach
// the terminal escaped.
TEST(WindowSettings, SavedThroughItsLinkAndNeverIntoAPipe) {
  const fs::path dir = fs::temp_directory_path() / ("fudbal_linked_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "dotfiles");
  fs::create_directories(dir / "config");
  WindowSettings s;
  s.volume = 30;
  std::string error;
  struct Case {
    const char* what;
    fs::path target;  // where the link leads
    const char* old;  // its text before, or nullptr for none
  };
  for (const Case& c : {Case{"a link to a file", dir / "dotfiles" / "fudbal.conf", "# mine\n"},
                        Case{"a link to nothing yet", dir / "dotfiles" / "new.conf", nullptr},
                        Case{"a relative link", dir / "config" / "real.conf", "# kept here\n"}}) {
    SCOPED_TRACE(c.what);
    const fs::path link = dir / "config" / "fudbal.conf";
    fs::remove(link);
    if (c.old) std::ofstream(c.target) << c.old;
    fs::create_symlink(c.target.parent_path() == link.parent_path() ? c.target.filename() : c.target, link);
    ASSERT_TRUE(window::SaveSettings(link, s, error)) << error;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    EXPECT_EQ(window::LoadSettings(c.target).volume, 30);
    if (c.old) {
      EXPECT_EQ(Contents(c.target).rfind(c.old, 0), 0u) << "the player's lines were lost";
    }
  }

  const fs::path pipe = dir / "config" / "pipe.conf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  const WindowSettings fromPipe = window::LoadSettings(pipe);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not a plain file"), std::string::npos);
  EXPECT_EQ(fromPipe.volume, WindowSettings{}.volume);
  EXPECT_FALSE(window::SaveSettings(pipe, s, error));
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_fifo(pipe));

  const fs::path hostile = dir / "config" / "hostile.conf";
  std::ofstream(hostile) << "\x1b]0;owned\x07\x1b[2J = 1\n";
  testing::internal::CaptureStderr();
  window::LoadSettings(hostile);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1B]0;owned\\x07"), std::string::npos) << said;
  fs::remove_all(dir);
}

TEST(WindowSettings, TheLaptopLayoutAndTheFilesOwnKeys) {
  WindowSettings s;
  s.layout = "laptop";
  s.keyLines = {{"team1.up", "K"}, {"team2.kick", "Z"}, {"team1.up-left", "Nope"}, {"team3.up", "A"}};
  std::vector<std::string> warnings;
  const window::ScancodeMap map = window::MapScancodes(window::KeyBindings(s, warnings));
  EXPECT_EQ(warnings.size(), 2u);
  struct Case {
    SDL_Scancode from, to;
  };
  for (const Case& c : {Case{SDL_SCANCODE_U, SDL_SCANCODE_KP_7}, Case{SDL_SCANCODE_I, SDL_SCANCODE_KP_8},
                        Case{SDL_SCANCODE_K, SDL_SCANCODE_KP_8}, Case{SDL_SCANCODE_O, SDL_SCANCODE_KP_9},
                        Case{SDL_SCANCODE_J, SDL_SCANCODE_KP_4}, Case{SDL_SCANCODE_L, SDL_SCANCODE_KP_6},
                        Case{SDL_SCANCODE_M, SDL_SCANCODE_KP_1}, Case{SDL_SCANCODE_COMMA, SDL_SCANCODE_KP_2},
                        Case{SDL_SCANCODE_PERIOD, SDL_SCANCODE_KP_3}, Case{SDL_SCANCODE_Z, SDL_SCANCODE_A},
                        Case{SDL_SCANCODE_A, SDL_SCANCODE_A}, Case{SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_7}}) {
    EXPECT_EQ(map[c.from], c.to) << SDL_GetScancodeName(c.from);
  }
}

TEST(UserFiles, NamesNeverRepeatAndOnlyTheNewestGamesStay) {
  const fs::path dir = fs::temp_directory_path() / ("fudbal_kept_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::time_t when = 1767225600;  // one moment for every name
  for (int i = 0; i < 45; ++i) {
    const fs::path name = window::NewFileName(dir, "game-", when + i / 3, ".txt");
    ASSERT_FALSE(fs::exists(name)) << name;
    std::ofstream(name) << i;
  }
  std::ofstream(dir / "notes.txt") << "the player's own";
  window::PruneKeptGames(dir, 40);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 41u);
  EXPECT_EQ(left.back(), "notes.txt");
  // The five oldest went, by the time in their names and then their number.
  std::vector<int> numbers;
  for (const std::string& name : left) {
    if (name == "notes.txt") continue;
    std::ifstream in(dir / name);
    int n = -1;
    in >> n;
    numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers.front(), 5);
  fs::remove_all(dir);
}

// Two windows opened in one second each get a kept game of their own:
// the name is taken as the file is made, before the run opens it.
TEST(UserFiles, KeptGamesOfOneSecondTakeNamesOfTheirOwn) {
  const fs::path home = fs::temp_directory_path() / ("fudbal_claim_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  ASSERT_EQ(::setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
  const std::time_t when = 1767225600;
  const auto first = window::NewKeptGame(when);
  const auto second = window::NewKeptGame(when);
  ::unsetenv("XDG_DATA_HOME");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(fs::exists(*first) && fs::exists(*second));
  EXPECT_EQ(second->parent_path(), first->parent_path());
  fs::remove_all(home);
}

// Read through TimePointOf, which maps machine moments to real ones by
// arithmetic alone, so that nothing depends on how fast the test runs.
TEST(RealClock, PauseStopsItAndFastForwardRunsItFasterWithoutAJump) {
  run::RealClock clock;
  clock.SetRate(0);
  const pc::Clock stopped = clock.Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.Now(), stopped);
  EXPECT_EQ(clock.TimePointOf(stopped + 1), run::RealClock::Steady::time_point::max());
  clock.SetRate(8);
  // Going on starts from the moment it stopped at: that moment is the
  // real moment of going on, and 80 ms of machine time from there are 10 ms
  // of real time later.
  const auto on = clock.TimePointOf(stopped);
  EXPECT_GE(clock.Now(), stopped);
  EXPECT_LE(on, run::RealClock::Steady::now());
  const auto later = clock.TimePointOf(stopped + pc::MsToClock(80)) - on;
  EXPECT_GE(later, std::chrono::milliseconds(10));
  EXPECT_LE(later, std::chrono::milliseconds(10) + std::chrono::microseconds(1));
}

}  // namespace
