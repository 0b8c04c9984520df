// The sprite queue: perspective, queueing, culling, the sort, painting into
// the pitch image in each layout and giving the background back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "game/resources/sprites.h"

using namespace game;

// Failure messages show the eight fields.
[[maybe_unused]] static void PrintTo(const SpriteEntry& e, std::ostream* os) {
  *os << "{shift " << e.shift << ", sprite " << e.sprite << ", groundRow " << e.groundRow << ", lift " << e.lift
      << ", column " << e.column << ", colourRow " << e.colourRow << ", rows " << e.firstRow << ".." << e.lastRow
      << "}";
}

namespace {

// Image row 0 stands for screen row 25 and image row 175 for screen row 200, which is why the
// tests add or subtract 25 when they move between the two.
constexpr int kRows = 176, kWidth = 720;

// Test pictures: holes where (3 row + 5 column + sprite) is a multiple of 4,
// colours that run through the adapter's range, 0 included (the black
// outline is painted, not left transparent).
bool Drawn(int sprite, int row, int col) { return (3 * row + 5 * col + sprite) % 4 != 0; }
// The picture is computed, so the expected image can be worked out without reading the sprite
// blocks back. A hole returns 0, the same value a drawn pixel may have, so callers that must tell
// them apart ask Drawn.
int PictureColour(int sprite, int variant, int row, int col, int colourCount) {
  if (!Drawn(sprite, row, col)) return 0;
  // Variant 2 belongs to colour row 0 and is the one variant where no drawn pixel is 0, so it
  // alone shows the shape of the picture: 3 with four colours, 15 with 16 or 256.
  if (variant == 2) return colourCount == 256 ? 15 : colourCount - 1;
  // The limit of 16 also holds with 256 colours. Sprite 2, variant 3, row 1, column 1 gives 1 + 2
  // + 21 + 2 = 26, which is colour 2 with four colours and 10 otherwise.
  return (row + 2 * col + 7 * variant + sprite) % std::min(colourCount, 16);
}

// Pitch image and sprite blocks for one adapter, owned by the test.
class SpriteFixture : public testing::Test {
 protected:
  // Puts the machine, image and pictures into a fresh state for one adapter, so a test can call it
  // again in a loop. The profile has to be set before layout and colourCount are read from it, and
  // both before any pixel is written, because the pixel helpers choose their addressing by layout.
  void Use(int16_t adapter) {
    pc::ResetMachine();
    videoCard.adapter = adapter;
    videoCard.profile = ProfileOf(adapter);
    SetVideoMode();
    layout = videoCard.profile.bufferLayout;
    colourCount = videoCard.profile.colourCount;
    // Packed needs 176 rows of 180 bytes = 31680. Planar needs four planes of 176 x 90 = 15840
    // bytes, and the byte layout 88 rows of 720, both 63360.
    blocks[0].assign(layout == LayoutPacked ? 31680 : 63360, 0);
    // Only the byte layout is split in two: this block holds image rows 88 to 175, which are
    // screen rows 113 to 200.
    blocks[1].assign(layout == LayoutByte ? 63360 : 0, 0);
    pitchWindow.image[0] = blocks[0].data();
    pitchWindow.image[1] = layout == LayoutByte ? blocks[1].data() : nullptr;
    // 7 and 3 share no factor with 4, 16 or 256, so pixels next to each other always differ,
    // across and down. A background given back one pixel or one row out of place therefore shows
    // up in the comparison.
    for (int r = 0; r < kRows; ++r)
      for (int px = 0; px < kWidth; ++px) SetImagePixel(r, px, (r * 7 + px * 3) % colourCount);
    for (int s = 1; s <= 38; ++s) {
      // The zero fill matters on every call, since PutPictureColour only ORs bits into the packed
      // and planar cells. The pointer is taken after the assignment because assigning may move the
      // vector's storage.
      sprites[s].assign(static_cast<std::size_t>(SpriteBlockBytes(layout)), 0);
      spriteTables.bitmaps[s] = sprites[s].data();
      // Variants 0 to 5 are the colour rows -2 to 3, in that order.
      for (int v = 0; v < 6; ++v)
        for (int r = 1; r <= 16; ++r)
          for (int c = 1; c <= 13; ++c) PutPictureColour(s, v, r, c, PictureColour(s, v, r, c, colourCount));
    }
    spriteQueue.count = 0;
    pitchWindow.scrollPos = 1;
  }
  // The global tables point into vectors that die with the fixture, so the pointers are cleared
  // before the next test gets its own.
  void TearDown() override {
    pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
    for (auto& b : spriteTables.bitmaps) b = nullptr;
    spriteQueue.count = 0;
  }

