// Reading the font file: a whole block loads, anything less ends the run
// with the run-time error report, and the glyphs are where text finds them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "support/program_exit.h"
#include "support/scratch_directory.h"
#include "game/resources/font.h"
#include "game/resources/graphics_startup.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// Steps of 13 run through all 256 byte values before repeating, so a block loaded a few bytes out
// of place does not compare equal.
std::vector<uint8_t> Pattern(std::size_t bytes) {
  std::vector<uint8_t> data(bytes);
  for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  return data;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file is
// complete before anything loads it.
void WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::AttachHost(nullptr);
    pc::ResetMachine();
    spriteTables.font.fill(0);
  }
  ScratchDirectory dir_{"fudbal-font"};
};

// One state of the file on disk, with the exit code and error text it must lead to. The folder
// case has no bytes and sets directory.
struct FontFileCase {
  const char* what;
  std::optional<std::size_t> bytes;  // none: no file; 0 with directory: a folder of that name
  bool directory;
  int code;
  const char* err;
};

TEST_F(FontTest, OnlyACompleteBlockLoads) {
  const std::vector<FontFileCase> cases = {
      {"exactly 1248 bytes", 1248, false, 0, ""},
      {"longer: the rest is ignored", 1300, false, 0, ""},
      {"one byte short", 1247, false, 100, "Runtime error 100 at 1B07:005A.\n"},
      {"empty", 0, false, 100, "Runtime error 100 at 1B07:005A.\n"},
      {"missing", std::nullopt, false, 2, "Runtime error 2 at 1B07:002C.\n"},
      {"a directory", std::nullopt, true, 5, "Runtime error 5 at 1B07:002C.\n"},
  };
  for (const FontFileCase& fc : cases) {
    std::error_code ec;
    fs::remove_all("ZAMBRO.SFT", ec);
    // Cleared for each case, so that a block left by an earlier load cannot pass for this one.
    spriteTables.font.fill(0);
    const std::vector<uint8_t> data = Pattern(fc.bytes.value_or(0));
    if (fc.bytes) WriteFile("ZAMBRO.SFT", data);
    if (fc.directory) fs::create_directory("ZAMBRO.SFT");
    const Outcome o = RunUntilExit([] { LoadFont(); });
    EXPECT_EQ(o.code, fc.code) << fc.what;
    EXPECT_EQ(o.err, fc.err) << fc.what;
    // The comparison runs over the length of the font, so data must be at least that long. That
    // holds only for the cases that load; of the 1300 bytes the last 52 are not looked at.
    if (fc.code == 0) {
      EXPECT_TRUE(std::equal(spriteTables.font.begin(), spriteTables.font.end(), data.begin())) << fc.what;
    }
  }
}

TEST_F(FontTest, TheFileIsClosedAfterLoading) {
  WriteFile("ZAMBRO.SFT", Pattern(1248));
  // DOS gives a program 15 handles: a font left open each time would run out.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(RunUntilExit([] { LoadFont(); }).code, 0) << "load " << i;
}

TEST_F(FontTest, AShortFileEndsTheStartUpWithDiskReadError) {
  WriteFile("ZAMBRO.SFT", Pattern(1247));
  pc::SetVirtualTimeLimit(pc::MsToClock(5000));
  // The key is queued before the start-up runs, because the run ends inside GraphicsStartup and
  // leaves no later chance to press it.
  pc::InputEvent v;
  v.kind = pc::InputEvent::Kind::ScanCode;
  v.due = pc::MsToClock(10);
  v.code = 0x2F;  // "v"
  pc::PostInput(v);
  const Outcome o = RunUntilExit([] { GraphicsStartup(); });
  EXPECT_EQ(o.code, 100);
  EXPECT_EQ(o.err, "Runtime error 100 at 1B07:005A.\n");
}

// A glyph is 10 bytes, one a row, found at 14 + 10 x code: 14 + 10 x 65 = 664 for "A".
TEST_F(FontTest, TextDrawsTheGlyphOfAFromBytes664To673) {
  std::vector<uint8_t> data(1248, 0);
  const std::array<uint8_t, 10> glyph = {0x18, 0x24, 0x42, 0x81, 0xFF, 0x81, 0x81, 0x00, 0x3C, 0x01};
  std::copy(glyph.begin(), glyph.end(), data.begin() + 664);
  WriteFile("ZAMBRO.SFT", data);
  ASSERT_EQ(RunUntilExit([] { LoadFont(); }).code, 0);
  videoCard.adapter = AdapterVga;
  videoCard.profile = ProfileOf(AdapterVga);
  SetVideoMode();
  DrawText(40, 20, 8, 15, "A@B");  // the neighbouring codes are blank
  for (int r = 0; r < 10; ++r)
    for (int q = 0; q < 24; ++q) {
      // The top bit is the leftmost pixel: 0x18 in the first row inks columns 3 and 4. Columns 8
      // to 23 belong to "@" and "B" and must stay 0.
      const bool ink = q < 8 && (glyph[static_cast<std::size_t>(r)] & (0x80 >> q));
      EXPECT_EQ(pc::Video().vga[static_cast<std::size_t>((19 + r) * 320 + 39 + q)], ink ? 15 : 0) << r << "," << q;
    }
}

}  // namespace
