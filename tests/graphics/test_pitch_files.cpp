// Pitch files: the list of "*.TER" names and the run-length decoder on the
// three layouts, checked pixel by pixel in a pitch image with guard bytes
// on both sides.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "support/program_exit.h"
#include "support/scratch_directory.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

Bytes Repeat(uint8_t b, int n) { return Bytes(static_cast<std::size_t>(n), b); }
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void WriteFile(const std::string& name, const Bytes& data) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

constexpr int kWidth = 720, kRows = 176;
constexpr std::size_t kGuard = 256;
constexpr uint8_t kGuardByte = 0xA5;

// How each layout shows the 16 file colours (packed colour 10 aside).
constexpr std::array<int, 16> kPacked = {0, 2, 1, 3, 0, 1, 0, 3, 0, 1, 1, 3, 0, 1, 3, 3};
constexpr std::array<int, 16> kVga = {0, 1, 2, 3, 4, 5, 38, 7, 8, 9, 46, 11, 12, 13, 14, 15};

class PitchTest : public ::testing::Test {
 protected:
  void SetUp() override { UseAdapter(AdapterVga); }
  void TearDown() override {
    pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
    pitchList.chosen.clear();
    pitchList.loaded.clear();
  }

  // The image the adapter would have, surrounded by guard bytes, filled
  // with the colour that a fresh pitch must be seen to overwrite.
  void UseAdapter(int16_t adapter) {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    videoCard.adapter = adapter;
    videoCard.profile = ProfileOf(adapter);
    const std::size_t block = videoCard.profile.bufferLayout == LayoutPacked ? 31680 : 63360;
    const int blocks = videoCard.profile.bufferLayout == LayoutByte ? 2 : 1;
    for (int b = 0; b < 2; ++b) {
      store_[b].assign(b < blocks ? block + 2 * kGuard : 0, kGuardByte);
      pitchWindow.image[b] = b < blocks ? store_[b].data() + kGuard : nullptr;
      if (b < blocks) std::fill(pitchWindow.image[b], pitchWindow.image[b] + block, kFillByte());
    }
    pitchList.chosen.clear();
    pitchList.loaded.clear();
  }

  // 3 on the packed layout, 15 on the planar one, 99 on VGA.
  static uint8_t kFillByte() { return videoCard.profile.bufferLayout == LayoutByte ? 99 : 0xFF; }
  static int Before() {
    return videoCard.profile.bufferLayout == LayoutPacked ? 3
                                                          : (videoCard.profile.bufferLayout == LayoutPlanar ? 15 : 99);
  }

  // File colour k as the active layout shows it (not light green on packed).
  static int Shown(int k) {
    switch (videoCard.profile.bufferLayout) {
      case LayoutPacked: return kPacked[static_cast<std::size_t>(k)];
      case LayoutPlanar: return k;
      default: return kVga[static_cast<std::size_t>(k)];
    }
  }

  static int Pixel(int x, int row) {
    switch (videoCard.profile.bufferLayout) {
      case LayoutPacked: return (pitchWindow.image[0][row * 180 + x / 4] >> (6 - 2 * (x % 4))) & 3;
      case LayoutPlanar: {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((pitchWindow.image[0][p * 15840 + row * 90 + x / 8] >> (7 - x % 8)) & 1) << p;
        return c;
      }
      default: return pitchWindow.image[row < 88 ? 0 : 1][(row % 88) * 720 + x];
    }
  }

  bool GuardsIntact() const {
    for (const std::vector<uint8_t>& s : store_) {
      if (s.empty()) continue;
      for (std::size_t i = 0; i < kGuard; ++i)
        if (s[i] != kGuardByte || s[s.size() - 1 - i] != kGuardByte) return false;
    }
    return true;
  }

  std::vector<uint8_t> ImageBytes() const {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& s : store_) all.insert(all.end(), s.begin(), s.end());
    return all;
  }

  static void Load(const std::string& name) {
    pitchList.chosen = name;
    LoadPitch();
  }

  // The pixels that differ from the fill, in reading order, as (index, colour).
  static std::vector<std::pair<int, int>> Changed() {
    std::vector<std::pair<int, int>> out;
    for (int row = 0; row < kRows; ++row)
      for (int x = 0; x < kWidth; ++x)
        if (Pixel(x, row) != Before()) out.push_back({row * kWidth + x, Pixel(x, row)});
    return out;
  }

  ScratchDirectory dir_{"fudbal-pitch"};
  std::array<std::vector<uint8_t>, 2> store_;
};

struct FirstRunCase {
  int16_t adapter;
  Bytes file;
  int pixels;  // written: the unfinished last byte is not
  int colour;
};

