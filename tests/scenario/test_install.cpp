// The installed game: `cmake --install` of this build into a folder of its
// own, and the program started from there as a desktop menu or a user
// would start it; and the program with its window program, which alone
// links SDL, in the build tree.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/slurp.h"
#include "trace_reader.h"

#ifndef FUDBAL_CMAKE
#define FUDBAL_CMAKE "cmake"
#endif

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The joystick screen answered, VGA chosen: the setup screen comes next.
constexpr const char* kToSetup = "500 tap Enter\n1500 tap V\n";

struct Started {
  int exitCode = -1;
  std::vector<std::string> screens;
  std::string stderrText;
};

// Runs `command` (the program and its arguments, already quoted) headless
// in `folder` with kToSetup as its input, until the first setup screen.
Started StartIn(const fs::path& folder, const std::string& command, const fs::path& scratch) {
  const fs::path script = scratch / "input.txt", trace = scratch / "trace.jsonl", err = scratch / "stderr.txt";
  std::ofstream(script) << kToSetup;
  Started s;
  s.exitCode = Shell("cd " + Quoted(folder) + " && " + command + " --headless --script " + Quoted(script) +
                     " --trace " + Quoted(trace) + " --exit-at-setup 1 >/dev/null 2>" + Quoted(err));
  s.stderrText = Slurp(err);
  std::istringstream lines(Slurp(trace));
  for (std::string line; std::getline(lines, line);) {
    Json e;
    if (ParseJson(line, e) && e["ev"].text == "screen") s.screens.push_back(e["name"].text);
  }
  return s;
}

// Splits a desktop entry's Exec value into its arguments: separated by
// spaces, an argument in double quotes may hold them.
std::vector<std::string> ExecArguments(const std::string& exec) {
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == '\\' && quoted && i + 1 < exec.size()) {
      arg += exec[++i];
    } else if (c == ' ' && !quoted) {
      if (any) args.push_back(arg);
      arg.clear();
      any = false;
    } else {
      arg += c;
      any = true;
    }
  }
  if (any) args.push_back(arg);
  return args;
}

// A windowed run where no display can be opened, in `folder`: the window
// program, once reached, says so on one line and ends with 1.
Started WindowedWithoutADisplay(const fs::path& folder, const fs::path& program, const fs::path& scratch,
                                const std::string& options = "") {
  const fs::path err = scratch / "window-stderr.txt";
  Started s;
  s.exitCode = Shell("cd " + Quoted(folder) + " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " +
                     Quoted(program) + " " + options + " --max-ms 1 >/dev/null 2>" + Quoted(err));
  s.stderrText = Slurp(err);
  return s;
}

constexpr const char* kNoWindow = "fudbal: cannot open a window";

fs::path BuiltProgram() { return FUDBAL_BINARY; }
fs::path BuiltWindowProgram() { return BuiltProgram().parent_path() / "fudbal-window"; }

// The libraries the dynamic loader loads for a headless run, as it reports
// them (LD_DEBUG=libs): the window program's SDL and none for fudbal.
TEST(Programs, OnlyTheWindowProgramLoadsSdl) {
  const fs::path scratch = fs::temp_directory_path() / ("fudbal_libs_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  struct Case {
    fs::path program;
    bool loadsSdl;
  };
  for (const Case& c : {Case{BuiltProgram(), false}, Case{BuiltWindowProgram(), true}}) {
    SCOPED_TRACE(c.program.string());
    const fs::path log = scratch / "loader.txt";
    ASSERT_EQ(Shell("LD_DEBUG=libs " + Quoted(c.program) +
                    " --headless --max-ms 1 --data '" FUDBAL_DATA_DIR "' >/dev/null 2>" + Quoted(log)),
              0);
    const std::string loaded = Slurp(log);
    EXPECT_NE(loaded.find("calling init: /"), std::string::npos) << "the loader told nothing:\n" << loaded;
    EXPECT_NE(loaded.find("libstdc++"), std::string::npos);
    EXPECT_EQ(loaded.find("libSDL2") != std::string::npos, c.loadsSdl);
  }
  fs::remove_all(scratch);
}

