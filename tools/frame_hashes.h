// The adapter's memory after every drawn frame of a scripted run, hashed in
// blocks of frames: what tests/scenario/frame_video_hashes.txt keeps for
// the determinism scripts, and what test_frame_video.cpp compares with it.
// tools/frame_video_hashes.cpp writes the table anew.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/match/match_loop.h"
#include "hosts/run/input_script.h"
#include "hosts/run/run_options.h"
#include "machine/pc/machine.h"

namespace frame_hashes {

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
inline void AddVideo(Hash& h, const pc::VideoState& v) {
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
// child's table of block hashes; "" with `error` when the run failed.
inline std::string PlayAndHash(const std::string& scriptPath, const std::string& dataDir, std::string& error) {
  std::vector<pc::InputEvent> events;
  if (!run::LoadInputScript(scriptPath, events, error)) return "";
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return "";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::filesystem::current_path(dataDir);
    pc::ResetMachine();
    FrameHashHost host(std::move(events));
    pc::AttachHost(&host);
    int code = 0;
    try {
      game::Main();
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
    error = scriptPath + ": the run ended with status " + std::to_string(status);
    return "";
  }
  return table;
}

}  // namespace frame_hashes
