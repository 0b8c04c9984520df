// pitch_png, the converter between a PNG in the 16 EGA colours and a pitch
// file: both ways, exactly, and a clear refusal of pictures it cannot take.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../tools/png_io.h"

namespace {

namespace fs = std::filesystem;

// A complete pitch file's runs add up to kPixels, 720 * 176 = 126720. The expected messages below
// spell out these sizes as text, so a change here has to be made there too.
constexpr int kWidth = 720, kHeight = 176, kPixels = kWidth * kHeight;
// Indexed by the colour number in a pitch file, each entry 0x00RRGGBB. With 16 entries, whatever
// the low four bits of a run byte hold is a valid index.
constexpr uint32_t kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed on return, so the bytes are on disk before the next command reads the file.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The colours a pitch file gives, up to the first 0 byte.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> pixels;
  for (uint8_t b : bytes) {
    if (b == 0) break;
    // The high four bits are the run's length and the low four its colour: 0xF2 is 15 pixels of
    // colour 2. A run therefore holds at most 15 pixels, and a longer stretch of one colour takes
    // several bytes.
    pixels.insert(pixels.end(), b / 16, static_cast<uint8_t>(b % 16));
  }
  return pixels;
}

// The status stays -1 unless the command exited normally, so it can't be mistaken for one of the
// tool's exit codes.
struct ToolRun {
  int status = -1;
  std::string errors;
};

class PitchPng : public ::testing::Test {
 protected:
  // Painting happens once for the whole suite. The tests share the folder and pitch_, so they
  // change only copies of pitch_ and write to file names of their own.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "fudbal-pitch-png-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why the pattern is a writable string.
    dir_ = mkdtemp(pattern.data());
    std::system((std::string(FUDBAL_BUILD_DIR "/make_pitches ") + "'" + (dir_ / "made").string() + "'").c_str());
    pitch_ = ReadBytes(dir_ / "made" / "TRAVA.TER");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so leftovers do not
    // disturb the test results.
    fs::remove_all(dir_, ec);
  }

  // The arguments are pasted into a shell command as they are, so paths must come through Q. Each
  // run overwrites errors.txt, and its text is copied into the result before the next run.
  static ToolRun PitchPngRun(const std::string& arguments) {
    const fs::path errors = dir_ / "errors.txt";
    const std::string command =
        std::string(FUDBAL_BUILD_DIR "/pitch_png ") + arguments + " 2>'" + errors.string() + "'";
    ToolRun run;
    const int raw = std::system(command.c_str());
    // system() gives a wait status, not the exit code, so the code has to be extracted before it
    // is compared with 0, 1 or 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errors);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
  }
  static std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

  // An RGB picture of a pitch file's colours.
  static std::vector<uint32_t> Rgb(const std::vector<uint8_t>& colours) {
    std::vector<uint32_t> rgb;
    for (uint8_t k : colours) rgb.push_back(kEga[k]);
    return rgb;
  }
  // ASSERT_TRUE leaves only this helper, not the test that called it, and needs a function
  // returning void.
  static void WriteRgb(const fs::path& path, int width, int height, const std::vector<uint32_t>& rgb) {
    std::string error;
    ASSERT_TRUE(pitchart::WriteRgbPng(path.string(), width, height, rgb, error)) << error;
  }
  // The colours of a PNG, as file colours (-1 for any other colour).
  static std::vector<int> PngColours(const fs::path& path) {
    pitchart::RgbaPicture picture;
    std::string error;
    // These checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(pitchart::ReadPng(path.string(), picture, error)) << error;
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    std::vector<int> colours;
    for (uint32_t rgba : picture.pixels) {
      int k = -1;
      for (int c = 0; c < 16; ++c) {
        // Pixels are read as 0xRRGGBBAA, so the table's colour moves up 8 bits to line up: colour
        // 2, 0x00AA00, matches 0x00AA00FF. Any alpha but 0xFF leaves -1.
        if (kEga[c] << 8 == (rgba & 0xFFFFFF00u) && (rgba & 0xFF) == 0xFF) k = c;
      }
      colours.push_back(k);
    }
    return colours;
  }
  // Widened to int to compare with PngColours, whose -1 has no place in a uint8_t.
  static std::vector<int> AsInts(const std::vector<uint8_t>& v) { return std::vector<int>(v.begin(), v.end()); }

  static inline fs::path dir_;
  static inline std::vector<uint8_t> pitch_;
};