// fudbal without --headless goes on as the window program: the message
// of the window that cannot be opened is that program's.
TEST(Programs, AWindowedRunIsHandedToTheWindowProgram) {
  const fs::path scratch = fs::temp_directory_path() / ("fudbal_handover_" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  const Started s = WindowedWithoutADisplay(scratch, BuiltProgram(), scratch);
  EXPECT_EQ(s.exitCode, 1) << s.stderrText;
  EXPECT_EQ(s.stderrText.rfind(kNoWindow, 0), 0u) << s.stderrText;
  fs::remove_all(scratch);
}

// The program copied away alone: a windowed run says what is missing and
// how to run without it; a headless run needs nothing more.
TEST(Programs, WithoutItsWindowProgramTheProgramSaysSoAndStillRunsHeadless) {
  const fs::path scratch = fs::temp_directory_path() / ("fudbal_alone_" + std::to_string(::getpid()));
  fs::create_directories(scratch / "bin");
  const fs::path alone = scratch / "bin" / "fudbal";
  fs::copy_file(BuiltProgram(), alone);
  const Started windowed = WindowedWithoutADisplay(scratch, alone, scratch);
  EXPECT_EQ(windowed.exitCode, 1);
  EXPECT_NE(windowed.stderrText.find("fudbal: the window program fudbal-window is missing"), std::string::npos)
      << windowed.stderrText;
  EXPECT_NE(windowed.stderrText.find("--headless"), std::string::npos) << windowed.stderrText;
  // Both places it was looked for are named, the one beside the program first.
  EXPECT_NE(windowed.stderrText.find("looked for " + (scratch / "bin" / "fudbal-window").string() + " and "),
            std::string::npos)
      << windowed.stderrText;
  EXPECT_EQ(windowed.stderrText.find('\n'), windowed.stderrText.size() - 1) << windowed.stderrText;  // one line
  const Started headless = StartIn(FUDBAL_DATA_DIR, Quoted(alone), scratch);
  EXPECT_EQ(headless.exitCode, 0) << headless.stderrText;
  EXPECT_EQ(headless.screens, (std::vector<std::string>{"joystick", "adapter", "setup"})) << headless.stderrText;
  fs::remove_all(scratch);
}

// A folder of its own for one test, removed at its end.
class Scratch {
 public:
  explicit Scratch(const std::string& name)
      : path_(fs::temp_directory_path() / ("fudbal_" + name + "_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& operator*() const { return path_; }

 private:
  fs::path path_;
};

// What the game says, after the run-time error report, of a data file it
// did not find.
std::string MissingLine(const std::string& file, const fs::path& folder) {
  return "fudbal: no " + file + " in " + fs::canonical(folder).string() +
         "; point the game at its data folder with --data DIR\n";
}

// Started in a folder without the font, the built program takes the build's
// data folder beside it.
TEST(Programs, FromAnEmptyFolderTheBuiltProgramFindsTheBuildsData) {
  const Scratch scratch("build_data");
  fs::create_directories(*scratch / "here");
  const Started s = StartIn(*scratch / "here", Quoted(BuiltProgram()), *scratch);
  EXPECT_EQ(s.exitCode, 0) << s.stderrText;
  EXPECT_EQ(s.screens, (std::vector<std::string>{"joystick", "adapter", "setup"})) << s.stderrText;
}

// A data folder without the font, or with the font and no pitch: the
// run-time error report as the game always gave it, then one line naming
// the file, the folder and --data.
TEST(Programs, AMissingDataFileIsNamedAfterTheRunTimeErrorReport) {
  struct Case {
    const char* font;  // the font's name in the folder, or none
    const char* report;
    const char* missing;
  };
  const Scratch scratch("missing_data");
  for (const Case& c : {Case{nullptr, "Runtime error 2 at 1B07:002C.\n", "font file ZAMBRO.SFT"},
                        Case{"zambro.sft", "Runtime error 2 at 1C44:0038.\n", "pitch file *.TER"}}) {
    SCOPED_TRACE(c.missing);
    const fs::path data = *scratch / (c.font != nullptr ? "font only" : "empty");
    fs::create_directories(data);
    if (c.font != nullptr) fs::copy_file(fs::path(FUDBAL_DATA_DIR) / "ZAMBRO.SFT", data / c.font);
    const Started s = StartIn(*scratch, Quoted(BuiltProgram()) + " --data " + Quoted(data), *scratch);
    EXPECT_EQ(s.exitCode, 2);
    EXPECT_EQ(s.stderrText, c.report + MissingLine(c.missing, data));
  }
}

// The windowed game looks before its first screen: without a display it
// names the missing font rather than the missing window.
TEST(Programs, AWindowedRunWithoutItsDataSaysSoBeforeAnyWindow) {
  const Scratch scratch("window_data");
  fs::create_directories(*scratch / "empty");
  const Started s = WindowedWithoutADisplay(*scratch, BuiltProgram(), *scratch, "--data " + Quoted(*scratch / "empty"));
  EXPECT_EQ(s.exitCode, 1);
  EXPECT_EQ(s.stderrText, MissingLine("font file ZAMBRO.SFT", *scratch / "empty"));
}

// A font cut short ends the run with the game's disk read error, which names
// no file: the line after it does, and a window says so before any screen.
TEST(Programs, AFontCutShortIsNamedWithWhatIsLeftOfIt) {
  const Scratch scratch("short_font");
  const fs::path data = *scratch / "short";
  fs::create_directories(data);
  fs::copy_file(fs::path(FUDBAL_DATA_DIR) / "TRAVA.TER", data / "TRAVA.TER");
  std::ifstream whole(fs::path(FUDBAL_DATA_DIR) / "ZAMBRO.SFT", std::ios::binary);
  std::string font(100, '\0');
  whole.read(font.data(), static_cast<std::streamsize>(font.size()));
  std::ofstream(data / "ZAMBRO.SFT", std::ios::binary) << font;
  const std::string line = "fudbal: font file ZAMBRO.SFT cut short (100 of its 1248 bytes) in " +
                           fs::canonical(data).string() + "; point the game at its data folder with --data DIR\n";
  const Started headless = StartIn(*scratch, Quoted(BuiltProgram()) + " --data " + Quoted(data), *scratch);
  EXPECT_EQ(headless.exitCode, 100);
  EXPECT_EQ(headless.stderrText, "Runtime error 100 at 1B07:005A.\n" + line);
  const Started windowed = WindowedWithoutADisplay(*scratch, BuiltProgram(), *scratch, "--data " + Quoted(data));
  EXPECT_EQ(windowed.exitCode, 1);
  EXPECT_EQ(windowed.stderrText, line);
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new fs::path(fs::temp_directory_path() / ("fudbal_install_" + std::to_string(::getpid())));
    fs::remove_all(*root);
    fs::create_directories(*root);
    prefix = new fs::path(*root / "prefix dir");  // a space, as a home folder may have
    const fs::path log = *root / "install.log";
    installCode = Shell(std::string("'") + FUDBAL_CMAKE + "' --install '" + FUDBAL_BUILD_DIR + "' --prefix " +
                        Quoted(*prefix) + " >" + Quoted(log) + " 2>&1");
    installLog = new std::string(Slurp(log));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*root);
    delete root;
    delete prefix;
    delete installLog;
  }
  void SetUp() override {
    ASSERT_EQ(installCode, 0) << *installLog;
    scratch = *root / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(scratch / "here");
  }

  fs::path Program() const { return *prefix / "bin" / "fudbal"; }
  fs::path Data() const { return *prefix / "share" / "fudbal"; }

  static fs::path* root;
  static fs::path* prefix;
  static int installCode;
  static std::string* installLog;
  fs::path scratch;
};
fs::path* Installed::root = nullptr;
fs::path* Installed::prefix = nullptr;
int Installed::installCode = -1;
std::string* Installed::installLog = nullptr;

TEST_F(Installed, TheProgramAndAllItsDataAreInPlace) {
  for (const fs::path& program : {Program(), *prefix / "libexec/fudbal/fudbal-window"}) {
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
  }
  // The font and every pitch the build made, unchanged.
  std::set<std::string> made, installed;
  for (const auto& e : fs::directory_iterator(FUDBAL_DATA_DIR)) {
    const std::string name = e.path().filename().string();
    if (name == "ZAMBRO.SFT" || e.path().extension() == ".TER") made.insert(name);
  }
  for (const auto& e : fs::directory_iterator(Data())) installed.insert(e.path().filename().string());
  EXPECT_EQ(installed, made);
  EXPECT_EQ(made.count("ZAMBRO.SFT"), 1u);
  EXPECT_GE(made.size(), 2u) << "no pitch";
  for (const std::string& name : made) {
    EXPECT_EQ(Slurp(Data() / name), Slurp(fs::path(FUDBAL_DATA_DIR) / name)) << name;
  }
  // The icon: a 64 x 64 PNG in the theme's folder for that size.
  const std::string icon = Slurp(*prefix / "share/icons/hicolor/64x64/apps/fudbal.png");
  ASSERT_GE(icon.size(), 24u);
  EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(icon.substr(12, 4), "IHDR");
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x40\0\0\0\x40", 8));
}

TEST_F(Installed, TheDesktopEntryStartsTheProgramOnItsInstalledData) {
  std::map<std::string, std::string> entry;
  std::istringstream lines(Slurp(*prefix / "share/applications/fudbal.desktop"));
  std::string line, group;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      group = line;
      continue;
    }
    const std::size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    EXPECT_EQ(group, "[Desktop Entry]") << line;
    EXPECT_TRUE(entry.emplace(line.substr(0, eq), line.substr(eq + 1)).second) << "twice: " << line;
  }
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "fudbal");
  EXPECT_EQ(entry["Categories"], "Game;SportsGame;");
  EXPECT_EQ(entry["Terminal"], "false");
  EXPECT_EQ(entry["Icon"], "fudbal");
  EXPECT_EQ(entry["TryExec"], Program().string());
  const std::vector<std::string> exec = ExecArguments(entry["Exec"]);
  ASSERT_EQ(exec, (std::vector<std::string>{Program().string(), "--data", Data().string()})) << entry["Exec"];

  std::string command;
  for (const std::string& a : exec) command += Quoted(a) + " ";
  const Started s = StartIn(scratch / "here", command, scratch);
  EXPECT_EQ(s.exitCode, 0) << s.stderrText;
  EXPECT_EQ(s.screens, (std::vector<std::string>{"joystick", "adapter", "setup"})) << s.stderrText;
}