TEST_F(PitchTest, FifteenPixelsOfGreenAtTheTopLeftAndNothingElse) {
  const Bytes plain = {0xF2, 0x00}, withEmptyRuns = {0x01, 0x0F, 0xF2, 0x00, 0xF5};
  const std::vector<FirstRunCase> cases = {
      {AdapterVga, plain, 15, 2},        {AdapterVga, withEmptyRuns, 15, 2}, {AdapterEga, plain, 8, 2},
      {AdapterEga, withEmptyRuns, 8, 2}, {AdapterCga, plain, 12, 1},         {AdapterHgc, withEmptyRuns, 12, 1},
  };
  for (const FirstRunCase& fc : cases) {
    UseAdapter(fc.adapter);
    WriteFile("GREEN.TER", fc.file);
    Load("GREEN.TER");
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < fc.pixels; ++i) expected.push_back({i, fc.colour});
    EXPECT_EQ(Changed(), expected) << "adapter " << fc.adapter << ", " << fc.file.size() << " bytes";
    EXPECT_TRUE(GuardsIntact());
  }
}

struct RowEndCase {
  const char* what;
  Bytes file;
  int firstRed;  // the red run's first pixel, counted over the whole image
  int blueTail;  // pixels of the blue run after it, to finish the last byte
};

TEST_F(PitchTest, RunsGoOnAcrossTheEndOfARow) {
  const std::vector<RowEndCase> cases = {
      // 10 + 47 x 15 = 715 blue pixels; the red run takes 715..719 and 720..729.
      {"across the row end", Bytes{0xA1} + Repeat(0xF1, 47) + Bytes{0xF4, 0x61, 0x00}, 715, 6},
      // 48 x 15 = 720: the next run starts the next row.
      {"ending at the row end", Repeat(0xF1, 48) + Bytes{0xF4, 0x91, 0x00}, 720, 9},
  };
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
    for (const RowEndCase& rc : cases) {
      UseAdapter(adapter);
      WriteFile("ROWS.TER", rc.file);
      Load("ROWS.TER");
      const int red = rc.firstRed, blueAgain = red + 15, end = blueAgain + rc.blueTail;
      for (int i = 0; i < 2 * kWidth; ++i) {
        const int expected = i < red ? Shown(1) : (i < blueAgain ? Shown(4) : (i < end ? Shown(1) : Before()));
        ASSERT_EQ(Pixel(i % kWidth, i / kWidth), expected) << rc.what << ", adapter " << adapter << ", pixel " << i;
      }
    }
  }
}

TEST_F(PitchTest, EveryFileColourOnEveryLayout) {
  // The 16 colours one pixel each, on the top row and again on the next.
  const Bytes colours = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                         0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
  const Bytes file = colours + Repeat(0xF0, 46) + Bytes{0xE0} + colours + Bytes{0x00};
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
    UseAdapter(adapter);
    WriteFile("ALL.TER", file);
    Load("ALL.TER");
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < 16; ++k) {
        int expected = Shown(k);
        // Light green, the third pixel of its byte: white on odd screen rows.
        if (adapter == AdapterCga && k == 10) expected = row == 0 ? 3 : 1;
        EXPECT_EQ(Pixel(k, row), expected) << "adapter " << adapter << ", colour " << k << ", row " << row;
      }
    if (adapter == AdapterVga) {
      EXPECT_EQ(Pixel(6, 0), 38);
      EXPECT_EQ(Pixel(10, 0), 46);
    }
  }
}

TEST_F(PitchTest, LightGreenIsACheckOnOddScreenRowsOfThePackedLayout) {
  for (const int16_t adapter : {AdapterCga, AdapterHgc}) {
    UseAdapter(adapter);
    WriteFile("CHECK.TER", Repeat(0xFA, 3 * 48) + Bytes{0x00});
    Load("CHECK.TER");
    // Image rows 0 and 2 are screen rows 25 and 27: 3, 1, 3, 1; row 1 plain 1.
    for (int b = 0; b < 180; ++b) {
      ASSERT_EQ(pitchWindow.image[0][0 * 180 + b], 0xDD) << b;
      ASSERT_EQ(pitchWindow.image[0][1 * 180 + b], 0x55) << b;
      ASSERT_EQ(pitchWindow.image[0][2 * 180 + b], 0xDD) << b;
    }
    EXPECT_EQ(pitchWindow.image[0][3 * 180], 0xFF);  // untouched
  }
  // The check goes by the pixel's place in its byte, not in its run.
  UseAdapter(AdapterCga);
  WriteFile("MID.TER", Bytes{0x11, 0x3A} + Repeat(0xF0, 47) + Bytes{0xB0, 0x11, 0x3A, 0x00});
  Load("MID.TER");
  EXPECT_EQ(pitchWindow.image[0][0], 0x9D);    // blue 2, then 1, 3, 1
  EXPECT_EQ(pitchWindow.image[0][180], 0x95);  // the next row: blue 2, then 1, 1, 1
}