TEST_F(PitchPng, RoundTripGivesTheSameFile) {
  ASSERT_EQ(Decode(pitch_).size(), static_cast<std::size_t>(kPixels));
  const ToolRun toPng = PitchPngRun("to-png " + Q(dir_ / "made" / "TRAVA.TER") + " " + Q(dir_ / "trava.png"));
  ASSERT_EQ(toPng.status, 0) << toPng.errors;
  // An undamaged file must convert silently; warnings are for damaged ones.
  EXPECT_EQ(toPng.errors, "");
  EXPECT_EQ(PngColours(dir_ / "trava.png"), AsInts(Decode(pitch_)));
  const ToolRun toTer = PitchPngRun("to-ter " + Q(dir_ / "trava.png") + " " + Q(dir_ / "BACK.TER"));
  ASSERT_EQ(toTer.status, 0) << toTer.errors;
  // Equal bytes ask more than equal pixels: 15 pixels of colour 2 could be 0xF2 or 0x82 0x72, so
  // the converter must split runs just as the painted file does.
  EXPECT_EQ(ReadBytes(dir_ / "BACK.TER"), pitch_);
}

TEST_F(PitchPng, TakesRgbAndOpaqueRgbaPictures) {
  WriteRgb(dir_ / "rgb.png", kWidth, kHeight, Rgb(Decode(pitch_)));
  const ToolRun run = PitchPngRun("to-ter " + Q(dir_ / "rgb.png") + " " + Q(dir_ / "RGB.TER"));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadBytes(dir_ / "RGB.TER"), pitch_);

  std::vector<uint8_t> rgba;
  for (uint8_t k : Decode(pitch_)) {
    // The casts keep the low byte of each shift: 0xAA5500 becomes AA, 55, 00, followed by an
    // opaque alpha.
    rgba.insert(rgba.end(), {static_cast<uint8_t>(kEga[k] >> 16), static_cast<uint8_t>(kEga[k] >> 8),
                             static_cast<uint8_t>(kEga[k]), 0xFF});
  }
  // libpng's simplified interface needs the structure zeroed and its version set before the call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means rows packed without padding, as rgba holds them.
  ASSERT_TRUE(png_image_write_to_file(&image, (dir_ / "rgba.png").c_str(), 0, rgba.data(), 0, nullptr));
  const ToolRun withAlpha = PitchPngRun("to-ter " + Q(dir_ / "rgba.png") + " " + Q(dir_ / "RGBA.TER"));
  ASSERT_EQ(withAlpha.status, 0) << withAlpha.errors;
  EXPECT_EQ(ReadBytes(dir_ / "RGBA.TER"), pitch_);
}

