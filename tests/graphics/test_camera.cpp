// The braking camera and the window on the pitch image.
#include <gtest/gtest.h>

#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "screen_pixel.h"

using namespace game;

namespace {

// Puts the camera at rest in the adapter's centre position. The profile comes first because both
// positions are taken from its cameraOffset: 196 on VGA, 49 on CGA, 24 on EGA.
void AtRest(int16_t adapter) {
  pc::ResetMachine();
  videoCard.adapter = adapter;
  videoCard.profile = ProfileOf(adapter);
  pitchWindow.cameraPos = videoCard.profile.cameraOffset;
  pitchWindow.cameraSpeed = 0;
  pitchWindow.scrollPos = videoCard.profile.cameraOffset;
}

// Holds one target for a number of frames and returns the scroll after each. UpdateCamera must
// leave cameraPos and scrollPos equal every time.
std::vector<int> Follow(double targetX, int frames) {
  std::vector<int> scroll;
  for (int i = 0; i < frames; ++i) {
    UpdateCamera(targetX);
    EXPECT_EQ(pitchWindow.cameraPos, pitchWindow.scrollPos);
    scroll.push_back(pitchWindow.scrollPos);
  }
  return scroll;
}

// Speed grows by one a frame while there is still room to brake, then falls so that the camera
// lands on the target. On VGA a unit of speed moves the scroll by 4: speeds 1 to 7, then 6, 5, 4,
// 3, 2, 2, 1 make 51 units, which is 204 from 196 to 400. The second 2 takes up what an even rise
// and fall, 49 units, leaves over.
TEST(Camera, GlidesToTheFarEndAndStops) {
  struct Case {
    int16_t adapter;
    double targetX;
    std::vector<int> scroll;
  };
  const Case cases[] = {
      // targetX x scrollPerUnit + cameraOffset gives the end exactly.
      {AdapterVga, 25.5, {200, 208, 220, 236, 256, 280, 308, 332, 352, 368, 380, 388, 396, 400}},
      {AdapterCga, 25.5, {50, 52, 55, 59, 64, 70, 77, 83, 88, 92, 95, 97, 99, 100}},
      {AdapterHgc, 25.5, {50, 52, 55, 59, 64, 70, 77, 83, 88, 92, 95, 97, 99, 100}},
      {AdapterEga, 26, {25, 27, 30, 34, 39, 43, 46, 48, 49, 50}},
  };
  for (const Case& c : cases) {
    AtRest(c.adapter);
    EXPECT_EQ(Follow(c.targetX, static_cast<int>(c.scroll.size())), c.scroll) << c.adapter;
    const int end = c.scroll.back();
    for (int i = 0; i < 3; ++i) {
      UpdateCamera(c.targetX);
      EXPECT_EQ(pitchWindow.scrollPos, end) << c.adapter;
      EXPECT_EQ(pitchWindow.cameraSpeed, 0) << c.adapter;
    }
  }
}

// Landing on the target leaves the speed at 1; it drops to 0 in the next frame, when no distance
// is left. 0.5 x 8 + 196 = 200.
TEST(Camera, OneStepAwayTakesOneFrame) {
  AtRest(AdapterVga);
  UpdateCamera(0.5);  // target 200
  EXPECT_EQ(pitchWindow.scrollPos, 200);
  EXPECT_EQ(pitchWindow.cameraSpeed, 1);
  UpdateCamera(0.5);
  EXPECT_EQ(pitchWindow.scrollPos, 200);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
}

TEST(Camera, TargetIsTruncatedTowardsZeroAndHeldInRange) {
  AtRest(AdapterCga);
  UpdateCamera(-0.3);  // -0.6 truncates to 0: already there
  EXPECT_EQ(pitchWindow.scrollPos, 49);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
  UpdateCamera(-0.5);  // -1: one unit left
  EXPECT_EQ(pitchWindow.scrollPos, 48);
  EXPECT_EQ(pitchWindow.cameraSpeed, -1);

  // Far beyond either end the camera stops at 1 or scrollMax.
  AtRest(AdapterEga);
  auto scroll = Follow(-1e9, 40);
  EXPECT_EQ(scroll.back(), 1);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
  scroll = Follow(1e9, 60);
  EXPECT_EQ(scroll.back(), 50);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
}

TEST(Camera, HeldAtTheEndWhenItWouldOvershoot) {
  AtRest(AdapterCga);
  pitchWindow.cameraPos = 99;
  pitchWindow.cameraSpeed = 5;
  UpdateCamera(1000);  // brakes to 4, which would carry it to 103
  EXPECT_EQ(pitchWindow.scrollPos, 100);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
  // The mirror case: -5 brakes to -4, which would give -2, so the camera is held at 1 and its
  // speed cleared.
  pitchWindow.cameraPos = 2;
  pitchWindow.cameraSpeed = -5;
  UpdateCamera(-1000);
  EXPECT_EQ(pitchWindow.scrollPos, 1);
  EXPECT_EQ(pitchWindow.cameraSpeed, 0);
}

TEST(Camera, TurningBrakesOneStepAFrame) {
  AtRest(AdapterVga);
  Follow(25.5, 6);
  ASSERT_EQ(pitchWindow.scrollPos, 280);
  ASSERT_EQ(pitchWindow.cameraSpeed, 6);
  std::vector<int> speeds;
  // Run on the spot, filling speeds as well. Each step is 4 x the new speed: 280 + 20 = 300 and so
  // on up to 340, where speed 0 costs one frame standing still.
  const auto scroll = [&] {
    std::vector<int> s;
    for (int i = 0; i < 8; ++i) {
      UpdateCamera(-1000);
      s.push_back(pitchWindow.scrollPos);
      speeds.push_back(pitchWindow.cameraSpeed);
    }
    return s;
  }();
  EXPECT_EQ(speeds, (std::vector<int>{5, 4, 3, 2, 1, 0, -1, -2}));
  EXPECT_EQ(scroll, (std::vector<int>{300, 316, 328, 336, 340, 340, 336, 328}));
}

TEST(PitchWindow, CentredCameraShowsTheMiddleOfThePitch) {
  struct Case {
    int16_t adapter;
    int firstPixel;
  };
  // The first pixel is (cameraOffset - 1) x the pixels in a scroll unit: 195 x 1 on VGA, 23 x 8 =
  // 184 on EGA, 48 x 4 = 192 on the packed adapters.
  for (const Case& c : {Case{AdapterVga, 195}, Case{AdapterEga, 184}, Case{AdapterCga, 192}, Case{AdapterHgc, 192}}) {
    AtRest(c.adapter);
    SetVideoMode();
    const int16_t layout = videoCard.profile.bufferLayout;
    // 176 rows of 180 bytes when packed, or four planes of 90-byte rows. The byte layout needs two
    // blocks of 88 rows of 720.
    std::vector<uint8_t> block0(layout == LayoutPacked ? 31680 : 63360), block1(63360);
    // Every byte of the image different from its neighbours, rows apart too.
    for (std::size_t i = 0; i < block0.size(); ++i) block0[i] = static_cast<uint8_t>(i * 37 + i / 720);
    for (std::size_t i = 0; i < block1.size(); ++i) block1[i] = static_cast<uint8_t>(i * 53 + 7);
    pitchWindow.image[0] = block0.data();
    pitchWindow.image[1] = layout == LayoutByte ? block1.data() : nullptr;
    const auto imagePixel = [&](int row, int px) {
      switch (layout) {
        case LayoutPacked: return (block0[row * 180 + px / 4] >> (6 - 2 * (px % 4))) & 3;
        case LayoutPlanar: {
          int v = 0;
          for (int p = 0; p < 4; ++p) v |= ((block0[p * 15840 + row * 90 + px / 8] >> (7 - px % 8)) & 1) << p;
          return v;
        }
        default: return static_cast<int>((row < 88 ? block0 : block1)[(row % 88) * 720 + px]);
      }
    };
    UpdateCamera(0);
    ASSERT_EQ(pitchWindow.scrollPos, videoCard.profile.cameraOffset);
    spriteQueue.count = 3;
    ShowPitchWindow();
    EXPECT_EQ(spriteQueue.count, 0);
    for (int j = 0; j < 176; ++j)
      for (int x = 1; x <= 320; ++x)
        ASSERT_EQ(ScreenPixel(c.adapter, x, 25 + j), imagePixel(j, c.firstPixel + x - 1))
            << c.adapter << " " << j << " " << x;
    // The scoreboard rows are not the window's.
    for (int y = 1; y <= 24; ++y)
      for (int x = 1; x <= 320; ++x) ASSERT_EQ(ScreenPixel(c.adapter, x, y), 0) << y << " " << x;
    // The blocks die with this pass of the loop, so the global pointers must not outlive them.
    pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
  }
}

}  // namespace
