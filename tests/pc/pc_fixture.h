// A machine at power-on with the built-in virtual clock, for every test of
// the PC model; and a host that records what the machine tells it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "machine/pc/machine.h"

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
  }
  void TearDown() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
  }
};

// Virtual time that Sleep may overshoot by a fixed lateness, as a real
// host's wake-up does; everything the machine reports is kept.
class RecordingHost : public pc::Host {
 public:
  pc::Clock now = 0;
  pc::Clock lateness = 0;
  bool tracing = true;
  std::vector<pc::Clock> sleeps;
  std::vector<std::pair<pc::Clock, uint16_t>> speaker;
  std::vector<std::string> lines;
  std::vector<std::string> screens;
  int frames = 0;

  pc::Clock Now() override { return now; }
  void Sleep(pc::Clock until) override {
    sleeps.push_back(until);
    if (until > now) now = until + lateness;
  }
  void SpeakerChanged(pc::Clock when, uint16_t hz) override { speaker.emplace_back(when, hz); }
  bool Tracing() override { return tracing; }
  void TraceLine(std::string_view line) override { lines.emplace_back(line); }
  void ScreenBegins(pc::Screen screen) override {
    screens.emplace_back(pc::ScreenName(screen));
    lines.push_back("<host screen " + std::string(pc::ScreenName(screen)) + ">");
  }
  void FrameDrawn() override { ++frames; }
};

// Waits until the virtual time limit ends the run.
inline void RunUntilLimit() {
  try {
    for (;;) pc::WaitForInterrupt();
  } catch (const pc::ProgramExit& e) {
    ASSERT_EQ(e.code, -1);
  }
}
