// The replay ring: capture in DrawFrame, the order frames are shown in, the
// caption, the pace and the camera afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/replay.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/machine.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

constexpr int kCaptionX = 250, kCaptionY = 30;

// Records what each drawn frame put on the screen.
class WatchingHost : public pc::Host {
 public:
  pc::Clock Now() override { return now; }
  void Sleep(pc::Clock until) override { now = until; }
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override { trace.emplace_back(line); }
  void FrameDrawn() override {
    scrolls.push_back(pitchWindow.scrollPos);
    captions.push_back(pc::Video().vga[(kCaptionY - 1) * 320 + kCaptionX - 1]);
    ticks.push_back(match.TickCount);
    if (watch) watched.push_back(pc::Video().vga[(watchY - 1) * 320 + watchX - 1]);
  }

  pc::Clock now = 0;
  std::vector<std::string> trace;
  std::vector<int> scrolls, captions, ticks, watched;
  bool watch = false;
  int watchX = 0, watchY = 0;
};

void CountTick() { ++match.TickCount; }

class ReplayFixture : public testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(&host);
    pc::SetVector(pc::kVectorUserTick, CountTick);
    videoCard.adapter = AdapterVga;
    videoCard.profile = ProfileOf(AdapterVga);
    SetVideoMode();
    for (auto& b : blocks) b.assign(63360, 0);
    pitchWindow.image[0] = blocks[0].data();
    pitchWindow.image[1] = blocks[1].data();
    // Every picture a solid 13 x 16 block in colour 40 + variant.
    for (int s = 1; s <= 38; ++s) {
      sprites[s].assign(1248, 0);
      for (int v = 0; v < 6; ++v)
        for (int i = 0; i < 208; ++i) sprites[s][v * 208 + i] = static_cast<uint8_t>(40 + v);
      spriteTables.bitmaps[s] = sprites[s].data();
    }
    savedFont = spriteTables.font;
    spriteTables.font.fill(0);
    spriteTables.font[14 + 10 * 'R'] = 0x80;  // one dot at the caption's top left
    match.TickCount = 0;
    match.replayCaptureOn = false;
    spriteQueue.count = 0;
    ResetReplay();
  }
  void TearDown() override {
    pc::AttachHost(nullptr);
    pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
    for (auto& b : spriteTables.bitmaps) b = nullptr;
    spriteTables.font = savedFont;
    match.replayCaptureOn = false;
    match.TickCount = 0;
    spriteQueue.count = 0;
    ResetReplay();
  }

  // Frame k is shown at scroll 10 + k with k mod 3 entries queued.
  void Capture(int frames) {
    for (int k = 0; k < frames; ++k) {
      pitchWindow.scrollPos = static_cast<int16_t>(10 + k);
      spriteQueue.count = static_cast<int16_t>(k % 3);
      CaptureReplayFrame();
    }
  }
  static std::vector<int> Scrolls(int from, int to) {
    std::vector<int> v;
    for (int s = from; s <= to; ++s) v.push_back(s);
    return v;
  }
  void ExpectCentredAtRest() {
    EXPECT_EQ(pitchWindow.scrollPos, 196);
    EXPECT_EQ(pitchWindow.cameraPos, 196);
    EXPECT_EQ(pitchWindow.cameraSpeed, 0);
  }
  void ExpectTraced(int frames) {
    ASSERT_EQ(host.trace.size(), 1u);
    EXPECT_NE(host.trace[0].find("\"ev\":\"replay\""), std::string::npos) << host.trace[0];
    EXPECT_NE(host.trace[0].find("\"frames\":" + std::to_string(frames)), std::string::npos) << host.trace[0];
  }

  WatchingHost host;
  std::vector<uint8_t> blocks[2];
  std::vector<uint8_t> sprites[39];
  std::array<uint8_t, kFontFileBytes> savedFont{};
};

TEST_F(ReplayFixture, EmptyRingShowsNothingAndCentresTheCamera) {
  EXPECT_EQ(replayBuffer.head, -1);
  EXPECT_EQ(replayBuffer.framesCaptured, -1);
  pitchWindow.cameraPos = 300;
  pitchWindow.cameraSpeed = 7;
  pitchWindow.scrollPos = 300;
  PlayReplay();
  EXPECT_TRUE(host.scrolls.empty());
  ExpectCentredAtRest();
  ExpectTraced(0);
}

