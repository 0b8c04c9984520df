// A machine at power-on, a fresh match record, and helpers that post input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/match/match_state.h"
#include "machine/pc/machine.h"

using namespace game;

// Gives input tests a known starting point and lets them feed the machine events at chosen
// moments. The Post helpers only queue an event with its due time; a test sees its effect once the
// machine reaches that moment, for instance in pc::WaitForInterrupt. The machine and match are
// shared globals, so both are set up afresh for each test.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    match = MatchState{};
  }
  void TearDown() override {
    // A test's host may be a local that is already destroyed here, so the machine must let go of
    // it before the reset.
    pc::AttachHost(nullptr);
    pc::ResetMachine();
  }
};

inline void PostScanCode(pc::Clock due, uint8_t code) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::ScanCode;
  e.due = due;
  e.code = code;
  pc::PostInput(e);
}

inline void PostConnect(pc::Clock due, uint8_t stick) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::StickConnected;
  e.due = due;
  e.stick = stick;
  e.down = true;
  pc::PostInput(e);
}

inline void PostButton(pc::Clock due, uint8_t stick, uint8_t button, bool down) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::Button;
  e.due = due;
  e.stick = stick;
  e.button = button;
  e.down = down;
  pc::PostInput(e);
}

inline void PostStick(pc::Clock due, uint8_t stick, double x, double y) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::Stick;
  e.due = due;
  e.stick = stick;
  e.x = x;
  e.y = y;
  pc::PostInput(e);
}

// Posts the bytes now and lets them arrive.
inline void Type(const std::vector<uint8_t>& codes) {
  for (uint8_t c : codes) PostScanCode(pc::CurrentTime(), c);
  pc::WaitForInterrupt();
}

// The 25 rows of the text screen, without trailing blanks.
inline std::vector<std::string> TextScreen() {
  std::vector<std::string> rows;
  for (int r = 0; r < 25; ++r) {
    std::string s;
    // Characters and attributes alternate in text memory, so row 1 starts at byte 160 and the even
    // bytes are the characters.
    for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::Video().b800[2 * (r * 80 + c)]);
    // On a blank row the search gives npos, and adding 1 wraps it to 0, which leaves an empty
    // string.
    rows.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}
