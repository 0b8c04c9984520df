// The setup screen's choices reach the match: a name edited, a kit colour
// changed and team 2 given to the letter keys, then a whole match played.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

// Team 2 from the computer to the letter keys (F2: 4 wraps to 1), team 1's
// players' first shirt colour one up (black to blue on VGA), "Novi" typed
// before team 1's name, then Enter starts the match.
constexpr const char* kScript =
    "500 tap Enter\n"
    "1500 tap V\n"
    "2500 tap F2\n"
    "3000 tap +\n"
    "3500 tap E\n"
    "4000 type Novi\n"
    "5000 tap Esc\n"
    "6000 tap Enter\n";

// The RGB of logical pixel (x, y), 1-based, of a 320 x 200 snapshot.
uint32_t PixelOf(const fs::path& png, int x, int y) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return 0xFFFFFFFF;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != 320) return 0xFFFFFFFF;
  const std::size_t i = (static_cast<std::size_t>(y - 1) * image.width + static_cast<std::size_t>(x - 1)) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

TEST(SetupThenPlay, NameColourAndControlReachTheMatch) {
  const fs::path snaps = fs::temp_directory_path() / ("fudbal-setup-play-" + std::to_string(::getpid()));
  fs::create_directories(snaps);
  const GameRun run = RunGame(kScript, "--exit-at-setup 2 --snap " + snaps.string() + " --snap-at 5500");
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  const std::vector<const Json*> screens = run.Events("screen");
  ASSERT_GE(screens.size(), 4u);
  const Json& matchScreen = *screens[3];
  EXPECT_EQ(matchScreen["name"].text, "match");
  EXPECT_EQ(matchScreen["names"][0].text, "NoviPARTIZAN");
  EXPECT_EQ(matchScreen["names"][1].text, "C. ZVEZDA");
  EXPECT_EQ(matchScreen["controls"][1].Int(), 1);

  // Both halves were played to their 90 frames of running play.
  int lastClock[3] = {0, 0, 0};
  for (const Json* f : run.Events("frame")) lastClock[(*f)["half"].Int()] = (*f)["clock"].Int();
  EXPECT_EQ(lastClock[1], 90);
  EXPECT_EQ(lastClock[2], 90);

  // On the setup screen, team 1's player (figure 2) shows the new colour in
  // the "-" of his shirt (picture 1, row 4, column 5): VGA colour 1.
  std::vector<fs::path> shots;
  for (const auto& e : fs::directory_iterator(snaps)) shots.push_back(e.path());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(PixelOf(shots[0], 5 + 20, 2 * 20 + 4), 0x0000AAu);
  fs::remove_all(snaps);
}

}  // namespace