  // Stores one pixel of a picture, with row and column counted from 1 and the variant from 0. A
  // pixel may be written only once after the block is zeroed, because two of the three layouts add
  // bits without clearing old ones.
  void PutPictureColour(int s, int v, int r, int c, int colour) {
    uint8_t* block = sprites[s].data();
    uint32_t cell;
    switch (layout) {
      case LayoutByte: block[v * 208 + (r - 1) * 13 + c - 1] = static_cast<uint8_t>(colour); return;
      case LayoutPacked: {
        uint8_t* at = block + v * 64 + (r - 1) * 4;
        std::memcpy(&cell, at, 4);
        // Two bits a pixel, with column 1 in the top bits of the 32-bit cell: the shift runs from
        // 30 for column 1 down to 6 for column 13.
        cell |= static_cast<uint32_t>(colour) << (32 - 2 * c);
        std::memcpy(at, &cell, 4);
        return;
      }
      default:
        // Each row holds four cells, one for each bit of the colour. Column 1 is bit 31 of its
        // cell and column 13 is bit 19.
        for (int p = 0; p < 4; ++p) {
          uint8_t* at = block + v * 256 + (r - 1) * 16 + p * 4;
          std::memcpy(&cell, at, 4);
          cell |= static_cast<uint32_t>((colour >> p) & 1) << (32 - c);
          std::memcpy(at, &cell, 4);
        }
    }
  }

  // Reads a pixel in any layout, row and px counted from 0, leftmost pixel in the highest bits.
  // Pixel 5 of a packed row is in byte 1, shifted by 4; pixel 10 of a planar row is bit 5 of byte
  // 1 in each plane; row 100 of the byte layout is row 12 of the second block.
  int ImagePixel(int row, int px) const {
    switch (layout) {
      case LayoutPacked: return (blocks[0][row * 180 + px / 4] >> (6 - 2 * (px % 4))) & 3;
      case LayoutPlanar: {
        int c = 0;
        for (int p = 0; p < 4; ++p) c |= ((blocks[0][p * 15840 + row * 90 + px / 8] >> (7 - px % 8)) & 1) << p;
        return c;
      }
      default: return blocks[row / 88][(row % 88) * 720 + px];
    }
  }
  // The inverse of ImagePixel. The old bits are cleared first, so the pixels sharing the byte keep
  // their colours.
  void SetImagePixel(int row, int px, int colour) {
    switch (layout) {
      case LayoutPacked: {
        uint8_t& b = blocks[0][row * 180 + px / 4];
        const int s = 6 - 2 * (px % 4);
        b = static_cast<uint8_t>((b & ~(3 << s)) | (colour << s));
        return;
      }
      case LayoutPlanar:
        for (int p = 0; p < 4; ++p) {
          uint8_t& b = blocks[0][p * 15840 + row * 90 + px / 8];
          const int bit = 7 - px % 8;
          b = static_cast<uint8_t>((b & ~(1 << bit)) | (((colour >> p) & 1) << bit));
        }
        return;
      default: blocks[row / 88][(row % 88) * 720 + px] = static_cast<uint8_t>(colour);
    }
  }
  // Pixel px of row r lands at index r * 720 + px, whatever the layout, so images can be compared
  // with what Painted returns.
  std::vector<int> AllPixels() const {
    std::vector<int> all;
    for (int r = 0; r < kRows; ++r)
      for (int px = 0; px < kWidth; ++px) all.push_back(ImagePixel(r, px));
    return all;
  }

  // What painting the entries in this order makes of the image, pixel by pixel.
  std::vector<int> Painted(std::vector<int> image, const std::vector<SpriteEntry>& order) const {
    // Later entries overwrite earlier ones, so the caller has to pass them back to front; nothing
    // is sorted or culled here.
    for (const SpriteEntry& e : order)
      for (int r = e.firstRow; r <= e.lastRow; ++r) {
        // The last picture row stands on groundRow + lift and the others stack upwards. A ball
        // with ground row 107, lift -40 and rows 1 to 6 has row 1 on 107 - 40 - 5 = 62.
        const int s = e.groundRow + e.lift - (e.lastRow - r);
        if (s < 25 || s > 200) continue;
        for (int c = 1; c <= 13; ++c) {
          // Columns count bytes from 1 and the shift adds pixels within the byte: column 87, shift
          // 1 at four pixels a byte puts picture column 1 on pixel 86 x 4 + 1 = 345.
          const int px = (e.column - 1) * videoCard.profile.pixelsPerByte + e.shift + c - 1;
          if (px < 0 || px >= kWidth || !Drawn(e.sprite, r, c)) continue;
          image[static_cast<std::size_t>((s - 25) * kWidth + px)] =
              PictureColour(e.sprite, e.colourRow + 2, r, c, colourCount);
        }
      }
    return image;
  }

