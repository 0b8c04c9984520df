// A fresh machine and a clean match record for each test of match control,
// with a host that keeps what the machine tells it: speaker changes with
// their times, trace lines and drawn frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/match/match_state.h"
#include "machine/pc/machine.h"

using namespace game;

class MatchHost : public pc::Host {
 public:
  pc::Clock now = 0;
  // A test waiting for something that never comes ends instead of hanging.
  pc::Clock limit = pc::MsToClock(600'000);
  std::vector<std::pair<pc::Clock, uint16_t>> speaker;
  std::vector<std::string> lines;
  std::vector<std::string> screens;
  bool tracing = true;
  int frames = 0;

  pc::Clock Now() override { return now; }
  void Sleep(pc::Clock until) override {
    if (until > limit) throw pc::ProgramExit{-1};
    if (until > now) now = until;
  }
  void SpeakerChanged(pc::Clock when, uint16_t hz) override { speaker.emplace_back(when, hz); }
  bool Tracing() override { return tracing; }
  void TraceLine(std::string_view line) override { lines.emplace_back(line); }
  void ScreenBegins(pc::Screen screen) override { screens.emplace_back(pc::ScreenName(screen)); }
  void FrameDrawn() override { ++frames; }

  // The tone sounding now, as the recorded changes tell it.
  uint16_t Hz() const { return speaker.empty() ? 0 : speaker.back().second; }
  // The trace lines of one event.
  std::vector<std::string> Lines(std::string_view ev) const {
    std::vector<std::string> found;
    const std::string tag = "{\"ev\":\"" + std::string(ev) + "\"";
    for (const std::string& line : lines) {
      if (line.rfind(tag, 0) == 0) found.push_back(line);
    }
    return found;
  }
};

class MatchTest : public ::testing::Test {
 protected:
  MatchHost host;

  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(&host);
    match = MatchState{};
    ResetRandom(0);
  }
  void TearDown() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
  }

  // Lets the machine run until n more timer ticks have been delivered, with
  // every input event due up to the last of them.
  static void RunTicks(int n) {
    for (int i = 0; i < n; ++i) {
      const pc::Clock tick = pc::NextTickTime();
      while (pc::NextTickTime() == tick) pc::WaitForInterrupt();
    }
  }

  // A key pressed or released at machine time `at` (scan code set 1).
  static void PostKey(pc::Clock at, uint8_t code, bool down, uint8_t character = 0) {
    pc::InputEvent ev;
    ev.kind = pc::InputEvent::Kind::ScanCode;
    ev.due = at;
    ev.code = down ? code : static_cast<uint8_t>(code | 0x80);
    ev.character = down ? character : 0;
    pc::PostInput(ev);
  }
};

// With a VGA screen and its buffers, as the adapter question leaves them, the
// match screen built as every match builds it (no pitch file read) and the
// tick service installed: what the walks and the goal sequence draw on.
class GraphicsMatchTest : public MatchTest {
 protected:
  void SetUp() override;
};
