// Video memory: the EGA's latches and masks, the CGA and Hercules segments,
// VGA bytes, unmapped memory, and string moves against single writes.
#include <array>
#include <cstring>
#include <vector>

#include "pc_fixture.h"

namespace {

// Drives video memory through ports, modes and segment addresses, and checks the result in the
// arrays of pc::Video() or by reading it back. On the EGA a byte read fills the latches of all
// four planes, and later writes combine with them under the registers set by Sequencer and
// Graphics, so the order of reads, port writes and pokes matters in those tests. The final test
// compares the block move with single writes across the modes, using the whole of memory and the
// generation counter.
constexpr uint16_t kA000 = 0xA000, kB000 = 0xB000, kB800 = 0xB800;

// The index port selects the register that the data port then reaches, so the index goes first.
// Register 2 is the map mask, with one bit for each plane that writes may change.
void Sequencer(uint8_t index, uint8_t value) {
  pc::OutPort(pc::kPortEgaSequencerIndex, index);
  pc::OutPort(pc::kPortEgaSequencerData, value);
}
// Works as Sequencer does, for the graphics controller: register 3 holds the function in bits 3
// and 4, register 4 the plane that reads return, and register 8 the bit mask.
void Graphics(uint8_t index, uint8_t value) {
  pc::OutPort(pc::kPortEgaGraphicsIndex, index);
  pc::OutPort(pc::kPortEgaGraphicsData, value);
}

// One pixel the way the game's EGA code plots it: clear it in all planes
// through the bit mask, then set it in the planes of its colour.
void PlotEga(int x0, int y0, uint8_t colour) {
  // The leftmost pixel is the top bit. For x0 = 43 and y0 = 3 the mask is 80h >> 3 = 10h and the
  // byte is 3 * 40 + 5 = 125.
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x0 % 8));
  const uint16_t at = static_cast<uint16_t>(y0 * 40 + x0 / 8);
  // Only this bit is taken from the written data; the other seven come from the latches. That is
  // why the read below is needed although its value is dropped: without it, the neighbours would
  // be overwritten with stale latches.
  Graphics(8, bit);
  Graphics(4, 0);
  (void)pc::PeekByte(kA000, at);
  Sequencer(2, 0x0F);
  pc::PokeByte(kA000, at, static_cast<uint8_t>(~bit));
  // Planes outside the colour keep the 0 just written. For colour 0 no plane is selected, and the
  // second poke changes nothing.
  Sequencer(2, colour);
  pc::PokeByte(kA000, at, bit);
}

// Gathers one bit from each plane, plane 0 giving the lowest bit of the colour. It looks at the
// arrays directly, so the latches stay as they were.
int EgaColour(int x0, int y0) {
  const std::size_t at = static_cast<std::size_t>(y0 * 40 + x0 / 8);
  const int bit = 7 - x0 % 8;
  int c = 0;
  for (int p = 0; p < 4; ++p) c |= ((pc::Video().planes[p][at] >> bit) & 1) << p;
  return c;
}

class VideoTest : public PcTest {};

TEST_F(VideoTest, EgaPlotsKeepTheNeighboursOfTheirByte) {
  pc::SetBiosVideoMode(0x0D);
  ASSERT_EQ(pc::Video().mode, pc::DisplayMode::Ega);
  // Byte 5 of row 3 holds the colours 15, 1, 2, ..., 7 from the left.
  const std::array<int, 8> start{15, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 8; ++i) PlotEga(40 + i, 3, static_cast<uint8_t>(start[i]));
  for (int i = 0; i < 8; ++i) ASSERT_EQ(EgaColour(40 + i, 3), start[i]) << i;

  struct Case {
    int x0;
    uint8_t colour;
  };
  std::array<int, 8> expect = start;
  for (Case c : {Case{40, 0}, Case{43, 9}, Case{47, 15}, Case{41, 8}}) {
    PlotEga(c.x0, 3, c.colour);
    expect[c.x0 - 40] = c.colour;
    // The whole byte is checked after each plot, so a lost neighbour shows at the plot that
    // damaged it.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(EgaColour(40 + i, 3), expect[i]) << "pixel " << i << " after x0 " << c.x0;
  }
  // Colour 9 over 3 (planes 0 and 1) leaves planes 0 and 3 set, 1 and 2 clear.
  const std::size_t at = 3 * 40 + 5;
  const uint8_t bit = 0x80 >> 3;
  EXPECT_EQ(pc::Video().planes[0][at] & bit, bit);
  EXPECT_EQ(pc::Video().planes[1][at] & bit, 0);
  EXPECT_EQ(pc::Video().planes[2][at] & bit, 0);
  EXPECT_EQ(pc::Video().planes[3][at] & bit, bit);
}

