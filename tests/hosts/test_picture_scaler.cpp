// The picture enlarged and reduced by hand for a window without a graphics
// card: sharp blocks where it grows, blended neighbours where it shrinks,
// and nothing written outside its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "hosts/window/picture_scaler.h"

namespace {

using scanout::Box;
using window::Blend;
using window::PictureScaler;

constexpr uint32_t kGuard = 0xA5A5A5u;

// A picture whose every pixel differs from all the others.
scanout::Picture Numbered(int width, int height) {
  scanout::Picture p;
  p.width = width;
  p.height = height;
  for (int i = 0; i < width * height; ++i) p.pixels.push_back(static_cast<uint32_t>(i) * 0x010307u & 0xFFFFFFu);
  return p;
}

// An image of guard pixels with the picture scaled into `box`.
std::vector<uint32_t> ScaledInto(const scanout::Picture& picture, Box box, int width, int height, bool smooth = false) {
  std::vector<uint32_t> image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kGuard);
  PictureScaler scaler;
  scaler.Scale(picture, box, image.data(), width, smooth);
  return image;
}

// A picture `count` pixels long in one direction whose pixels are all
// different, the same along the other direction.
scanout::Picture Stripes(int count, int across, bool rows) {
  scanout::Picture p;
  p.width = rows ? across : count;
  p.height = rows ? count : across;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(static_cast<uint32_t>(rows ? y : x) * 0x010203u & 0xFFFFFFu);
  }
  return p;
}

int Channel(uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }

TEST(PictureScaler, BlendsEachChannelOnItsOwn) {
  struct Case {
    uint32_t a, b, weight, expected;
  };
  for (const Case& c : {Case{0x123456, 0xABCDEF, 0, 0x123456}, Case{0x123456, 0xABCDEF, 256, 0xABCDEF},
                        Case{0x000000, 0xFFFFFF, 128, 0x7F7F7F}, Case{0xFF0000, 0x00FF00, 128, 0x7F7F00},
                        Case{0x00FF00, 0x0000FF, 255, 0x0000FE}, Case{0xFFFFFF, 0xFFFFFF, 77, 0xFFFFFF}}) {
    EXPECT_EQ(Blend(c.a, c.b, c.weight), c.expected) << std::hex << c.a << " " << c.b << " " << std::dec << c.weight;
  }
}