  // Fills the queue directly, past the queueing functions and their limit, so the caller must keep
  // to 30 entries. Real entries start at 1; entry 0 is the sort's scratch entry.
  void Queue(const std::vector<SpriteEntry>& entries) {
    spriteQueue.count = static_cast<int16_t>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) spriteQueue.entries[i + 1] = entries[i];
  }
  std::vector<SpriteEntry> Queued() const {
    return std::vector<SpriteEntry>(spriteQueue.entries.begin() + 1,
                                    spriteQueue.entries.begin() + 1 + spriteQueue.count);
  }

  int16_t layout = 0;
  int colourCount = 4;
  // The tests own this memory, while pitchWindow.image and spriteTables.bitmaps merely point into
  // it.
  std::vector<uint8_t> blocks[2];
  std::vector<uint8_t> sprites[39];
};

// A whole standing picture, rows 1 to 16 without lift. The parameters begin with column and shift,
// unlike the field order of SpriteEntry.
SpriteEntry Figure(int16_t column, int16_t shift, int16_t groundRow, int16_t sprite = 2, int16_t colourRow = 1) {
  return SpriteEntry{shift, sprite, groundRow, 0, column, colourRow, 1, 16};
}

constexpr int16_t kAdapters[] = {AdapterCga, AdapterEga, AdapterVga, AdapterHgc};

TEST_F(SpriteFixture, CentreOfThePitchIsRow107Pixel345) {
  struct Case {
    int16_t adapter, column, shift;
  };
  // Pixel 345 is the same place in each case: 86 x 4 + 1, 43 x 8 + 1 and 345 x 1 + 0.
  for (const Case& c : {Case{AdapterCga, 87, 1}, Case{AdapterEga, 44, 1}, Case{AdapterVga, 346, 0}}) {
    videoCard.profile = ProfileOf(c.adapter);
    const ScreenPoint p = PitchToScreen(0, 0);
    EXPECT_EQ(p.groundRow, 107);
    EXPECT_EQ(p.pixel, 345);
    EXPECT_DOUBLE_EQ(p.rowReal, 107);
    EXPECT_EQ(p.column, c.column) << c.adapter;
    EXPECT_EQ(p.shift, c.shift) << c.adapter;
  }
}

TEST_F(SpriteFixture, PerspectiveNarrowsTheFarSideAndFloorsTheColumn) {
  struct Case {
    int16_t adapter;
    double x, y;
    int16_t groundRow, pixel, column, shift;
  };
  // At the far touchline 345 + 45 x 5.62 = 597.9, so pixel 598. For pixel -99 at four pixels a
  // byte, rounding down gives byte -25, hence column -24 and shift 1; cutting towards zero would
  // leave a shift of -3.
  const Case cases[] = {
      // Far touchline: 5.62 pixels a unit; near touchline: 7.34.
      {AdapterVga, 45, -23, 50, 598, 599, 0},
      {AdapterCga, 45, -23, 50, 598, 150, 2},
      {AdapterVga, -45, 23, 187, 15, 16, 0},
      {AdapterEga, -45, 23, 187, 15, 2, 7},
      // Left of the image: the column rounds down so the shift stays positive.
      {AdapterCga, -70, 0, 107, -99, -24, 1},
      {AdapterEga, -70, 0, 107, -99, -12, 5},
      {AdapterVga, -70, 0, 107, -99, -98, 0},
  };
  for (const Case& c : cases) {
    videoCard.profile = ProfileOf(c.adapter);
    const ScreenPoint p = PitchToScreen(c.x, c.y);
    SCOPED_TRACE(testing::Message() << c.adapter << " " << c.x << "," << c.y);
    EXPECT_EQ(p.groundRow, c.groundRow);
    EXPECT_EQ(p.pixel, c.pixel);
    EXPECT_EQ(p.column, c.column);
    EXPECT_EQ(p.shift, c.shift);
  }
}

