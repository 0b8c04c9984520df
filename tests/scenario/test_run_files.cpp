// The run's own files under collisions, refusals, full disks, hostile
// scripts and signals: each case is a command of the real program in a
// scratch folder, its exit status, the gist of its message, and what the
// files are afterwards against what they were before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

#include "hosts/run/png_writer.h"
#include "support/scratch_directory.h"
#include "support/xvfb.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte as it is on disk. A file that can't be opened gives an empty string
// rather than an error, which lets the wait in StoppedWindow poll for a trace that does not exist
// yet.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// text is on disk before the next command runs.
void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The size and an FNV-1a checksum of a file, or "absent".
std::string Fingerprint(const fs::path& p) {
  // The word "absent" lets a case demand that a file is still not there after the run. An empty
  // file gives a print starting "0/", so the two can't be confused.
  if (!fs::exists(p)) return "absent";
  uint64_t h = 1469598103934665603ull;
  const std::string bytes = Slurp(p);
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(bytes.size()) + "/" + std::to_string(h);
}

// The -1 stands for no result yet; neither an exit code nor 128 plus a signal can equal it.
struct Outcome {
  int status = -1;  // the exit code, or 128 + the signal that ended it
  std::string stderrText;
};

// Runs a shell command in the current folder with $F the headless program
// on a copy of the data folder (./data), $W the same in a window (with the
// player's folders in ./home), $B the program alone.
Outcome Shell(const std::string& command) {
  const std::string program = FUDBAL_BINARY;
  const std::string full = "F='" + program + " --headless --data data'; W='env HOME=" + fs::current_path().string() +
                           "/home XDG_CONFIG_HOME= XDG_DATA_HOME= " + program + " --data data'; B='" + program + "'; " +
                           command;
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
    for (const char* f : {"ZAMBRO.SFT", "TRAVA.TER"})
      fs::copy_file(fs::path(FUDBAL_DATA_DIR) / f, fs::path("data") / f);
    Put("s.txt", "500 tap Enter\n1500 tap V\n");
    Put("T", "an old trace\n");
    Put("R", "an old recording\n");
  }
  ScratchDirectory scratch_{"fudbal-run-files"};
};

