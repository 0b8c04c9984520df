// The run's own files under collisions, refusals, full disks, hostile
// scripts and signals: each case is a command of the real program in a
// scratch folder, its exit status, the gist of its message, and what the
// files are afterwards against what they were before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"
#include "support/xvfb.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The size and an FNV-1a checksum of a file, or "absent".
std::string Fingerprint(const fs::path& p) {
  if (!fs::exists(p)) return "absent";
  uint64_t h = 1469598103934665603ull;
  const std::string bytes = Slurp(p);
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(bytes.size()) + "/" + std::to_string(h);
}

struct Outcome {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string stderrText;
};

// Runs a shell command in the current folder with $F the headless program
// on a copy of the data folder (./data).
Outcome Shell(const std::string& command) {
  const std::string full = "F='" + std::string(FUDBAL_BINARY) + " --headless --data data'; " + command;
  std::string quoted;
  for (char c : full) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  const std::string line = "bash -c '(" + quoted + ") 2>stderr.txt'";
  Outcome out;
  const int status = std::system(line.c_str());
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  out.stderrText = Slurp("stderr.txt");
  fs::remove("stderr.txt");
  return out;
}

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("data");
    for (const char* f : {"ZAMBRO.SFT", "TRAVA.TER"}) fs::copy_file(fs::path(FUDBAL_DATA_DIR) / f, fs::path("data") / f);
    Put("s.txt", "500 tap Enter\n1500 tap V\n");
    Put("T", "an old trace\n");
    Put("R", "an old recording\n");
  }
  ScratchDirectory scratch_{"fudbal-run-files"};
};

// Every line whole JSON; false names the first that is not.
bool WholeJsonLines(const std::string& text, std::string& bad) {
  if (!text.empty() && text.back() != '\n') {
    bad = "no newline at the end";
    return false;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Json j;
    if (!ParseJson(line, j)) {
      bad = line.substr(0, 80);
      return false;
    }
  }
  return true;
}

uint32_t Le32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A WAV file whose header's sizes agree with the samples it holds.
testing::AssertionResult WavAgrees(const fs::path& p) {
  const std::string b = Slurp(p);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return testing::AssertionFailure() << "no WAV header";
  const uint64_t samples = b.size() - 44;
  if (Le32(b, 40) != samples || Le32(b, 4) != samples + 36 || samples % 2 != 0) {
    return testing::AssertionFailure() << "data " << Le32(b, 40) << " riff " << Le32(b, 4) << " held " << samples;
  }
  return testing::AssertionSuccess();
}

// Every snapshot whole: a PNG ends with its IEND chunk.
testing::AssertionResult WholeSnapshots(const fs::path& dir) {
  if (!fs::exists(dir)) return testing::AssertionSuccess();
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string b = Slurp(e.path());
    if (b.size() < 12 || b.compare(b.size() - 8, 4, "IEND") != 0) {
      return testing::AssertionFailure() << e.path() << " is cut short";
    }
  }
  return testing::AssertionSuccess();
}

struct FileCase {
  const char* what;
  std::string setup;    // shell commands before the run
  std::string command;  // the run ($F is the program)
  int status;
  const char* message;  // in stderr ("" = none expected)
  std::vector<std::string> unchanged;  // files or folders as they were (or absent as they were)
  std::function<void()> check = [] {};
};