// Enlarged (the 320 x 200 screens, the 640 x 400 text screen and Hercules
// into windows of several sizes): pixel p's block begins at the first
// output at or after p * box / picture, as the screenshot tests read it,
// every block is whole rows and columns of one colour, and the guard
// around the box is untouched.
TEST(PictureScaler, EnlargesIntoSharpBlocksInsideItsBox) {
  struct Case {
    int width, height;
    Box box;
  };
  for (const Case& c :
       {Case{320, 200, {0, 0, 960, 720}}, Case{320, 200, {7, 3, 1000, 750}}, Case{640, 400, {20, 0, 960, 720}},
        Case{720, 348, {1, 2, 720, 540}}, Case{320, 200, {0, 0, 320, 240}},
        // Whole multiples across, rows whose length is no multiple of four.
        Case{13, 5, {1, 1, 39, 10}}, Case{9, 4, {0, 2, 36, 8}}, Case{11, 3, {3, 0, 22, 6}},
        Case{6, 2, {0, 0, 30, 4}}}) {
    const scanout::Picture picture = Numbered(c.width, c.height);
    const int imageWidth = c.box.x + c.box.width + 2, imageHeight = c.box.y + c.box.height + 2;
    const std::vector<uint32_t> image = ScaledInto(picture, c.box, imageWidth, imageHeight);
    // The picture pixel each output column and row shows.
    const auto blocks = [](int length, int count) {
      std::vector<int> owner(static_cast<std::size_t>(length));
      for (int p = 0; p < count; ++p) {
        const int64_t first = (static_cast<int64_t>(p) * length + count - 1) / count;
        const int64_t next = (static_cast<int64_t>(p + 1) * length + count - 1) / count;
        for (int64_t i = first; i < next; ++i) owner[static_cast<std::size_t>(i)] = p;
      }
      return owner;
    };
    const std::vector<int> columns = blocks(c.box.width, c.width), rows = blocks(c.box.height, c.height);
    int wrong = 0;
    for (int y = 0; y < imageHeight; ++y) {
      for (int x = 0; x < imageWidth; ++x) {
        const uint32_t got = image[static_cast<std::size_t>(y) * imageWidth + x];
        const int bx = x - c.box.x, by = y - c.box.y;
        uint32_t want = kGuard;
        if (bx >= 0 && by >= 0 && bx < c.box.width && by < c.box.height) {
          want = picture.pixels[static_cast<std::size_t>(rows[static_cast<std::size_t>(by)]) * c.width +
                                columns[static_cast<std::size_t>(bx)]];
        }
        if (got != want && ++wrong <= 3) {
          ADD_FAILURE() << c.width << "x" << c.height << " into " << c.box.width << "x" << c.box.height << " at (" << x
                        << "," << y << "): " << std::hex << got << ", expected " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Enlarged smoothly (the window's default): along a direction enlarged at
// least twice, every picture pixel is a run of outputs showing exactly it,
// the runs differ in length by one at most, and between two runs lies at
// most one output that blends the two pixels, so that no row or column is
// taller than another by more than that blend. The guard around the box
// stays.
TEST(PictureScaler, EnlargedSmoothlyEveryBlockIsTheSameSize) {
  struct Case {
    int count, length;  // picture pixels, box outputs along the direction
  };
  for (bool rows : {true, false}) {
    for (const Case& c : {Case{200, 720}, Case{200, 750}, Case{320, 960}, Case{320, 1000}, Case{348, 720},
                          Case{400, 960}, Case{200, 400}}) {
      SCOPED_TRACE(testing::Message() << (rows ? "rows " : "columns ") << c.count << " into " << c.length);
      const scanout::Picture picture = Stripes(c.count, 3, rows);
      const Box box = rows ? Box{1, 1, 3, c.length} : Box{1, 1, c.length, 3};
      const int w = box.width + 2, h = box.height + 2;
      const std::vector<uint32_t> image = ScaledInto(picture, box, w, h, true);
      EXPECT_EQ(image[0], kGuard);
      EXPECT_EQ(image.back(), kGuard);
      std::vector<int> run(static_cast<std::size_t>(c.count), 0);
      int last = -1, blendsSince = 0;
      for (int i = 0; i < c.length; ++i) {
        const uint32_t got = rows ? image[static_cast<std::size_t>(i + 1) * w + 1] : image[w + 1 + i];
        // The pixel shown so far, the next one, or neither: a blend.
        const auto colour = [&](int k) { return picture.pixels[static_cast<std::size_t>(k) * (rows ? 3 : 1)]; };
        int pixel = -1;
        if (last >= 0 && got == colour(last)) pixel = last;
        if (last + 1 < c.count && got == colour(last + 1)) pixel = last + 1;
        if (pixel < 0) {
          ASSERT_LE(++blendsSince, 1) << "two blended outputs in a row at " << i;
          continue;
        }
        ASSERT_TRUE(blendsSince == 0 || pixel == last + 1) << "a blend inside pixel " << pixel << "'s block at " << i;
        ++run[static_cast<std::size_t>(pixel)];
        last = pixel;
        blendsSince = 0;
      }
      ASSERT_EQ(last, c.count - 1);
      const auto [shortest, longest] = std::minmax_element(run.begin(), run.end());
      EXPECT_GE(*shortest, 1);
      EXPECT_LE(*longest - *shortest, 1);
    }
  }
}

// Enlarged smoothly (Hercules' 720 columns and the text screen's 640 in a
// window 960 wide, 200 rows in 720, 320 columns in 1000, Hercules' 348
// rows in 720): each output shows the pixels it covers, each by how much
// of it that pixel covers.
TEST(PictureScaler, EnlargedSmoothlyBlendsByCoverage) {
  struct Case {
    int count, length;
  };
  for (const auto [count, length] : {Case{720, 960}, Case{640, 960}, Case{200, 720}, Case{320, 1000}, Case{348, 720}}) {
    scanout::Picture ramp;  // one row
    ramp.width = count;
    ramp.height = 1;
    // Dark and light by turns: any output shown from the wrong pixels is far
    // off, while weights in 256ths and the blend's rounding stay within 1.5.
    for (int x = 0; x < count; ++x) ramp.pixels.push_back(x % 2 == 0 ? 0x000010u : 0x0000F0u);
    const std::vector<uint32_t> image = ScaledInto(ramp, {0, 0, length, 1}, length, 1, true);
    for (int x = 0; x < length; ++x) {
      // The output covers picture pixels from x * count / length to (x + 1) * count / length.
      const double left = x * count / static_cast<double>(length),
                   right = (x + 1) * count / static_cast<double>(length);
      double sum = 0;
      for (int p = static_cast<int>(left); p < right && p < count; ++p) {
        sum += (std::min<double>(right, p + 1) - std::max<double>(left, p)) * Channel(ramp.pixels[p], 0);
      }
      EXPECT_LE(std::abs(Channel(image[static_cast<std::size_t>(x)], 0) - sum / (right - left)), 1.5)
          << count << " into " << length << " at " << x;
    }
  }
}

// Hercules' 720 columns in a window 640 pixels wide: the columns are
// blended, never dropped. A picture of single white columns on black
// keeps every one of them visible, and the light stays where it was.
TEST(PictureScaler, ReducedColumnsAreBlendedNotDropped) {
  scanout::Picture picture;
  picture.width = 720;
  picture.height = 348;
  picture.pixels.assign(720u * 348u, 0);
  for (int y = 0; y < 348; ++y) {
    // The last column of every nine: the one that taking the nearest
    // column would drop.
    for (int x = 8; x < 720; x += 9) picture.pixels[static_cast<std::size_t>(y) * 720 + x] = 0xFFFFFF;
  }
  const Box box{0, 0, 640, 480};
  const std::vector<uint32_t> image = ScaledInto(picture, box, 640, 480);
  // Each white column at x lands at 640 x / 720 (its centre): some output
  // pixel within one of there is lit.
  for (int column = 8; column < 720; column += 9) {
    const double centre = (column + 0.5) * 640.0 / 720.0 - 0.5;
    int brightest = 0;
    for (int x = static_cast<int>(centre) - 1; x <= static_cast<int>(centre) + 1; ++x) {
      if (x >= 0 && x < 640) brightest = std::max(brightest, Channel(image[static_cast<std::size_t>(x)], 8));
    }
    EXPECT_GE(brightest, 128) << "the column at " << column << " has vanished";
  }
  // Grey levels only (the channels blend alike), and the same in every row:
  // the rows, which grow from 348 to 480, are copied, not blended.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint32_t p = image[static_cast<std::size_t>(y) * 640 + x];
      ASSERT_EQ(p, image[static_cast<std::size_t>(x)]) << x << "," << y;
      ASSERT_EQ(Channel(p, 16), Channel(p, 0));
      ASSERT_EQ(Channel(p, 8), Channel(p, 0));
    }
  }
}

// Reduced both ways (a window smaller than the picture): a smooth ramp
// stays a smooth ramp, from end to end.
TEST(PictureScaler, ReducedBothWaysKeepsARamp) {
  scanout::Picture picture;
  picture.width = 256;
  picture.height = 200;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 256; ++x) picture.pixels.push_back(static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y));
  }
  const Box box{0, 0, 160, 120};
  const std::vector<uint32_t> image = ScaledInto(picture, box, 160, 120);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      const uint32_t p = image[static_cast<std::size_t>(y) * 160 + x];
      // The picture at the output's centre, to within one level.
      EXPECT_LE(std::abs(Channel(p, 16) - static_cast<int>((x + 0.5) * 256 / 160 - 0.5)), 1) << x << "," << y;
      EXPECT_LE(std::abs(Channel(p, 0) - static_cast<int>((y + 0.5) * 200 / 120 - 0.5)), 1) << x << "," << y;
    }
  }
}