// Every line whole JSON; false names the first that is not.
bool WholeJsonLines(const std::string& text, std::string& bad) {
  // Checked apart from the loop because getline accepts a last line without its newline. Empty
  // text passes, so callers that need content also check the size.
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

// Reads from the highest byte down, so the bytes 24 00 00 00 (hex) give 36. The cast stops bytes
// above 7F from being sign-extended. The caller must make sure that four bytes exist at the
// offset.
uint32_t Le32(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A WAV file whose header's sizes agree with the samples it holds.
testing::AssertionResult WavAgrees(const fs::path& p) {
  const std::string b = Slurp(p);
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return testing::AssertionFailure() << "no WAV header";
  // A count of bytes, not of samples. With 1000 bytes of sound the file is 1044 long, the field at
  // 40 must say 1000 and the one at 4 must say 1036, the file less its first 8 bytes. An odd count
  // would mean a 16-bit sample cut in half.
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
    // The closing chunk is 12 bytes: a 4-byte length, the name and a 4-byte checksum. The name
    // therefore starts 8 bytes before the end.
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
  const char* message;                 // in stderr ("" = none expected)
  std::vector<std::string> unchanged;  // files or folders as they were (or absent as they were)
  std::function<void()> check = [] {};
};

TEST_F(RunFiles, RefusedOrEndedAsTheyShouldAndNothingLost) {
  const std::string soakMinute = "'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 7 1 v 3 > play.txt; ";
  // One case a row, as a table reads.
  // clang-format off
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
      // Nothing is emptied before every output is open and known to be no other.
      {"a trace through a missing folder and up", "", "$F --script s.txt --record R --trace nodir/../t.jsonl", 2,
       "nodir/../t.jsonl: cannot write", {"R", "nodir", "t.jsonl"}},
      {"a trace through a file and up", "", "$F --script s.txt --record R --trace T/../t.jsonl", 2,
       "T/../t.jsonl: cannot write", {"R", "T", "t.jsonl"}},
      {"a name too long before going up", "", "$F --record R --trace $(printf 'n%.0s' {1..300})/../t.jsonl", 2,
       "cannot write", {"R", "t.jsonl"}},
      {"a WAV through a missing folder and up", "", "$F --script s.txt --record R --trace T --wav nodir/../w.wav", 2,
       "nodir/../w.wav: cannot write", {"R", "T", "w.wav"}},
      {"the trace as a descriptor nobody gave", "",
       "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; $F --script s.txt --record R --trace /dev/fd/5", 2, "/dev/fd/5",
       {"R", "s.txt"}},
      {"the trace into the recording by its descriptor", "",
       "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; $F --script s.txt --record R --trace /dev/fd/6", 2,
       "--record and --trace name the same file: /dev/fd/6", {"R", "s.txt"}},
      {"the trace into the run's own pipe", "",
       "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; $F --script s.txt --record R --trace /dev/fd/4", 2,
       "the run's own pipe and --trace", {"R"}},
      {"the trace to a standard output that is closed", "", "$F --script s.txt --record R --trace /dev/stdout >&-", 2,
       "standard output (closed when the run began) and --trace", {"R", "s.txt"}},
      {"a hard link to the font", "mkdir -p x; ln data/ZAMBRO.SFT x/font.txt", "$F --script s.txt --trace x/font.txt", 2,
       "x/font.txt is one of the game's data files", {"data/ZAMBRO.SFT"}},
      {"a hard link to a pitch", "mkdir -p x; ln data/TRAVA.TER x/p.wav", "$F --script s.txt --record R --wav x/p.wav", 2,
       "x/p.wav is one of the game's data files", {"data/TRAVA.TER", "R"}},
      {"a pipe nobody reads", "mkfifo P", "$F --script s.txt --record R --trace P", 2, "P: cannot write: nobody reads",
       {"R"}},
      {"a second run on a trace in use", "'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 11 1 e 600 > long.txt",
       "$F --script long.txt --trace t.jsonl --max-ms 36000000 & p=$!; "
       "for i in $(seq 3000); do [ -s t.jsonl ] && break; sleep 0.01; done; "
       "$F --script s.txt --trace t.jsonl --record R; r=$?; kill -TERM $p; wait $p; exit $r",
       2, "t.jsonl: cannot write: another run is writing it", {"R"}, [] {
         const std::string trace = Slurp("t.jsonl");
         std::string bad;
         EXPECT_TRUE(WholeJsonLines(trace, bad)) << bad;
         // The first run's trace alone: one end line, its own.
         EXPECT_EQ(trace.find("{\"ev\":\"end\""), trace.rfind("{\"ev\":\"end\""));
         EXPECT_NE(trace.find("\"code\":143}\n"), std::string::npos);
       }},
      // Snapshots are only ever new files.
      {"a link where a snapshot goes", "mkdir S; ln -s ../data/ZAMBRO.SFT S/000000.png",
       "$F --script s.txt --snap S --snap-at 100 --max-ms 200 --trace T", 2, "000000.png is there already",
       {"data/ZAMBRO.SFT", "T"}},
      {"an old read-only snapshot", "mkdir S; echo old > S/000000.png; chmod 444 S/000000.png",
       "$F --script s.txt --snap S --snap-at 100 --max-ms 200", 2, "000000.png is there already", {"S/000000.png"}},
      {"a folder where a snapshot goes", "mkdir -p S/000000-2.png", "$F --script s.txt --snap S --snap-at 100 --max-ms 200",
       2, "000000-2.png is there already", {"S/000000-2.png"}},
      {"a snapshot folder through a missing folder and up", "", "$F --snap nodir/../S --snap-at 100 --max-ms 200", 2,
       "no folder", {"nodir", "S"}},
      {"a snapshot folder made with the folders above it", "", "$F --script s.txt --snap S/a/b --snap-at 100 --max-ms 200",
       0, "", {}, [] { EXPECT_TRUE(fs::exists("S/a/b/000000.png")); }},
      // The window's settings file.
      {"the trace over the window's settings", "mkdir -p home/.config/fudbal; echo 'scale = 2' > home/.config/fudbal/fudbal.conf",
       "$W --script s.txt --trace home/.config/fudbal/fudbal.conf", 2,
       "the window's settings file and --trace name the same file", {"home/.config/fudbal/fudbal.conf"}},
      {"a headless recording into the window's settings through a hard link",
       "mkdir -p home/.config/fudbal; echo 'scale = 2' > home/.config/fudbal/fudbal.conf; ln home/.config/fudbal/fudbal.conf H",
       "env HOME=\"$PWD/home\" XDG_CONFIG_HOME= $F --script s.txt --record H", 2,
       "the window's settings file and --record name the same file",
       {"home/.config/fudbal/fudbal.conf"}},
      {"a watched game's file named twice", "", "$W --watch-replay R --record R", 2,
       "--watch-replay and --record name the same file", {"R"}},
      // Smaller things.
      {"an option where a file belongs", "", "$F --trace --record R", 2, "--trace needs FILE, not the option '--record'",
       {"R", "--record"}},
      {"control bytes in a path", "", "$F --trace \"$(printf 'a\\nb\\033[2J')/t\"", 2, "a\\x0Ab\\x1B[2J/t: cannot write",
       {}},
      {"a font that is a folder", "mkdir -p fd/ZAMBRO.SFT; cp data/TRAVA.TER fd/", "$B --data fd", 1,
       "font file ZAMBRO.SFT is a folder in", {}},
      {"as many events at once as a script may hold", "yes '1000 down A' | head -n 65536 > many.txt",
       "$F --script many.txt --max-ms 2000", 0, "", {}},
      {"more events at once than a script may hold", "yes '1000 down A' | head -n 65537 > many.txt",
       "$F --script many.txt --trace T --max-ms 2000", 2,
       "many.txt:65537: more than 65536 events due at or after this line's time", {"T"}},
      {"a longest line ending in CRLF", "printf '0 type %04089d\\r\\n' 0 > crlf.txt", "$F --script crlf.txt --max-ms 100",
       0, "", {}},
      {"a line a byte longer ending in CRLF", "printf '0 type %04090d\\r\\n' 0 > crlf.txt",
       "$F --script crlf.txt --max-ms 100", 2, "crlf.txt:1: a line longer than 4096 bytes", {}},
      {"the WAV as a stream into a pipe", "", "$F --script s.txt --max-ms 4000 --wav /dev/stdout | sox -q -t wav - w.wav", 0,
       "", {}, [] { EXPECT_NEAR(static_cast<double>(fs::file_size("w.wav") - 44), 4.0 * 44100 * 2, 4.0); }},
  };
  // clang-format on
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
    for (const char* f : {"X", "L", "H", "D", "S", "x", "P", "home", "t.jsonl", "w.wav"}) fs::remove_all(f);
    Put("T", "an old trace\n");
    Put("R", "an old recording\n");
  }
}

