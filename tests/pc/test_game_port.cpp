// The game port: axis one-shots counted in reads, buttons active low.
#include <array>

#include "pc_fixture.h"

namespace {

void Post(pc::InputEvent e) {
  e.due = pc::CurrentTime();
  pc::PostInput(e);
}

void Connect(uint8_t stick, bool connected) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::StickConnected;
  e.stick = stick;
  e.down = connected;
  Post(e);
}

void Deflect(uint8_t stick, double x, double y) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::Stick;
  e.stick = stick;
  e.x = x;
  e.y = y;
  Post(e);
}

void Button(uint8_t stick, uint8_t button, bool down) {
  pc::InputEvent e;
  e.kind = pc::InputEvent::Kind::Button;
  e.stick = stick;
  e.button = button;
  e.down = down;
  Post(e);
}

// Reads after a start until every axis bit is 0, at most `limit` reads;
// returns for each axis the number of reads in which its bit was 1.
std::array<int, 4> Counts(int limit) {
  std::array<int, 4> n{};
  pc::OutPort(pc::kPortGame, 0);
  for (int i = 0; i < limit; ++i) {
    const uint8_t v = pc::InPort(pc::kPortGame);
    for (int k = 0; k < 4; ++k) n[k] += (v >> k) & 1;
    if ((v & 0x0F) == 0) break;
  }
  return n;
}

class GamePortTest : public PcTest {};

TEST_F(GamePortTest, AxisCountsGrowWithDeflection) {
  Connect(0, true);
  Connect(1, true);
  struct Case {
    double ax, ay, bx, by;
    std::array<int, 4> counts;
  };
  for (Case c : {Case{0, 0, 0, 0, {100, 100, 100, 100}}, Case{-1, 1, 0.5, -0.25, {0, 200, 150, 75}},
                 Case{3, -7, 0.004, 0.006, {200, 0, 100, 101}}}) {
    Deflect(0, c.ax, c.ay);
    Deflect(1, c.bx, c.by);
    pc::WaitForInterrupt();
    EXPECT_EQ(Counts(10000), c.counts) << c.ax << " " << c.ay << " " << c.bx << " " << c.by;
  }
}

TEST_F(GamePortTest, AnEmptySocketNeverFinishes) {
  Connect(1, true);
  pc::WaitForInterrupt();
  const std::array<int, 4> n = Counts(5000);
  EXPECT_EQ(n, (std::array<int, 4>{5000, 5000, 100, 100}));
  // Before the first start nothing runs.
  pc::ResetMachine();
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0x0F, 0);
}

TEST_F(GamePortTest, ButtonsReadZeroWhilePressedOnAConnectedStick) {
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0xF0, 0xF0);
  Connect(0, true);
  Connect(1, true);
  Button(0, 1, true);  // stick A second button: bit 5
  Button(1, 0, true);  // stick B first button: bit 6
  pc::WaitForInterrupt();
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0xF0, 0x90);
  Button(0, 1, false);
  pc::WaitForInterrupt();
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0xF0, 0xB0);
  // Pulling stick B out lets its button go.
  Connect(1, false);
  pc::WaitForInterrupt();
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0xF0, 0xF0);
  Button(1, 1, true);  // a button of a stick that is not there
  pc::WaitForInterrupt();
  EXPECT_EQ(pc::InPort(pc::kPortGame) & 0xF0, 0xF0);
}

}  // namespace
