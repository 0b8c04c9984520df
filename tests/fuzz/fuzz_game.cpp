// The whole game, headless, from fuzzed input: the joystick screen, the
// adapter question, setup screens and matches, for a bounded stretch of
// virtual time. Every input starts from power-on with the game's records
// as they are at program start.
//
// The input is a list of 3-byte events [wait, what, value]; each comes
// wait x 10 ms after the one before it. The low three bits of `what` say
// what happens:
//   0  the byte `value` from the keyboard controller as it is (a lone E0h,
//      a release of a key never pressed, ...)
//   1  key press, 2 key release, 3 key tap held ((what >> 3) + 1) x 30 ms:
//      make code value & 7Fh, sent with the E0h prefix when bit 7 is set
//   4  key press with the character the BIOS is to store in the next byte
//      (the keyboard layout of the user)
//   5  stick (what >> 3) & 1 deflected to x = low nibble, y = high nibble
//      of value (0 full left / up, 7 centre, 14 and 15 full right / down)
//   6  button (what >> 4) & 1 of stick (what >> 3) & 1 pressed when bit 5
//      of what is set, else released
//   7  stick (what >> 3) & 1 plugged in when bit 5 of what is set, else
//      pulled out
// Bytes after the last whole event are ignored. The run ends after 90 s
// of virtual time: a match with Esc held takes 66 s, so a run can reach
// full time, the second setup screen and the next match.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/graphics/pitch_window.h"
#include "game/graphics/replay.h"
#include "game/graphics/scoreboard.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "game/match/match_loop.h"
#include "game/match/match_state.h"
#include "game/match/timer_tick.h"
#include "machine/pc/machine.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

constexpr int64_t kRunMs = 90'000;
constexpr std::size_t kMostEvents = 2048;
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kReleaseBit = 0x80;

// Virtual time that jumps to whatever the game waits for, and a trace
// whose every line is checked and then dropped.
class FuzzHost final : public pc::Host {
 public:
  pc::Clock Now() override { return now_; }
  void Sleep(pc::Clock until) override {
    if (until >= limit_) {
      now_ = std::max(now_, limit_);
      throw pc::ProgramExit{0};
    }
    now_ = std::max(now_, until);
  }
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override {
    FUZZ_CHECK(line.size() > 10 && line.substr(0, 7) == "{\"ev\":\"" && line.back() == '}',
               "a trace line is one JSON object");
    FUZZ_CHECK(std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; }),
               "a trace line is plain printable ASCII");
    // The trace writes a number that is not finite as null: a position or
    // speed of the play gone to infinity or NaN.
    if (line.rfind("{\"ev\":\"frame\",", 0) == 0)
      FUZZ_CHECK(line.find("null") == line.npos, "a frame of finite numbers");
    if (line.rfind("{\"ev\":\"goal\",", 0) == 0) ++goals_;
    for (const char c : line) traceHash_ = (traceHash_ ^ static_cast<uint8_t>(c)) * 1099511628211u;
  }

  void ScreenBegins(pc::Screen screen) override {
    if (!screens_.empty()) screens_ += ' ';
    screens_ += pc::ScreenName(screen);
  }
  void FrameDrawn() override { ++frames_; }

  void Start(pc::Clock limit) {
    now_ = 0;
    limit_ = limit;
    screens_.clear();
    frames_ = 0;
    goals_ = 0;
    traceHash_ = 14695981039346656037u;
  }
  // With FUDBAL_FUZZ_TELL set, what a run went through: for checking what
  // the seeds reach, and (by the trace's hash) that a run does not depend
  // on the runs before it.
  void Tell(int code) const {
    if (std::getenv("FUDBAL_FUZZ_TELL") == nullptr) return;
    std::fprintf(stderr, "end %d at %.0f ms, %ld frames, %d goals, trace %016llx, screens: %s\n", code,
                 pc::ClockToMs(now_), frames_, goals_, static_cast<unsigned long long>(traceHash_), screens_.c_str());
  }

 private:
  pc::Clock now_ = 0;
  pc::Clock limit_ = 0;
  std::string screens_;
  long frames_ = 0;
  int goals_ = 0;
  uint64_t traceHash_ = 0;
};