TEST_F(PitchTest, ThePitchChosenAgainIsNotReadAgain) {
  WriteFile("A.TER", {0xF2, 0x00});
  WriteFile("B.TER", {0xF5, 0x00});
  Load("A.TER");
  EXPECT_EQ(pitchList.loaded, "A.TER");
  EXPECT_EQ(Pixel(0, 0), 2);
  WriteFile("A.TER", {0xF4, 0x00});
  Load("A.TER");
  EXPECT_EQ(Pixel(0, 0), 2) << "the file was read again";
  Load("B.TER");
  EXPECT_EQ(Pixel(0, 0), 5);
  Load("A.TER");
  EXPECT_EQ(Pixel(0, 0), 4);
  pitchList.loaded.clear();  // as at program start
  WriteFile("A.TER", {0xF3, 0x00});
  Load("A.TER");
  EXPECT_EQ(Pixel(0, 0), 3);
}

TEST_F(PitchTest, AFileCutShortEndsThePictureWhereItStops) {
  WriteFile("CUT.TER", {0xF2, 0x13});
  Load("CUT.TER");
  std::vector<std::pair<int, int>> expected;
  for (int i = 0; i < 15; ++i) expected.push_back({i, 2});
  expected.push_back({15, 3});
  EXPECT_EQ(Changed(), expected);
  EXPECT_TRUE(GuardsIntact());
  // Closed every time: DOS has only 15 handles to give.
  for (int i = 0; i < 20; ++i) {
    pitchList.loaded.clear();
    ASSERT_EQ(RunUntilExit([] { Load("CUT.TER"); }).code, 0) << "load " << i;
  }
}

TEST_F(PitchTest, PixelsBeyondTheLastRowAreDropped) {
  // 9000 runs of 15 white pixels: 135000, more than the image's 126720.
  for (const Bytes& file : {Repeat(0xFF, 9000), Repeat(0xFF, 9000) + Bytes{0x00}}) {
    for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
      UseAdapter(adapter);
      WriteFile("BIG.TER", file);
      Load("BIG.TER");
      EXPECT_TRUE(GuardsIntact()) << "adapter " << adapter;
      int notWhite = 0;
      for (int row = 0; row < kRows; ++row)
        for (int x = 0; x < kWidth; ++x)
          if (Pixel(x, row) != Shown(15)) ++notWhite;
      EXPECT_EQ(notWhite, 0) << "adapter " << adapter;
    }
  }
}

TEST_F(PitchTest, AnEmptyFileLeavesTheImageAsItWas) {
  for (const int16_t adapter : {AdapterCga, AdapterEga, AdapterVga}) {
    UseAdapter(adapter);
    const std::vector<uint8_t> before = ImageBytes();
    WriteFile("EMPTY.TER", {});
    Load("EMPTY.TER");
    EXPECT_EQ(ImageBytes(), before) << "adapter " << adapter;
    EXPECT_EQ(pitchList.loaded, "EMPTY.TER");
  }
}

TEST_F(PitchTest, AChosenFileThatCannotBeOpenedEndsTheRun) {
  Outcome o = RunUntilExit([] { Load("GONE.TER"); });
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.err, "Runtime error 2 at 1C44:00B5.\n");
  fs::create_directory("DIR.TER");
  pitchList.loaded.clear();
  o = RunUntilExit([] { Load("DIR.TER"); });
  EXPECT_EQ(o.code, 5);
  EXPECT_EQ(o.err, "Runtime error 5 at 1C44:00B5.\n");
}

TEST_F(PitchTest, ThePitchListStepsThroughEveryMatchAndStartsAgain) {
  WriteFile("b.ter", {0xF2, 0x00});
  WriteFile("a.ter", {0xF6, 0x00});
  WriteFile(".H.TER", {0x00});  // hidden
  WriteFile("D.TXT", {0x00});
  fs::create_directory("C.TER");
  EXPECT_EQ(FirstPitchFile(), "A.TER");
  std::vector<std::string> next;
  for (int i = 0; i < 6; ++i) next.push_back(NextPitchFile());
  EXPECT_EQ(next, (std::vector<std::string>{"B.TER", "C.TER", "H.TER", "A.TER", "B.TER", "C.TER"}));
  EXPECT_EQ(FirstPitchFile(), "A.TER");  // a new search starts from the first again
  Load(FirstPitchFile());                // the found name opens the file
  EXPECT_EQ(Pixel(0, 0), 38);
}

TEST_F(PitchTest, WithoutAnyPitchFileTheGameCannotGoOn) {
  WriteFile("PITCH.TXT", {0x00});
  for (const auto& list : {+[] { FirstPitchFile(); }, +[] { NextPitchFile(); }}) {
    const Outcome o = RunUntilExit(list);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, "Runtime error 2 at 1C44:0038.\n");
  }
}

}  // namespace