TEST_F(SpriteFixture, FootballerPictureByFacingAndPhase) {
  Use(AdapterCga);
  struct Case {
    int16_t faceX, faceY, phase, sprite;
  };
  // Facing and phase change only the sprite number. A phase beyond 5 still gets a picture: facing
  // -1, 1 gives 26 in phase 2 and 20 in phase 9.
  const Case cases[] = {{-1, -1, 0, 10}, {-1, 0, 1, 16}, {-1, 1, 2, 26}, {0, -1, 1, 3}, {0, 0, 0, 2},
                        {0, 1, 3, 21},   {1, -1, 4, 17}, {1, 0, 2, 33},  {1, 1, 5, 19}, {-1, 1, 9, 20}};
  for (const Case& c : cases) {
    spriteQueue.count = 0;
    QueueFootballer(10, 5, -2, c.faceX, c.faceY, c.phase);
    ASSERT_EQ(spriteQueue.count, 1);
    const SpriteEntry& e = spriteQueue.entries[1];
    const ScreenPoint p = PitchToScreen(10, 5);
    EXPECT_EQ(e, (SpriteEntry{p.shift, c.sprite, p.groundRow, 0, p.column, -2, 1, 16}))
        << c.faceX << " " << c.faceY << " " << c.phase;
  }
}

TEST_F(SpriteFixture, BallShadowAndMarkerEntries) {
  Use(AdapterVga);
  QueueBall(0, 0, 4.0);
  QueueMarker(3, -2);
  ASSERT_EQ(spriteQueue.count, 3);
  const ScreenPoint p = PitchToScreen(0, 0), m = PitchToScreen(3, -2);
  // Height 4.0 becomes a lift of -40. The shadow stays on the ground one row farther back, 106
  // against 107, so the sort puts it before the ball and the ball is painted over it.
  EXPECT_EQ(spriteQueue.entries[1], (SpriteEntry{p.shift, 37, 107, -40, p.column, 1, 1, 6}));
  EXPECT_EQ(spriteQueue.entries[2], (SpriteEntry{p.shift, 37, 106, 0, p.column, 1, 7, 9}));
  EXPECT_EQ(spriteQueue.entries[3], (SpriteEntry{m.shift, 37, m.groundRow, -20, m.column, 1, 10, 14}));

  // The ball turns with the parity of x^2 + y^2 + z, truncated.
  for (auto [x, z, sprite] :
       {std::tuple{1.0, 0.5, 38}, std::tuple{1.0, 1.5, 37}, std::tuple{0.0, -3.0, 38}, std::tuple{0.0, -0.9, 37}}) {
    // The sums are 1.5, 2.5, -3 and -0.9, cut to 1, 2, -3 and 0. The last two matter most: a
    // negative odd number must count as odd, and rounding -0.9 down to -1 would pick the wrong
    // picture.
    spriteQueue.count = 0;
    QueueBall(x, 0, z);
    EXPECT_EQ(spriteQueue.entries[1].sprite, sprite) << x << " " << z;
    EXPECT_EQ(spriteQueue.entries[2].sprite, sprite);
  }
}

TEST_F(SpriteFixture, LiftedBallLandsFortyRowsAboveItsShadow) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = videoCard.profile.cameraOffset;
    const auto clean = AllPixels();
    QueueBall(0, 0, 4.0);
    // Copied before drawing, because DrawSprites sorts the queue and the two entries change
    // places.
    const SpriteEntry ball = spriteQueue.entries[1], shadow = spriteQueue.entries[2];
    DrawSprites();
    const auto drawn = AllPixels();
    // Both start outside the image, so the row checks fail if nothing was painted.
    int lowest = -1, highest = kRows;
    for (int r = 0; r < kRows; ++r)
      for (int px = 0; px < kWidth; ++px)
        if (drawn[static_cast<std::size_t>(r * kWidth + px)] != clean[static_cast<std::size_t>(r * kWidth + px)]) {
          lowest = std::max(lowest, r);
          highest = std::min(highest, r);
        }
    // Foot point row 107: the shadow's rows 7..9 end on row 106, the ball's
    // rows 1..6 on row 67, 40 rows higher than without lift.
    EXPECT_EQ(lowest + 25, 106) << a;
    EXPECT_EQ(highest + 25, 62) << a;
    EXPECT_EQ(drawn, Painted(clean, {shadow, ball})) << a;
    RestoreBackground();
    EXPECT_EQ(AllPixels(), clean) << a;
  }
}