// Without --data, from a folder with no font: the installed data.
TEST_F(Installed, FromAnEmptyFolderTheProgramFindsItsData) {
  const Started s = StartIn(scratch / "here", Quoted(Program()), scratch);
  EXPECT_EQ(s.exitCode, 0) << s.stderrText;
  EXPECT_EQ(s.screens, (std::vector<std::string>{"joystick", "adapter", "setup"})) << s.stderrText;
}

// A host finds the page installed beside its data, and serves it. The
// host is stopped after a moment; ports of 28180..28189, the next when one
// is taken.
TEST_F(Installed, AHostFindsThePageInstalledBesideItsData) {
  const fs::path site = Data() / "site";
  fs::create_directories(site);
  std::ofstream(site / "index.html") << "<!doctype html><title>installed</title>\n";
  std::string log;
  for (int port = 28180; port < 28190; ++port) {
    const fs::path err = scratch / ("host" + std::to_string(port) + ".err");
    Shell("cd " + Quoted(scratch / "here") + " && timeout -s TERM 3 " + Quoted(Program()) + " --headless --host " +
          std::to_string(port) + " 2>" + Quoted(err));
    log = Slurp(err);
    if (log.find("cannot open") == std::string::npos) break;
  }
  fs::remove_all(site);
  EXPECT_NE(log.find("the page is served from " + site.string()), std::string::npos) << log;
  EXPECT_NE(log.find("/#join="), std::string::npos) << log;
}