TEST_F(VideoTest, AnEgaReadLoadsAllFourLatches) {
  pc::SetBiosVideoMode(0x0D);
  const std::array<uint8_t, 4> values{0x11, 0x22, 0x44, 0x88};
  for (int p = 0; p < 4; ++p) {
    // Opens one plane at a time so that each holds a value of its own, and a mix-up of planes
    // cannot go unseen.
    Sequencer(2, static_cast<uint8_t>(1 << p));
    pc::PokeByte(kA000, 100, values[p]);
  }
  Sequencer(2, 0x0F);
  for (uint8_t map = 0; map < 4; ++map) {
    Graphics(4, map);
    EXPECT_EQ(pc::PeekByte(kA000, 100), values[map]);
  }
  // With the bit mask closed a write stores the latches: all four planes of
  // byte 200 become copies of byte 100.
  Graphics(8, 0x00);
  // The latches still hold byte 100 from the last read above, and FFh must not appear in any
  // plane.
  pc::PokeByte(kA000, 200, 0xFF);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::Video().planes[p][200], values[p]) << p;
}

TEST_F(VideoTest, EgaFunctionSelectCombinesWithTheLatch) {
  // The upper halves, 1100 and 1010, contain all four pairs of bits, so the functions give
  // different results there. For XOR the combined byte is 66h, and with the mask F0h the expected
  // result is 60h | 0Ch = 6Ch.
  constexpr uint8_t latch = 0xCC, value = 0xAA, mask = 0xF0;
  struct Case {
    uint8_t function;
    uint8_t combined;
  };
  for (Case c : {Case{0, value}, Case{1, value & latch}, Case{2, value | latch}, Case{3, value ^ latch}}) {
    SCOPED_TRACE(int{c.function});
    // The previous pass left its function, masks and memory behind; the mode set clears them, so
    // that the next poke stores the latch value in all planes.
    pc::SetBiosVideoMode(0x0D);
    pc::PokeByte(kA000, 7, latch);  // all planes
    (void)pc::PeekByte(kA000, 7);
    Graphics(3, static_cast<uint8_t>(c.function << 3));
    Graphics(8, mask);
    Sequencer(2, 0x05);  // planes 0 and 2 only
    pc::PokeByte(kA000, 7, value);
    const uint8_t expected = static_cast<uint8_t>((c.combined & mask) | (latch & ~mask));
    EXPECT_EQ(pc::Video().planes[0][7], expected);
    EXPECT_EQ(pc::Video().planes[1][7], latch);
    EXPECT_EQ(pc::Video().planes[2][7], expected);
    EXPECT_EQ(pc::Video().planes[3][7], latch);
  }
}

TEST_F(VideoTest, AModeSetClearsItsMemoryAndResetsTheEgaRegisters) {
  pc::SetBiosVideoMode(0x0D);
  pc::PokeByte(kA000, 0, 0x5A);
  // Each of the four registers gets a value that differs from its state after a mode set, so a
  // register left alone shows in the checks below.
  Sequencer(2, 0x01);
  Graphics(8, 0x0F);
  Graphics(4, 3);
  Graphics(3, 0x18);
  pc::SetBiosVideoMode(0x0D);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::Video().planes[p][0], 0);
  pc::PokeByte(kA000, 0, 0xA5);  // map mask 0Fh, bit mask FFh, replace
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::Video().planes[p][0], 0xA5) << p;
  pc::OutPort(pc::kPortEgaGraphicsIndex, 4);
  EXPECT_EQ(pc::InPort(pc::kPortEgaGraphicsData), 0);
}