TEST_F(SpriteFixture, CullKeepsTheEdgeColumnsAndDropsOneBeyond) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = 20;
    const auto lo = static_cast<int16_t>(20 + videoCard.profile.cullLeft),
               hi = static_cast<int16_t>(20 + videoCard.profile.cullRight);
    // All four share one ground row, so the sort has nothing to exchange and the order left behind
    // is the work of the cull alone.
    Queue({Figure(static_cast<int16_t>(lo - 1), 0, 100), Figure(lo, 0, 100), Figure(hi, 0, 100),
           Figure(static_cast<int16_t>(hi + 1), 0, 100)});
    DrawSprites();
    // The last entry fills the place of each dropped one.
    ASSERT_EQ(spriteQueue.count, 2) << a;
    EXPECT_EQ(spriteQueue.entries[1].column, hi) << a;
    EXPECT_EQ(spriteQueue.entries[2].column, lo) << a;
    RestoreBackground();
  }
}

TEST_F(SpriteFixture, ExchangeSortThroughEntryZero) {
  Use(AdapterVga);
  pitchWindow.scrollPos = 20;
  const SpriteEntry a = Figure(21, 0, 150), b = Figure(22, 0, 130), c = Figure(23, 0, 150), d = Figure(24, 0, 130);
  // Comparing each place with those after it first exchanges a and b, giving b a c d, then a and
  // d, giving b d c a. The last exchange leaves a in entry 0.
  Queue({a, b, c, d});
  DrawSprites();
  // Equal keys are not kept in their order: the later 150 ends before the first.
  EXPECT_EQ(Queued(), (std::vector<SpriteEntry>{b, d, c, a}));
  EXPECT_EQ(spriteQueue.entries[0], a);  // the last entry exchanged through the scratch entry
  RestoreBackground();
}

TEST_F(SpriteFixture, NearerFiguresCoverFartherOnes) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = 10;
    const auto clean = AllPixels();
    // Queued near first; the picture of the farther one overlaps it.
    const auto shift = static_cast<int16_t>(std::min(1, videoCard.profile.pixelsPerByte - 1));
    // The shift has to stay below the pixels in a byte, so it is 0 where a byte is one pixel. The
    // pictures are 13 pixels wide and start at most 8 apart, so they overlap on every adapter.
    const SpriteEntry near = Figure(30, shift, 120, 5, 2), far = Figure(31, 0, 118, 6, -1);
    Queue({near, far});
    DrawSprites();
    EXPECT_EQ(AllPixels(), Painted(clean, {far, near})) << a;
    RestoreBackground();
  }
}

TEST_F(SpriteFixture, PaintsEveryShiftInEveryLayout) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = 5;
    const auto clean = AllPixels();
    // 24 pictures, overlapping, in every shift and colouring, back to front.
    constexpr int16_t colourRows[] = {-2, -1, 1, 2, 3};
    std::vector<SpriteEntry> entries;
    // Ground rows rise by 6 from 40 to 178, so the list is already in painting order and can go to
    // Painted as it is. The first picture reaches up to row 25 exactly, so none is clipped.
    for (int i = 0; i < 24; ++i)
      entries.push_back(Figure(static_cast<int16_t>(pitchWindow.scrollPos + (i % 12) * 3),
                               static_cast<int16_t>(i % videoCard.profile.pixelsPerByte),
                               static_cast<int16_t>(40 + 6 * i), static_cast<int16_t>(1 + i), colourRows[i % 5]));
    Queue(entries);
    DrawSprites();
    EXPECT_EQ(AllPixels(), Painted(clean, entries)) << a;
    RestoreBackground();
    EXPECT_EQ(AllPixels(), clean) << a;
  }
}

TEST_F(SpriteFixture, ClippedAtRows25And200) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = 1;
    const auto clean = AllPixels();
    // Foot points on rows 30 and 205 cut the pictures at the window edges.
    const SpriteEntry top = Figure(5, 0, 30), bottom = Figure(12, 0, 205, 7, 3);
    Queue({top, bottom});
    DrawSprites();
    EXPECT_EQ(AllPixels(), Painted(clean, {top, bottom})) << a;
    EXPECT_NE(AllPixels(), clean);
    RestoreBackground();
    EXPECT_EQ(AllPixels(), clean) << a;

    // Wholly above row 25 (even a ball lifted there) or below row 200: nothing
    // painted, nothing saved.
    SpriteEntry lifted = Figure(20, 0, 100);
    // The feet move to row 100 - 80 = 20, above the window although the ground row is inside it.
    // The other two miss by a single row, ending on 24 and starting on 201.
    lifted.lift = -80;
    Queue({Figure(5, 0, 24), Figure(8, 0, 216), lifted});
    DrawSprites();
    // 0 and 12001 are what the two marks read when no background is saved; saving raises the first
    // and lowers the second.
    EXPECT_EQ(spriteQueue.background.upperUsed, 0) << a;
    EXPECT_EQ(spriteQueue.background.lowerFirst, 12001) << a;
    EXPECT_EQ(AllPixels(), clean) << a;
    RestoreBackground();
  }
}