// The installed program finds its installed window program.
TEST_F(Installed, AWindowedRunReachesTheInstalledWindowProgram) {
  const Started s = WindowedWithoutADisplay(scratch / "here", Program(), scratch);
  EXPECT_EQ(s.exitCode, 1) << s.stderrText;
  EXPECT_EQ(s.stderrText.rfind(kNoWindow, 0), 0u) << s.stderrText;
}

// With the font in the current folder the game stays there, as the DOS game
// did, whatever the case of the name: with no pitch beside the font it ends
// with the run-time error for a missing file, where the installed data
// would have had pitches.
TEST_F(Installed, AFolderWithTheFontKeepsTheGameThere) {
  for (const char* font : {"ZAMBRO.SFT", "zambro.sft", "Zambro.Sft"}) {
    SCOPED_TRACE(font);
    const fs::path here = scratch / font;
    fs::create_directories(here);
    fs::copy_file(Data() / "ZAMBRO.SFT", here / font);
    const Started s = StartIn(here, Quoted(Program()), scratch);
    EXPECT_EQ(s.exitCode, 2) << s.stderrText;
    EXPECT_NE(s.stderrText.find("Runtime error 2 at "), std::string::npos) << s.stderrText;
  }
}

TEST_F(Installed, TheManualPageDescribesEveryOption) {
  const std::string page = Slurp(*prefix / "share/man/man6/fudbal.6");
  // The first line asks man for the table preprocessor.
  ASSERT_EQ(page.rfind("'\\\" t\n.TH FUDBAL 6 ", 0), 0u) << page.substr(0, 80);
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "CONTROLS", "FILES", "EXIT STATUS"}) {
    EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
  }
  EXPECT_EQ(page.find('@'), std::string::npos) << "a placeholder left unfilled";
  // Every option the program lists in its help, in roff (\- for each -).
  const fs::path help = scratch / "help.txt";
  ASSERT_EQ(Shell(Quoted(Program()) + " --help >" + Quoted(help)), 0);
  const std::string text = Slurp(help);
  const std::regex option("--[a-z-]+");
  int options = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    std::string roff;
    for (char c : it->str()) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(roff), std::string::npos) << it->str();
    ++options;
  }
  EXPECT_GT(options, 10) << text;
}

}  // namespace