TEST_F(ReplayFixture, TwelveFramesFromSlotZero) {
  Capture(12);
  EXPECT_EQ(replayBuffer.head, 11);
  EXPECT_EQ(replayBuffer.framesCaptured, 11);
  PlayReplay();
  EXPECT_EQ(host.scrolls, Scrolls(10, 21));
  ExpectCentredAtRest();
  ExpectTraced(12);
}

TEST_F(ReplayFixture, ThirtyFramesFillTheRingExactly) {
  Capture(30);
  EXPECT_EQ(replayBuffer.head, 29);
  EXPECT_EQ(replayBuffer.framesCaptured, 29);
  PlayReplay();
  EXPECT_EQ(host.scrolls, Scrolls(10, 39));
  ExpectTraced(30);
}

TEST_F(ReplayFixture, ThirtyFirstFrameOverwritesTheOldest) {
  Capture(31);
  EXPECT_EQ(replayBuffer.head, 0);
  EXPECT_EQ(replayBuffer.framesCaptured, 30);
  PlayReplay();
  // Slots 1..29 (frames 1..29), then slot 0 (frame 30).
  EXPECT_EQ(host.scrolls, Scrolls(11, 40));
  ExpectTraced(30);
  // The ring is left as it was: a second replay shows the same.
  host.scrolls.clear();
  PlayReplay();
  EXPECT_EQ(host.scrolls, Scrolls(11, 40));
}

TEST_F(ReplayFixture, EveryFrameHasTheCaptionAndLastsFourTicks) {
  Capture(5);
  match.TickCount = 9;  // whatever the match left behind
  const pc::Clock start = host.now;
  PlayReplay();
  ASSERT_EQ(host.captions.size(), 5u);
  for (int c : host.captions) EXPECT_EQ(c, videoCard.profile.textColour);
  // Each frame reaches the screen, then the wait: the first finds the count
  // already past 4; the others wait for four ticks from 0.
  EXPECT_EQ(host.ticks, (std::vector<int>{9, 0, 0, 0, 0}));
  EXPECT_EQ(match.TickCount, 0);
  const double ticks = static_cast<double>(host.now - start) / 65536.0;
  EXPECT_GE(ticks, 16.0);
  EXPECT_LT(ticks, 17.0);
}

TEST_F(ReplayFixture, ReplayedFrameIsItsStoredQueueAtItsScroll) {
  // One footballer, captured at scroll 150 and shown at pixel 299 of the
  // image: screen column 299 - 149 + 1.
  pitchWindow.scrollPos = 150;
  spriteQueue.entries[1] = SpriteEntry{0, 2, 120, 0, 300, 2, 1, 16};
  spriteQueue.count = 1;
  CaptureReplayFrame();
  pitchWindow.scrollPos = 290;  // the same picture no longer in the window
  CaptureReplayFrame();
  host.watch = true;
  host.watchX = 299 - 149 + 1;
  host.watchY = 120;
  spriteQueue.count = 0;
  PlayReplay();
  EXPECT_EQ(host.watched, (std::vector<int>{44, 0}));  // variant 4 = colour row 2
  // The pitch image is clean again.
  EXPECT_EQ(blocks[0], std::vector<uint8_t>(63360, 0));
  EXPECT_EQ(blocks[1], std::vector<uint8_t>(63360, 0));
}

TEST_F(ReplayFixture, DrawFrameStoresTheQueueBeforeItIsCulledAndSorted) {
  pitchWindow.cameraPos = 196;
  pitchWindow.cameraSpeed = 0;
  match.replayCaptureOn = true;
  QueueFootballer(3, 10, 1, 0, 0, 0);
  QueueFootballer(-60, -10, -1, 0, 0, 0);  // left of the window
  QueueBall(0.5, 0, 0);
  const SpriteEntries queued = spriteQueue.entries;
  DrawFrame(0.5);
  ASSERT_EQ(replayBuffer.head, 0);
  EXPECT_EQ(replayBuffer.scroll[0], 200);  // after this frame's camera step
  EXPECT_EQ(replayBuffer.count[0], 4);
  EXPECT_EQ(replayBuffer.ring[0], queued);
  EXPECT_EQ(host.scrolls, (std::vector<int>{200}));
  EXPECT_EQ(spriteQueue.count, 0);

  match.replayCaptureOn = false;
  QueueMarker(0, 0);
  DrawFrame(0.5);
  EXPECT_EQ(replayBuffer.head, 0);
  EXPECT_EQ(replayBuffer.framesCaptured, 0);
  EXPECT_EQ(host.scrolls.size(), 2u);
}

}  // namespace