TEST_F(RunFiles, RefusedOrEndedAsTheyShouldAndNothingLost) {
  const std::string soakMinute = "'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 7 1 v 3 > play.txt; ";
  const FileCase cases[] = {
      {"trace and recording in one file", "", "$F --trace X --record X", 2, "--record and --trace name the same file", {"X"}},
      {"trace over the WAV", "", "$F --trace X --wav X", 2, "--trace and --wav name the same file", {"X"}},
      {"recording over its own script", "", "$F --script s.txt --record s.txt", 2, "--script and --record", {"s.txt"}},
      {"WAV over the script", "", "$F --script s.txt --wav s.txt", 2, "--script and --wav", {"s.txt"}},
      {"through a link", "ln -s T L", "$F --trace T --record L", 2, "name the same file", {"T", "L"}},
      {"through a link to a file not made yet", "ln -s X L", "$F --trace X --record L", 2, "name the same file", {"X"}},
      {"through a hard link", "ln T H", "$F --trace H --wav T", 2, "name the same file", {"T", "H"}},
      {"trace where a snapshot goes", "", "$F --snap D --snap-every 1 --trace D/000100.png", 2,
       "where --snap would put a snapshot", {"D"}},
      {"snapshot folder is the trace", "", "$F --snap T --snap-every 1 --trace T", 2, "--trace and --snap", {"T"}},
      {"snapshot folder is a file", "", "$F --snap R --snap-every 1", 2, "not a folder", {"R"}},
      {"the game's own font", "", "$F --trace data/zambro.sft", 2, "one of the game's data files",
       {"data/ZAMBRO.SFT", "data/zambro.sft"}},
      {"a bad WAV path touches nothing", "", "$F --trace T --record R --snap D --snap-every 5 --wav /nonexistent/x.wav",
       2, "/nonexistent/x.wav: cannot write", {"T", "R", "D"}},
      {"a bad script touches nothing", "printf '0 tap Nokey\\n' > bad.txt",
       "$F --script bad.txt --trace T --record R --snap D --snap-at 5", 2, "bad.txt:1: unknown key", {"T", "R", "D"}},
      {"a folder as the script", "mkdir Scripts", "$F --script Scripts --trace T", 2, "a folder, not a script", {"T"}},
      {"an endless device as the script", "", "$F --script /dev/zero --trace T", 2,
       "/dev/zero:1: a line longer than 4096 bytes", {"T"}},
      {"an endless stream as the script", "", "yes '# more' | $F --script /dev/stdin --trace T", 2,
       "longer than 64 MiB", {"T"}},
      {"an overlong type line", "printf '0 type %05000d\\n' 0 > long.txt", "$F --script long.txt", 2,
       "long.txt:1: a line longer than 4096 bytes", {}},
      {"control bytes in a bad token", "printf '10 tap \\033[2J\\033[31mKEY\\n' > esc.txt", "$F --script esc.txt", 2,
       "unknown key '\\x1B[2J\\x1B[31mKEY'", {}},
      {"a long bad token is cut", "printf '10 tap %0200d\\n' 7 > tok.txt", "$F --script tok.txt", 2,
       "unknown key '0000000000000000000000000000000000000000...'", {}},
      {"a good run replaces the old files", "", "$F --script s.txt --trace T --record R --max-ms 3000", 0, "", {}, [] {
         EXPECT_NE(Slurp("T").find("\"ev\":\"end\""), std::string::npos);
         EXPECT_EQ(Slurp("R"), "500 down Enter\n560 up Enter\n1500 down V\n1560 up V\n");
       }},
      {"a full disk under the trace", soakMinute, "ulimit -f 60; $F --script play.txt --trace t.jsonl", 1,
       "t.jsonl: write error: File too large", {}, [] {
         std::string bad;
         EXPECT_TRUE(WholeJsonLines(Slurp("t.jsonl"), bad)) << bad;
         EXPECT_GT(fs::file_size("t.jsonl"), 50'000u);
       }},
      {"a full disk under the WAV", soakMinute, "ulimit -f 60; $F --script play.txt --wav w.wav", 1,
       "w.wav: write error: File too large", {}, [] { EXPECT_TRUE(WavAgrees("w.wav")); }},
      {"a full disk under the snapshots", soakMinute, "ulimit -f 6; $F --script play.txt --snap S --snap-every 1", 1,
       "write error: File too large", {}, [] {
         EXPECT_TRUE(WholeSnapshots("S"));
         EXPECT_LT(std::distance(fs::directory_iterator("S"), fs::directory_iterator{}), 20);
       }},
      {"the WAV as a stream into a pipe", "", "$F --script s.txt --max-ms 4000 --wav /dev/stdout | sox -q -t wav - w.wav", 0,
       "", {}, [] { EXPECT_NEAR(static_cast<double>(fs::file_size("w.wav") - 44), 4.0 * 44100 * 2, 4.0); }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> before;
    if (!c.setup.empty()) {
      ASSERT_EQ(Shell(c.setup).status, 0) << c.setup;
    }
    for (const std::string& f : c.unchanged) before[f] = fs::is_directory(f) ? "folder" : Fingerprint(f);
    const Outcome out = Shell(c.command);
    EXPECT_EQ(out.status, c.status) << out.stderrText;
    if (*c.message) {
      EXPECT_NE(out.stderrText.find(c.message), std::string::npos) << out.stderrText;
    }
    for (const auto& [f, print] : before) EXPECT_EQ(fs::is_directory(f) ? "folder" : Fingerprint(f), print) << f;
    c.check();
    for (const char* f : {"X", "L", "H", "D", "S", "t.jsonl", "w.wav"}) fs::remove_all(f);
    Put("T", "an old trace\n");
    Put("R", "an old recording\n");
  }
}

TEST_F(RunFiles, AReadOnlySnapshotFolderIsRefusedBeforeTheRun) {
  if (::geteuid() == 0) GTEST_SKIP() << "every folder takes new files for root";
  fs::create_directories("Shut");
  fs::permissions("Shut", fs::perms::owner_read | fs::perms::owner_exec);
  const Outcome out = Shell("$F --script s.txt --snap Shut --snap-every 1 --trace T");
  fs::permissions("Shut", fs::perms::owner_all);
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(out.stderrText.find("Shut: cannot write"), std::string::npos) << out.stderrText;
  EXPECT_EQ(Slurp("T"), "an old trace\n");
}

// A run stopped by a signal mid-match: every trace line whole and the end
// line last, a recording that replays to the same trace up to there, a WAV
// file that sox reads for as long as the run went.
class StoppedRun : public RunFiles, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedRun, KeepsEverythingItWroteWhole) {
  ASSERT_EQ(Shell("'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 11 1 e 600 > play.txt").status, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    execl(FUDBAL_BINARY, FUDBAL_BINARY, "--headless", "--data", "data", "--script", "play.txt", "--trace", "t.jsonl",
          "--record", "r.txt", "--wav", "w.wav", "--max-ms", "36000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Stopped once it is well into the match, wherever that is.
  for (int i = 0; i < 6000 && (!fs::exists("t.jsonl") || fs::file_size("t.jsonl") < 400'000); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was stopped, with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), GetParam());

  const std::string trace = Slurp("t.jsonl");
  std::string bad;
  ASSERT_TRUE(WholeJsonLines(trace, bad)) << bad;
  const std::size_t lastLine = trace.rfind('\n', trace.size() - 2) + 1;
  Json end;
  ASSERT_TRUE(ParseJson(trace.substr(lastLine), end));
  EXPECT_EQ(end["ev"].text, "end");
  EXPECT_EQ(end["code"].Int(), 128 + GetParam());

  const std::string maxMs = std::to_string(static_cast<int64_t>(end["ms"].number));
  ASSERT_EQ(Shell("$F --script r.txt --trace again.jsonl --max-ms " + maxMs).status, 0);
  const std::string again = Slurp("again.jsonl");
  const std::string played = trace.substr(0, lastLine), replayed = again.substr(0, again.rfind("{\"ev\":\"end\""));
  ASSERT_GT(replayed.size(), 300'000u);
  EXPECT_EQ(played.compare(0, replayed.size(), replayed), 0) << "the replay differs before the stop";

  const Outcome sox = Shell("soxi -D w.wav > seconds.txt");
  ASSERT_EQ(sox.status, 0) << sox.stderrText;
  EXPECT_NEAR(std::stod(Slurp("seconds.txt")), end["ms"].number / 1000, 0.001);
  EXPECT_TRUE(WavAgrees("w.wav"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRun, ::testing::Values(SIGTERM, SIGINT), [](const auto& tested) {
  return std::string(tested.param == SIGTERM ? "Term" : "Int");
});

// The window stopped by SIGTERM ends as the headless run does: its files
// finished, then the program ends by the signal.
class StoppedWindow : public RunFiles {};

TEST_F(StoppedWindow, FinishesItsFilesOnSigterm) {
  for (const char* tool : {"Xvfb"}) {
    if (!xvfb::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  xvfb::Display display;
  ASSERT_TRUE(display.Start(240, 290)) << "no free X display in :240..:290";
  pid_t child = xvfb::StartProgram(
      {FUDBAL_BINARY, "--data", "data", "--script", "s.txt", "--trace", "t.jsonl", "--record", "r.txt", "--wav", "w.wav"},
      {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, "game.log");
  // Stopped once the adapter question is on the screen, 0.5 s after Enter.
  for (int i = 0; i < 3000 && Slurp("t.jsonl").find("\"name\":\"adapter\"") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const std::optional<int> status = xvfb::AwaitExit(child, 10000);
  ASSERT_TRUE(status.has_value()) << Slurp("game.log");
  ASSERT_TRUE(WIFSIGNALED(*status)) << "ended with " << WEXITSTATUS(*status) << Slurp("game.log");
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  const std::string trace = Slurp("t.jsonl");
  std::string bad;
  EXPECT_TRUE(WholeJsonLines(trace, bad)) << bad;
  EXPECT_NE(trace.find("{\"ev\":\"end\""), std::string::npos);
  EXPECT_NE(trace.find("\"code\":143}\n"), std::string::npos) << trace.substr(trace.size() > 200 ? trace.size() - 200 : 0);
  EXPECT_EQ(Slurp("r.txt").rfind("500 down Enter\n", 0), 0u) << Slurp("r.txt");
  EXPECT_TRUE(WavAgrees("w.wav"));
}

}  // namespace