TEST_F(SpriteFixture, PicturesAtTheImageEndsAreCutToTheImage) {
  for (int16_t a : kAdapters) {
    Use(a);
    const auto clean = AllPixels();
    // The leftmost and rightmost columns the cull lets through.
    pitchWindow.scrollPos = 1;
    const SpriteEntry left = Figure(static_cast<int16_t>(1 + videoCard.profile.cullLeft), 0, 90);
    Queue({left});
    DrawSprites();
    // Rows follow each other in memory, so a picture not cut at the edge would spill into the
    // neighbouring row, and comparing the whole image catches that.
    EXPECT_EQ(AllPixels(), Painted(clean, {left})) << a;
    RestoreBackground();
    EXPECT_EQ(AllPixels(), clean) << a;

    pitchWindow.scrollPos = videoCard.profile.scrollMax;
    // The largest shift pushes the picture as far past the right end as the cull allows.
    const SpriteEntry right = Figure(static_cast<int16_t>(pitchWindow.scrollPos + videoCard.profile.cullRight),
                                     static_cast<int16_t>(videoCard.profile.pixelsPerByte - 1), 150);
    Queue({right});
    DrawSprites();
    EXPECT_EQ(AllPixels(), Painted(clean, {right})) << a;
    RestoreBackground();
    EXPECT_EQ(AllPixels(), clean) << a;
  }
}

TEST_F(SpriteFixture, OverlappingPicturesRestoreTheImageByteForByte) {
  for (int16_t a : kAdapters) {
    Use(a);
    pitchWindow.scrollPos = videoCard.profile.cameraOffset;
    // The raw blocks are compared here, so a changed byte shows up without going through
    // ImagePixel.
    const std::vector<uint8_t> clean0 = blocks[0], clean1 = blocks[1];
    // A crowd around one spot, straddling the two blocks of the byte layout
    // (rows 112 and 113), with the ball and its shadow in the middle.
    for (int i = 0; i < 12; ++i)
      QueueFootballer(-6 + i * 0.7, 3.5 + (i % 4) * 0.5, static_cast<int16_t>(i % 2 ? 1 : -1),
                      static_cast<int16_t>(i % 3 - 1), static_cast<int16_t>((i / 3) % 3 - 1),
                      static_cast<int16_t>(i % 6));
    QueueBall(-3, 4, 1.2);
    QueueMarker(-4, 4);
    ASSERT_EQ(spriteQueue.count, 15);
    DrawSprites();
    // The count is checked again after drawing to make sure that the cull dropped none of the
    // crowd.
    ASSERT_EQ(spriteQueue.count, 15) << a;
    EXPECT_NE(blocks[0], clean0) << a;
    if (a == AdapterVga) {
      EXPECT_NE(blocks[1], clean1);
      EXPECT_GT(spriteQueue.background.upperUsed, 0);
      EXPECT_LT(spriteQueue.background.lowerFirst, 12001);
    }
    RestoreBackground();
    EXPECT_EQ(blocks[0], clean0) << a;
    EXPECT_EQ(blocks[1], clean1) << a;
  }
}

TEST_F(SpriteFixture, QueueHoldsThirtyEntries) {
  Use(AdapterEga);
  for (int i = 0; i < 29; ++i) QueueFootballer(0, 0, 1, 0, 0, 0);
  // 29 footballers leave one place, and the ball is queued before its shadow. Last row 6
  // identifies the ball, since the shadow would end on row 9.
  QueueBall(0, 0, 0);  // only the ball finds room, not its shadow
  ASSERT_EQ(spriteQueue.count, 30);
  const SpriteEntry ball = spriteQueue.entries[30];
  EXPECT_EQ(ball.sprite, 37);
  EXPECT_EQ(ball.lastRow, 6);
  // With the queue full, further calls must leave both the count and the last entry as they were.
  QueueMarker(0, 0);
  QueueFootballer(0, 0, 1, 0, 0, 0);
  EXPECT_EQ(spriteQueue.count, 30);
  EXPECT_EQ(spriteQueue.entries[30], ball);
}

}  // namespace
