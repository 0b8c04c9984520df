// The host's message over the picture: where its band stands, how a long
// message breaks onto lines, and that the band is all it draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/run/message_overlay.h"

namespace {

constexpr uint32_t kPicture = 0x123456;

struct Drawn {
  run::MessageArea area;
  std::vector<uint32_t> image;
  int width = 0;
  uint32_t At(int x, int y) const { return image[static_cast<std::size_t>(y) * width + x]; }
  // Rows of the band holding ink.
  int InkRows() const {
    int rows = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
      bool ink = false;
      for (int x = area.x; x < area.x + area.width; ++x) ink = ink || At(x, y) == run::kMessageInk;
      rows += ink;
    }
    return rows;
  }
};

// An image of width x height filled with one colour, the picture in `box`,
// and the message drawn over it.
Drawn Draw(const std::string& text, int width, int height, scanout::Box box, run::MessagePlace place) {
  Drawn d;
  d.width = width;
  d.image.assign(static_cast<std::size_t>(width) * height, kPicture);
  d.area = run::PlaceMessage(text, box, place);
  if (!d.area.Empty()) run::DrawMessage(text, d.area, d.image.data() + d.area.y * width + d.area.x, width);
  return d;
}

TEST(MessageOverlay, TheBandStandsInsideThePictureAndIsAllThatIsDrawn) {
  struct Case {
    int width, height;
    scanout::Box box;
    run::MessagePlace place;
    int scale;
  };
  for (const Case& c : {Case{960, 720, {0, 0, 960, 720}, run::MessagePlace::Foot, 2},
                        Case{1024, 768, {0, 0, 1024, 768}, run::MessagePlace::Head, 2},
                        Case{1920, 1080, {240, 0, 1440, 1080}, run::MessagePlace::Foot, 3},
                        Case{400, 300, {0, 0, 400, 300}, run::MessagePlace::Head, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Drawn d = Draw("volume 80 %", c.width, c.height, c.box, c.place);
    ASSERT_FALSE(d.area.Empty());
    EXPECT_EQ(d.area.scale, c.scale);
    EXPECT_GE(d.area.x, c.box.x);
    EXPECT_GE(d.area.y, c.box.y);
    EXPECT_LE(d.area.x + d.area.width, c.box.x + c.box.width);
    EXPECT_LE(d.area.y + d.area.height, c.box.y + c.box.height);
    const bool nearHead = d.area.y - c.box.y < c.box.height / 2;
    EXPECT_EQ(nearHead, c.place == run::MessagePlace::Head);
    // One line of letters, 16 dots tall at most.
    EXPECT_GT(d.InkRows(), 8 * c.scale);
    EXPECT_LE(d.InkRows(), 16 * c.scale);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const bool inside =
            x >= d.area.x && x < d.area.x + d.area.width && y >= d.area.y && y < d.area.y + d.area.height;
        const uint32_t v = d.At(x, y);
        if (inside) {
          ASSERT_TRUE(v == run::kMessageInk || v == run::kMessagePaper || v == run::kMessageEdge) << x << "," << y;
        } else {
          ASSERT_EQ(v, kPicture) << "drawn outside the band at " << x << "," << y;
        }
      }
    }
  }
}

TEST(MessageOverlay, ALongMessageBreaksAtItsSpacesAndStaysInsideThePicture) {
  const std::string text = "waiting for the other player: fudbal --join 192.0.2.2:31999 jq5ry-vgjgc";
  const Drawn d = Draw(text, 960, 720, {0, 0, 960, 720}, run::MessagePlace::Foot);
  ASSERT_FALSE(d.area.Empty());
  EXPECT_LE(d.area.x + d.area.width, 960);
  EXPECT_GE(d.area.x, 0);
  // Two lines of 16 dots and the band's margins, all twice enlarged.
  EXPECT_EQ(d.area.height, (2 * 16 + 8) * 2);
  EXPECT_GT(d.InkRows(), 2 * 8 * 2);
}

TEST(MessageOverlay, NothingForNoTextOrNoRoom) {
  EXPECT_TRUE(run::PlaceMessage("", {0, 0, 960, 720}, run::MessagePlace::Foot).Empty());
  EXPECT_TRUE(run::PlaceMessage("paused", {0, 0, 8, 8}, run::MessagePlace::Foot).Empty());
  EXPECT_TRUE(run::PlaceMessage("paused", {0, 0, 0, 0}, run::MessagePlace::Head).Empty());
}

// A letter of another alphabet (a team's name in a file name) shows as one
// "?", not as the bytes of its UTF-8.
TEST(MessageOverlay, ALetterTheFontLacksIsOneQuestionMark) {
  const Drawn other = Draw("\xC4\x86IRO", 960, 720, {0, 0, 960, 720}, run::MessagePlace::Foot);
  const Drawn asked = Draw("?IRO", 960, 720, {0, 0, 960, 720}, run::MessagePlace::Foot);
  EXPECT_EQ(other.area.width, asked.area.width);
  EXPECT_TRUE(other.image == asked.image);
}

}  // namespace
