// Where the monitor's 4:3 picture goes in a window or a page: centred with
// bars, whole multiples when asked, and the window's size for --scale.
#include <gtest/gtest.h>

#include "machine/scanout/picture_fit.h"

namespace {

using scanout::Box;

TEST(PictureFit, FourByThreeCentredWithBars) {
  struct Case {
    int width, height;
    bool wholeNumbers;
    Box expected;
  };
  const Case cases[] = {
      {960, 720, false, {0, 0, 960, 720}},        // the default window, filled
      {1000, 720, false, {20, 0, 960, 720}},      // bars left and right
      {960, 800, false, {0, 40, 960, 720}},       // bars above and below
      {1920, 1080, false, {240, 0, 1440, 1080}},  // a full HD screen
      {1001, 700, false, {34, 0, 933, 700}},      // 933.3 wide rounds to 933
      {1000, 701, false, {32, 0, 935, 701}},      // 934.7 rounds to 935
      {1920, 1080, true, {320, 60, 1280, 960}},   // whole multiples only: 4 x (320 x 240)
      {1000, 700, true, {180, 110, 640, 480}},
      {960, 720, true, {0, 0, 960, 720}},
      {300, 200, true, {16, 0, 267, 200}},  // smaller than one whole picture: fitted
      {0, 720, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.wholeNumbers ? " whole" : ""));
    const Box box = scanout::FitPicture(c.width, c.height, c.wholeNumbers);
    EXPECT_EQ(box.x, c.expected.x);
    EXPECT_EQ(box.y, c.expected.y);
    EXPECT_EQ(box.width, c.expected.width);
    EXPECT_EQ(box.height, c.expected.height);
  }
}

TEST(PictureFit, WindowSizeForScale) {
  EXPECT_EQ(scanout::WindowForScale(3, 0, 0), (Box{0, 0, 960, 720}));
  EXPECT_EQ(scanout::WindowForScale(2, 1920, 1080), (Box{0, 0, 640, 480}));
  // Too big for the desktop: the largest whole scale that fits.
  EXPECT_EQ(scanout::WindowForScale(6, 1366, 740), (Box{0, 0, 960, 720}));
  // Never below scale 1, even on a tiny desktop.
  EXPECT_EQ(scanout::WindowForScale(0, 0, 0), (Box{0, 0, 320, 240}));
  EXPECT_EQ(scanout::WindowForScale(4, 200, 100), (Box{0, 0, 320, 240}));
}

}  // namespace
