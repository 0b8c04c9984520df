// The adapter's memory after every drawn frame of the determinism scripts,
// against hashes kept in frame_video_hashes.txt. The snapshots of those
// scripts look at every 40th frame only and through the scan-out; this
// looks at every frame, and at the bytes themselves, so that a faster way
// of drawing that leaves one byte different, for one frame, is caught.
//
// The table was written by this test from a build whose drawing was known
// good (FUDBAL_WRITE_FRAME_HASHES=<file> writes it instead of comparing).
// Write it again only when a change is meant to change what is drawn.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/match/match_loop.h"
#include "hosts/run/input_script.h"
#include "hosts/run/run_options.h"
#include "machine/pc/machine.h"

namespace {

// Frames hashed together into one entry of the table: a difference is told
// as the first block of this many frames that differs.
constexpr int64_t kFramesPerBlock = 50;
constexpr const char* kScripts[] = {"computer_skill0", "computer_skill1", "computer_skill2", "two_people",
                                    "two_people_penalty"};

// 64-bit FNV-1a over eight bytes at a time: enough to tell one changed byte.
struct Hash {
  uint64_t value = 14695981039346656037u;
  void Add(uint64_t word) { value = (value ^ word) * 1099511628211u; }
  template <std::size_t N>
  void Add(const std::array<uint8_t, N>& bytes) {
    static_assert(N % 8 == 0);
    for (std::size_t i = 0; i < N; i += 8) {
      uint64_t w;
      std::memcpy(&w, bytes.data() + i, 8);
      Add(w);
    }
  }
};

// The memory the present mode shows, with the mode and the text cursor.
void AddVideo(Hash& h, const pc::VideoState& v) {
  h.Add(static_cast<uint64_t>(v.mode) | static_cast<uint64_t>(v.cursorRow) << 8 |
        static_cast<uint64_t>(v.cursorColumn) << 16);
  switch (v.mode) {
    case pc::DisplayMode::Text:
    case pc::DisplayMode::Cga: h.Add(v.b800); break;
    case pc::DisplayMode::Hercules: h.Add(v.b000); break;
    case pc::DisplayMode::Vga: h.Add(v.vga); break;
    case pc::DisplayMode::Ega:
      for (const auto& plane : v.planes) h.Add(plane);
      break;
  }
}

// Virtual time that jumps to the next wake-up or script event, as a
// headless run does, and a hash of the screen at every frame.
class FrameHashHost final : public pc::Host {
 public:
  explicit FrameHashHost(std::vector<pc::InputEvent> events) { feeder_.Load(std::move(events)); }
  pc::Clock Now() override { return now_; }
  void Sleep(pc::Clock until) override {
    const pc::Clock target = std::min(until, feeder_.NextDue());
    if (target >= pc::MsToClock(run::kHeadlessMaxMs)) throw pc::ProgramExit{0};
    now_ = std::max(now_, target);
  }
  void PollInput() override {
    for (const pc::InputEvent& e : feeder_.TakeDue(now_)) pc::PostInput(e);
  }
  void FrameDrawn() override {
    AddVideo(block_, pc::Video());
    if (++frames_ % kFramesPerBlock == 0) EndBlock();
  }
  // One line a block: the frame that ends it and its hash.
  std::string Table() {
    if (frames_ % kFramesPerBlock != 0) EndBlock();
    return table_.str();
  }

 private:
  void EndBlock() {
    char line[48];
    std::snprintf(line, sizeof line, "%lld %016llx\n", static_cast<long long>(frames_),
                  static_cast<unsigned long long>(block_.value));
    table_ << line;
    block_ = Hash{};
  }

  run::ScriptFeeder feeder_;
  pc::Clock now_ = 0;
  int64_t frames_ = 0;
  Hash block_;
  std::ostringstream table_;
};

// Plays a script in a child process, so that every run starts from the
// game's records as they are when the program starts, and returns the
// child's table of block hashes ("" when the run failed).
std::string PlayAndHash(const std::string& scriptPath) {
  std::vector<pc::InputEvent> events;
  std::string error;
  if (!run::LoadInputScript(scriptPath, events, error)) {
    ADD_FAILURE() << error;
    return "";
  }
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::filesystem::current_path(FUDBAL_DATA_DIR);
    pc::ResetMachine();
    FrameHashHost host(std::move(events));
    pc::AttachHost(&host);
    int code = 0;
    try {
      Main();
    } catch (const pc::ProgramExit& e) {
      code = e.code;
    }
    const std::string table = code == 0 ? host.Table() : "";
    ssize_t put = 0;
    while (put < static_cast<ssize_t>(table.size())) {
      const ssize_t n = write(fds[1], table.data() + put, table.size() - static_cast<std::size_t>(put));
      if (n <= 0) _exit(3);
      put += n;
    }
    _exit(code == 0 ? 0 : 4);
  }
  close(fds[1]);
  std::string table;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) table.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << scriptPath << ": the run ended with status " << status;
    return "";
  }
  return table;
}

std::string ScriptPath(const std::string& name) {
  return std::string(FUDBAL_SOURCE_DIR) + "/tests/determinism/" + name + ".txt";
}

// The kept table: for each script, its lines "<frame> <hash>".
std::map<std::string, std::vector<std::string>> KeptTables() {
  std::map<std::string, std::vector<std::string>> tables;
  std::ifstream in(std::string(FUDBAL_SOURCE_DIR) + "/tests/scenario/frame_video_hashes.txt");
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("script ", 0) == 0) {
      current = line.substr(7);
      continue;
    }
    tables[current].push_back(line);
  }
  return tables;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Not a check: with FUDBAL_WRITE_FRAME_HASHES set, writes the table anew.
TEST(FrameVideo, TableWrittenWhenAskedFor) {
  const char* out = std::getenv("FUDBAL_WRITE_FRAME_HASHES");
  if (out == nullptr) GTEST_SKIP() << "FUDBAL_WRITE_FRAME_HASHES is not set";
  std::ofstream file(out);
  file << "# The adapter's memory after every drawn frame of tests/determinism: for each\n"
          "# script, per block of "
       << kFramesPerBlock << " frames, the frame ending the block and the hash\n"
          "# of the memory after each of its frames. Written by test_frame_video.cpp.\n";
  for (const char* name : kScripts) file << "script " << name << "\n" << PlayAndHash(ScriptPath(name));
}

class FrameVideo : public ::testing::TestWithParam<const char*> {};

TEST_P(FrameVideo, EveryFrameLeavesTheKeptBytes) {
  const std::string name = GetParam();
  const auto kept = KeptTables();
  const auto found = kept.find(name);
  ASSERT_NE(found, kept.end()) << "frame_video_hashes.txt holds nothing for " << name;
  const std::vector<std::string> now = Lines(PlayAndHash(ScriptPath(name)));
  const std::vector<std::string>& want = found->second;
  const auto differ = std::mismatch(now.begin(), now.end(), want.begin(), want.end());
  if (differ.first != now.end() || differ.second != want.end()) {
    ADD_FAILURE() << "first block that differs: now \"" << (differ.first != now.end() ? *differ.first : "(none)")
                  << "\", kept \"" << (differ.second != want.end() ? *differ.second : "(none)") << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(DeterminismScripts, FrameVideo, ::testing::ValuesIn(kScripts));

}  // namespace