TEST_F(VideoTest, CgaBanksAndVgaBytesArePlainMemory) {
  pc::SetBiosVideoMode(0x04);
  EXPECT_EQ(pc::Video().mode, pc::DisplayMode::Cga);
  // 2000h is where the odd rows start, 8 KiB after the even ones.
  pc::PokeByte(kB800, 0x2000, 0x80);  // row 1 (0-based), first byte: the odd bank
  pc::PokeByte(kB800, 79, 0x03);      // row 0, last byte
  EXPECT_EQ(pc::Video().b800[0x2000], 0x80);
  EXPECT_EQ(pc::Video().b800[79], 0x03);
  EXPECT_EQ(pc::PeekByte(kB800, 0x2000), 0x80);
  EXPECT_EQ(pc::PeekByte(kB800, 0x6000), 0x80);  // the 16 KiB show twice in the window

  pc::SetBiosVideoMode(0x13);
  EXPECT_EQ(pc::Video().mode, pc::DisplayMode::Vga);
  // The last pixel of the screen: 320 * 200 - 1.
  pc::PokeByte(kA000, 63999, 91);
  EXPECT_EQ(pc::Video().vga[63999], 91);
  EXPECT_EQ(pc::PeekByte(kA000, 63999), 91);
}

TEST_F(VideoTest, HerculesGraphicsNeedTheConfigurationAndTheModeRegister) {
  struct Case {
    uint8_t config, mode;
    bool graphics;
  };
  // 0Ah is 02h for graphics plus 08h for display on. The other cases each leave out one condition:
  // the configuration bit, the display bit or the graphics bit.
  for (Case c : {Case{0x01, 0x0A, true}, Case{0x00, 0x0A, false}, Case{0x01, 0x02, false}, Case{0x01, 0x08, false}}) {
    SCOPED_TRACE(testing::Message() << int{c.config} << " " << int{c.mode});
    pc::SetBiosVideoMode(0x03);
    pc::OutPort(pc::kPortHgcConfig, c.config);
    pc::OutPort(pc::kPortHgcMode, c.mode);
    EXPECT_EQ(pc::Video().mode == pc::DisplayMode::Hercules, c.graphics);
  }
  // Scan line 4i + k begins at 2000h x k + 90 x i of page 0.
  pc::OutPort(pc::kPortHgcConfig, 0x01);
  pc::OutPort(pc::kPortHgcMode, 0x0A);
  for (int line : {21, 22, 23, 320, 347}) {
    const uint16_t at = static_cast<uint16_t>(0x2000 * (line % 4) + 90 * (line / 4) + 5);
    pc::PokeByte(kB000, at, static_cast<uint8_t>(line));
    EXPECT_EQ(pc::Video().b000[at], static_cast<uint8_t>(line));
  }
  // Page 1 is not mapped while the configuration leaves it out.
  pc::PokeByte(kB800, 0, 0x77);
  // B800:0000 is the same address as B000:8000, where page 1 begins. Configuration bit 1, set
  // next, lets it in.
  EXPECT_EQ(pc::Video().b000[0x8000], 0);
  pc::OutPort(pc::kPortHgcConfig, 0x03);
  pc::PokeByte(kB800, 0, 0x77);
  EXPECT_EQ(pc::Video().b000[0x8000], 0x77);
}