// Every folder takes new files for root: as root (CI) the run is made by
// the user nobody, for whom the folder is shut.
TEST_F(RunFiles, AReadOnlySnapshotFolderIsRefusedBeforeTheRun) {
  std::string asUser;
  if (::geteuid() == 0) {
    if (Shell("command -v setpriv").status != 0) GTEST_SKIP() << "root, and no setpriv to run as another user";
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    fs::permissions(".", fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions("T", fs::perms::others_write, fs::perm_options::add);
    if (Shell(asUser + "test -x \"$B\" && " + asUser + "test -r data/ZAMBRO.SFT").status != 0) {
      GTEST_SKIP() << "the user nobody cannot run the program where it was built";
    }
  }
  fs::create_directories("Shut");
  fs::permissions("Shut",
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  const Outcome out = Shell(asUser + "$F --script s.txt --snap Shut --snap-every 1 --trace T");
  fs::permissions("Shut", fs::perms::owner_all);
  EXPECT_EQ(out.status, 2);
  EXPECT_NE(out.stderrText.find("Shut: cannot write"), std::string::npos) << out.stderrText;
  EXPECT_EQ(Slurp("T"), "an old trace\n");
}

// A snapshot is a new file or nothing: a file or a link that appeared at
// its name (after the run checked its folder) stays as it was, and no
// half-written file is left beside it.
TEST_F(RunFiles, ASnapshotIsWrittenOnlyAsANewFile) {
  fs::create_directories("S");
  Put("S/old.png", "old");
  fs::create_symlink("../T", "S/link.png");
  const scanout::Picture picture{2, 1, {0x112233, 0x445566}};
  std::string error;
  EXPECT_FALSE(run::WritePng("S/old.png", picture, error));
  EXPECT_NE(error.find("S/old.png: cannot write"), std::string::npos) << error;
  EXPECT_FALSE(run::WritePng("S/link.png", picture, error));
  EXPECT_TRUE(run::WritePng("S/new.png", picture, error)) << error;
  EXPECT_EQ(Slurp("S/old.png"), "old");
  EXPECT_EQ(Slurp("T"), "an old trace\n");
  EXPECT_TRUE(fs::is_symlink("S/link.png"));
  EXPECT_EQ(Slurp("S/new.png").substr(1, 3), "PNG");
  EXPECT_EQ(std::distance(fs::directory_iterator("S"), fs::directory_iterator{}), 3) << "a part-written file is left";
}

// Two names of one folder through a bind mount: the two outputs are one
// file, which the run made and so removes. In a mount namespace of its own.
TEST_F(RunFiles, OneFolderUnderTwoNamesIsOneFile) {
  if (Shell("unshare -m true").status != 0) GTEST_SKIP() << "no mount namespace can be made here";
  fs::create_directories("A");
  fs::create_directories("B");
  const Outcome out =
      Shell("unshare -m sh -c \"mount --bind A B && $F --script s.txt --record A/new.txt --trace B/new.txt\"");
  EXPECT_EQ(out.status, 2) << out.stderrText;
  EXPECT_NE(out.stderrText.find("--record and --trace name the same file"), std::string::npos) << out.stderrText;
  EXPECT_FALSE(fs::exists("A/new.txt"));
}

// A run that waits for its script from a pipe nobody writes yet ends on a
// stop signal as any run does, having changed nothing.
TEST_F(RunFiles, AStopEndsTheWaitForAScriptPipe) {
  ASSERT_EQ(::mkfifo("P", 0600), 0);
  pid_t child = xvfb::StartProgram({FUDBAL_BINARY, "--headless", "--data", "data", "--script", "P", "--trace", "T"}, {},
                                   "run.log");
  // Waiting once it holds the pipe open: then a writer may open it without
  // waiting (and stays, so that the pipe does not end).
  int writer = -1;
  for (int i = 0; i < 3000 && writer < 0; ++i) {
    writer = ::open("P", O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "the run never opened its script";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const std::optional<int> status = xvfb::AwaitExit(child, 20000);
  ::close(writer);
  if (!status) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(status.has_value()) << "the run went on waiting after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "ended with " << WEXITSTATUS(*status) << Slurp("run.log");
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  EXPECT_EQ(Slurp("T"), "an old trace\n");
}

// A trace into a pipe whose reader reads no more: the run waits for it,
// and a stop ends the wait (the run ends by the signal).
TEST_F(RunFiles, AStopEndsTheWaitForAFullPipe) {
  ASSERT_EQ(Shell("'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 11 1 e 600 > long.txt").status, 0);
  ASSERT_EQ(::mkfifo("P", 0600), 0);
  const int reader = ::open("P", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pid_t child = xvfb::StartProgram(
      {FUDBAL_BINARY, "--headless", "--data", "data", "--script", "long.txt", "--trace", "P", "--max-ms", "36000000"},
      {}, "run.log");
  int held = 0;
  for (int i = 0; i < 6000 && held < 32768; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::ioctl(reader, FIONREAD, &held);
  }
  ASSERT_GE(held, 32768) << "the trace never filled the pipe";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  const std::optional<int> status = xvfb::AwaitExit(child, 20000);
  if (!status) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  ::close(reader);
  ASSERT_TRUE(status.has_value()) << "the run went on waiting for the pipe after SIGTERM";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "ended with " << WEXITSTATUS(*status) << Slurp("run.log");
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
}

// A run stopped by a signal mid-match: every trace line whole and the end
// line last, a recording that replays to the same trace up to there, a WAV
// file that sox reads for as long as the run went.
class StoppedRun : public RunFiles, public ::testing::WithParamInterface<int> {};

TEST_P(StoppedRun, KeepsEverythingItWroteWhole) {
  ASSERT_EQ(Shell("'" + std::string(FUDBAL_BUILD_DIR) + "/random_script' soak 11 1 e 600 > play.txt").status, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Started directly and not through Shell, so that pid is the program itself and waitpid sees
    // the signal that ended it, not a shell's 128 + n.
    execl(FUDBAL_BINARY, FUDBAL_BINARY, "--headless", "--data", "data", "--script", "play.txt", "--trace", "t.jsonl",
          "--record", "r.txt", "--wav", "w.wav", "--max-ms", "36000000", static_cast<char*>(nullptr));
    // Reached only if execl fails. Leaving by _exit keeps the forked copy from running on through
    // the test and its exit handlers.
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
  // Starts the search before the final newline, so it finds the one that ends the line before. For
  // "a\nb\n" it finds index 1 and the last line starts at 2.
  const std::size_t lastLine = trace.rfind('\n', trace.size() - 2) + 1;
  Json end;
  ASSERT_TRUE(ParseJson(trace.substr(lastLine), end));
  EXPECT_EQ(end["ev"].text, "end");
  // 143 for SIGTERM (15) and 130 for SIGINT (2).
  EXPECT_EQ(end["code"].Int(), 128 + GetParam());

  // The cast drops any fraction, so the replay is never asked to run past the moment of the stop.
  const std::string maxMs = std::to_string(static_cast<int64_t>(end["ms"].number));
  ASSERT_EQ(Shell("$F --script r.txt --trace again.jsonl --max-ms " + maxMs).status, 0);
  const std::string again = Slurp("again.jsonl");
  // Both end lines are cut off before comparing, since one tells of a signal and the other of a
  // time limit.
  const std::string played = trace.substr(0, lastLine), replayed = again.substr(0, again.rfind("{\"ev\":\"end\""));
  // Without this an empty replay would match as a prefix of anything.
  ASSERT_GT(replayed.size(), 300'000u);
  EXPECT_EQ(played.compare(0, replayed.size(), replayed), 0) << "the replay differs before the stop";

  const Outcome sox = Shell("soxi -D w.wav > seconds.txt");
  ASSERT_EQ(sox.status, 0) << sox.stderrText;
  EXPECT_NEAR(std::stod(Slurp("seconds.txt")), end["ms"].number / 1000, 0.001);
  EXPECT_TRUE(WavAgrees("w.wav"));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRun, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& tested) { return std::string(tested.param == SIGTERM ? "Term" : "Int"); });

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
      {FUDBAL_BINARY, "--data", "data", "--script", "s.txt", "--trace", "t.jsonl", "--record", "r.txt", "--wav",
       "w.wav"},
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
  EXPECT_NE(trace.find("\"code\":143}\n"), std::string::npos)
      << trace.substr(trace.size() > 200 ? trace.size() - 200 : 0);
  EXPECT_EQ(Slurp("r.txt").rfind("500 down Enter\n", 0), 0u) << Slurp("r.txt");
  EXPECT_TRUE(WavAgrees("w.wav"));
}

}  // namespace