// The row blend, done four pixels at a time where the processor can, gives
// Blend's bytes for every weight, whatever the row's length.
TEST(PictureScaler, RowsBlendAsBlendDoes) {
  std::mt19937 random(27);
  for (int count : {0, 1, 3, 4, 5, 17, 960}) {
    std::vector<uint32_t> a(static_cast<std::size_t>(count)), b(a.size()), out(a.size() + 1, kGuard);
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = random() & 0xFFFFFFu;
      b[i] = i % 5 == 0 ? 0xFFFFFFu : random() & 0xFFFFFFu;
    }
    for (uint32_t weight = 0; weight <= 256; ++weight) {
      window::BlendRows(a.data(), b.data(), weight, out.data(), count);
      for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(out[i], Blend(a[i], b[i], weight)) << count << " pixels, weight " << weight << ", at " << i;
      }
      ASSERT_EQ(out.back(), kGuard);
    }
  }
}

// Shown again into the same image, only the rows showing a changed picture
// row are written, and the image is what a whole new scaling gives; after
// Forget, or into another box, it is written whole.
TEST(PictureScaler, AgainWritesOnlyTheRowsThatChanged) {
  using Rows = PictureScaler::Rows;
  struct Case {
    int width, height;
    Box box;
    bool smooth;
    int changedRow;
    std::vector<Rows> written;
  };
  // 200 rows in 720 smooth: picture row 10 is outputs 36 to 38 and, blended
  // with row 11, 39; sharp, outputs 36 to 39. The last row, the last four.
  // 348 rows in 240 (reduced): output row 7 blends picture rows 10 and 11.
  for (const Case& c :
       {Case{320, 200, {3, 2, 960, 720}, true, 10, {{36, 40}}}, Case{320, 200, {3, 2, 960, 720}, false, 10, {{36, 40}}},
        Case{320, 200, {0, 0, 960, 720}, true, 199, {{716, 720}}},
        Case{720, 348, {0, 0, 320, 240}, false, 10, {{7, 8}}}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " into " << c.box.width << "x" << c.box.height
                                    << (c.smooth ? " smooth" : " sharp") << ", row " << c.changedRow);
    scanout::Picture picture = Numbered(c.width, c.height);
    const int width = c.box.x + c.box.width + 1, height = c.box.y + c.box.height + 1;
    std::vector<uint32_t> image(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kGuard);
    PictureScaler scaler;
    scaler.Scale(picture, c.box, image.data(), width, c.smooth);
    EXPECT_EQ(scaler.Written(), (std::vector<Rows>{{0, c.box.height}}));
    scaler.Scale(picture, c.box, image.data(), width, c.smooth);
    EXPECT_TRUE(scaler.Written().empty());
    picture.pixels[static_cast<std::size_t>(c.changedRow) * c.width + 5] ^= 0xFFFFFFu;
    scaler.Scale(picture, c.box, image.data(), width, c.smooth);
    EXPECT_EQ(scaler.Written(), c.written);
    EXPECT_EQ(image, ScaledInto(picture, c.box, width, height, c.smooth));
    scaler.Forget();
    scaler.Scale(picture, c.box, image.data(), width, c.smooth);
    EXPECT_EQ(scaler.Written(), (std::vector<Rows>{{0, c.box.height}}));
    const Box moved{c.box.x - 1 + (c.box.x == 0 ? 1 : 0), c.box.y, c.box.width, c.box.height};
    if (moved == c.box) continue;
    scaler.Scale(picture, moved, image.data(), width, c.smooth);
    EXPECT_EQ(scaler.Written(), (std::vector<Rows>{{0, c.box.height}}));
  }
}

}  // namespace