FuzzHost host;

void Post(std::vector<pc::InputEvent>& out, pc::InputEvent ev) { out.push_back(ev); }

void PostByte(std::vector<pc::InputEvent>& out, pc::Clock due, uint8_t byte, uint8_t character = 0) {
  pc::InputEvent ev;
  ev.kind = pc::InputEvent::Kind::ScanCode;
  ev.due = due;
  ev.code = byte;
  ev.character = character;
  Post(out, ev);
}

void PostKey(std::vector<pc::InputEvent>& out, pc::Clock due, uint8_t value, bool down, uint8_t character = 0) {
  if (value & 0x80) PostByte(out, due, kExtendedPrefix);
  const uint8_t make = value & 0x7F;
  PostByte(out, due, down ? make : static_cast<uint8_t>(make | kReleaseBit), down ? character : 0);
}

double Deflection(int nibble) { return std::clamp((nibble - 7) / 7.0, -1.0, 1.0); }

std::vector<pc::InputEvent> Decode(const uint8_t* data, std::size_t size) {
  std::vector<pc::InputEvent> out;
  int64_t ms = 0;
  std::size_t at = 0;
  while (at + 3 <= size && out.size() < kMostEvents) {
    const uint8_t wait = data[at], what = data[at + 1], value = data[at + 2];
    at += 3;
    ms += wait * 10;
    if (ms > kRunMs) break;
    const pc::Clock due = pc::MsToClock(ms);
    const uint8_t stick = (what >> 3) & 1;
    const bool on = (what & 0x20) != 0;
    pc::InputEvent ev;
    ev.due = due;
    ev.stick = stick;
    switch (what & 7) {
      case 0: PostByte(out, due, value); break;
      case 1:
      case 2: PostKey(out, due, value, (what & 7) == 1); break;
      case 3:
        PostKey(out, due, value, true);
        PostKey(out, due + pc::MsToClock(((what >> 3) + 1) * 30), value, false);
        break;
      case 4:
        if (at >= size) return out;
        PostKey(out, due, value, true, data[at++]);
        break;
      case 5:
        ev.kind = pc::InputEvent::Kind::Stick;
        ev.x = Deflection(value & 15);
        ev.y = Deflection(value >> 4);
        Post(out, ev);
        break;
      case 6:
        ev.kind = pc::InputEvent::Kind::Button;
        ev.button = (what >> 4) & 1;
        ev.down = on;
        Post(out, ev);
        break;
      default:
        ev.kind = pc::InputEvent::Kind::StickConnected;
        ev.down = on;
        Post(out, ev);
        break;
    }
  }
  return out;
}

// The game's records as they stand when the program starts. The machine's
// reset empties the heap, so every pointer into it is let go as well.
void PowerOn() {
  pc::ResetMachine();
  match = MatchState{};
  ResetRandom(0);
  ResetTimerTick();
  videoCard = VideoCardRecord{};
  pitchWindow = PitchWindowRecord{};
  spriteQueue = SpriteQueueRecord{};
  replayBuffer = ReplayBufferRecord{};
  scoreboardPanel = ScoreboardRecord{};
  pitchList = PitchListRecord{};
  // The font is read once, before the first input.
  const auto font = spriteTables.font;
  spriteTables = SpriteTablesRecord{};
  spriteTables.font = font;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder("fudbal-fuzz-game");
  // The font and the pitches the build made, as the game finds them beside it.
  for (const auto& entry : std::filesystem::directory_iterator(FUDBAL_DATA_DIR)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".SFT" || ext == ".TER") std::filesystem::copy_file(entry.path(), entry.path().filename());
  }
  pc::AttachHost(&host);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<pc::InputEvent> events = Decode(data, size);
  PowerOn();
  host.Start(pc::MsToClock(kRunMs));
  for (const pc::InputEvent& ev : events) pc::PostInput(ev);
  int code = 0;
  try {
    Main();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  }
  host.Tell(code);
  FUZZ_CHECK(code == 0, "the game ends only when its time is up");
  return 0;
}