TEST_F(VideoTest, UnmappedMemoryReadsFFAndIgnoresWrites) {
  // The generation counts changes to video memory, so writes that go nowhere must leave it as it
  // is.
  const uint64_t before = pc::Video().generation;
  pc::PokeByte(0x9000, 0x1234, 0x12);
  pc::PokeByte(kA000, 0, 0x12);  // no A000h window in text mode
  EXPECT_EQ(pc::PeekByte(0x9000, 0x1234), 0xFF);
  EXPECT_EQ(pc::PeekByte(kA000, 0), 0xFF);
  EXPECT_EQ(pc::Video().generation, before);
  pc::PokeWord(0x40, 0x1E, 0xBEEF);
  EXPECT_EQ(pc::PeekWord(0x40, 0x1E), 0xBEEF);
  // Words are stored with the low byte first.
  EXPECT_EQ(pc::PeekByte(0x40, 0x1E), 0xEF);
}

// A string move must leave memory as the same bytes written one by one.
TEST_F(VideoTest, PokeBlockEqualsSingleWrites) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint16_t segment, offset;
    uint8_t mapMask, bitMask, function;
    std::size_t n;
  };
  // Several cases straddle a boundary: 1FD0h reaches the odd CGA bank after 48 bytes, 3FF0h passes
  // the end of the 16 KiB after 16, 7FF0h crosses 8000h, and FFF0h runs past the end of the
  // segment to offset 0.
  const Case cases[] = {
      {"ega replace", 0x0D, kA000, 40, 0x05, 0xFF, 0, 320},
      {"ega masked xor", 0x0D, kA000, 40, 0x0F, 0x3C, 3, 40},
      {"vga", 0x13, kA000, 320, 0, 0, 0, 320},
      {"cga", 0x04, kB800, 0x1FD0, 0, 0, 0, 80},
      {"cga mirror edge", 0x04, kB800, 0x3FF0, 0, 0, 0, 64},
      {"hercules", 0x03, kB000, 0x7FF0, 0, 0, 0, 32},
      {"offset wraps", 0x13, kA000, 0xFFF0, 0, 0, 0, 32},
  };
  std::vector<uint8_t> data(320);
  // 37 is odd, so any 256 bytes in a row all differ (11, 48, 85 and so on), and a shifted or
  // skipped byte is noticed.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> results;
    std::vector<uint64_t> bumps;
    for (bool block : {false, true}) {
      pc::ResetMachine();
      pc::SetBiosVideoMode(c.mode);
      // Fills from 40 bytes before the target to at least 40 after the longest move of 320, so a
      // write outside the range shows against the 5Ah.
      for (uint16_t i = 0; i < 400; ++i) pc::PokeByte(c.segment, static_cast<uint16_t>(c.offset + i - 40), 0x5A);
      if (c.mode == 0x0D) {
        (void)pc::PeekByte(c.segment, c.offset);
        Sequencer(2, c.mapMask);
        Graphics(8, c.bitMask);
        Graphics(3, static_cast<uint8_t>(c.function << 3));
      }
      // Taken after the preparation, so that only the move under test is counted.
      const uint64_t before = pc::Video().generation;
      if (block) {
        pc::PokeBlock(c.segment, c.offset, data.data(), c.n);
      } else {
        for (std::size_t i = 0; i < c.n; ++i) pc::PokeByte(c.segment, static_cast<uint16_t>(c.offset + i), data[i]);
      }
      bumps.push_back(pc::Video().generation - before);
      const pc::VideoState& v = pc::Video();
      std::vector<uint8_t> all(v.b800.begin(), v.b800.end());
      all.insert(all.end(), v.b000.begin(), v.b000.end());
      all.insert(all.end(), v.vga.begin(), v.vga.end());
      for (const auto& plane : v.planes) all.insert(all.end(), plane.begin(), plane.end());
      results.push_back(std::move(all));
    }
    EXPECT_TRUE(results[0] == results[1]);
    EXPECT_EQ(bumps[0], bumps[1]);
    // A block move must raise the generation once per byte, just as the single writes do.
    EXPECT_EQ(bumps[1], c.n);
  }
}

}  // namespace