TEST_F(PitchPng, RefusesAPictureOfAnotherSize) {
  // One column too few, one row too many, and both sides different. Every pixel is an EGA colour,
  // so only the size can be the reason for refusal.
  for (const auto& [w, h] : {std::pair{719, 176}, std::pair{720, 177}, std::pair{320, 200}}) {
    WriteRgb(dir_ / "size.png", w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, kEga[2]));
    const fs::path out = dir_ / "SIZE.TER";
    fs::remove(out);
    const ToolRun run = PitchPngRun("to-ter " + Q(dir_ / "size.png") + " " + Q(out));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("720 x 176"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(PitchPng, RefusesTheFirstPixelThatIsNoEgaColour) {
  std::vector<uint32_t> rgb = Rgb(Decode(pitch_));
  // Pixels are at row * width + column, so this is x = 13, y = 7, index 5053. It comes before the
  // second odd pixel in row order and must be the one reported.
  rgb[7 * kWidth + 13] = 0x123456;
  rgb[100 * kWidth + 500] = 0x00AB00;
  WriteRgb(dir_ / "odd.png", kWidth, kHeight, rgb);
  const fs::path out = dir_ / "ODD.TER";
  WriteBytes(out, {0x12, 0x00});  // a file that a refusal must leave alone
  const ToolRun run = PitchPngRun("to-ter " + Q(dir_ / "odd.png") + " " + Q(out));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("x = 13, y = 7"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("#123456"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("not one of the 16 EGA colours"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadBytes(out), (std::vector<uint8_t>{0x12, 0x00}));

  // A colour one level off an EGA colour is no EGA colour either.
  rgb[7 * kWidth + 13] = kEga[2];
  // With the earlier pixel now a valid colour, the one at x = 500, y = 100 is the first fault; its
  // green is 0xAB where colour 2 has 0xAA.
  WriteRgb(dir_ / "odd.png", kWidth, kHeight, rgb);
  const ToolRun nearMiss = PitchPngRun("to-ter " + Q(dir_ / "odd.png") + " " + Q(out));
  EXPECT_EQ(nearMiss.status, 1);
  EXPECT_NE(nearMiss.errors.find("x = 500, y = 100"), std::string::npos) << nearMiss.errors;
  EXPECT_NE(nearMiss.errors.find("#00AB00"), std::string::npos) << nearMiss.errors;
}

TEST_F(PitchPng, RefusesFilesThatAreNoPictureAndBadCommands) {
  WriteBytes(dir_ / "text.png", {'h', 'e', 'l', 'l', 'o'});
  const ToolRun notPng = PitchPngRun("to-ter " + Q(dir_ / "text.png") + " " + Q(dir_ / "T.TER"));
  EXPECT_EQ(notPng.status, 1);
  EXPECT_NE(notPng.errors.find("not a PNG"), std::string::npos) << notPng.errors;
  const ToolRun missing = PitchPngRun("to-png " + Q(dir_ / "NONE.TER") + " " + Q(dir_ / "none.png"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.errors.find("cannot open"), std::string::npos) << missing.errors;
  const ToolRun usage = PitchPngRun("sideways a b");
  // A command that isn't understood exits with 2, apart from the 1 of a file that could not be
  // converted.
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.errors.find("usage"), std::string::npos) << usage.errors;
}

// A damaged pitch file converts as far as it goes, with a warning.
TEST_F(PitchPng, DamagedPitchFilesConvertWithAWarning) {
  const std::vector<uint8_t> pixels = Decode(pitch_);
  std::vector<int> expected = AsInts(pixels);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<int> shown;
    const char* warning;
  };
  std::vector<uint8_t> noEnd(pitch_.begin(), pitch_.end() - 1);
  std::vector<uint8_t> tooMany(pitch_.begin(), pitch_.end() - 1);
  // The end byte was dropped above, so these two runs add 30 pixels of colour 4 past the full
  // picture; the surplus must not show.
  tooMany.insert(tooMany.end(), {0xF4, 0xF4, 0x00});
  std::vector<uint8_t> short1 = {0xF2, 0x00};
  // Pixels the file does not supply come out as colour 0; only the 15 from the run 0xF2 have
  // colour 2.
  std::vector<int> shortShown(kPixels, 0);
  for (int i = 0; i < 15; ++i) shortShown[static_cast<std::size_t>(i)] = 2;
  const Case cases[] = {
      {"no end byte", noEnd, expected, "no end byte"},
      {"too many pixels", tooMany, expected, "more than the 126720"},
      {"too few pixels", short1, shortShown, "only 15 of the 126720"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / "DAMAGED.TER", c.bytes);
    const ToolRun run = PitchPngRun("to-png " + Q(dir_ / "DAMAGED.TER") + " " + Q(dir_ / "damaged.png"));
    // Damage is only a warning, so the exit status stays 0 and the picture is still written.
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.warning), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_EQ(PngColours(dir_ / "damaged.png"), c.shown) << c.what;
  }
}

}  // namespace
