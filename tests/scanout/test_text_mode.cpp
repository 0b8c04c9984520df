// Text mode 03h: character cells, attributes, the cursor and the drawn font.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "machine/scanout/scanout.h"
#include "machine/scanout/text_font.h"

namespace {

using scanout::kCellHeight;
using scanout::kCellWidth;
using scanout::Picture;
using scanout::TextGlyph;

constexpr int kWidth = 640;

std::unique_ptr<pc::VideoState> TextScreen() {
  auto video = std::make_unique<pc::VideoState>();
  video->mode = pc::DisplayMode::Text;
  video->cursorRow = 24;
  video->cursorColumn = 79;
  return video;
}

void PutCell(pc::VideoState& video, int row, int column, uint8_t code, uint8_t attribute) {
  video.b800[(row * 80 + column) * 2] = code;
  video.b800[(row * 80 + column) * 2 + 1] = attribute;
}

uint32_t At(const Picture& picture, int x, int y) { return picture.pixels[y * picture.width + x]; }

bool Ink(uint8_t code, int r, int c) { return (TextGlyph(code)[r] >> (7 - c)) & 1; }

bool HasInk(uint8_t code) {
  for (uint8_t bits : TextGlyph(code)) {
    if (bits != 0) return true;
  }
  return false;
}

TEST(TextMode, CellLightsExactlyItsGlyphInLightGrey) {
  auto video = TextScreen();
  PutCell(*video, 3, 5, 'A', 0x07);
  Picture picture;
  scanout::ScanOut(*video, picture);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 400);
  ASSERT_EQ(picture.pixels.size(), 640u * 400u);
  ASSERT_TRUE(HasInk('A'));
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inCell = x / 8 == 5 && y / 16 == 3;
      const uint32_t want = inCell && Ink('A', y % 16, x % 8) ? 0xAAAAAA : 0x000000;
      ASSERT_EQ(At(picture, x, y), want) << "x " << x << " y " << y;
    }
  }
}

// Foreground from the low nibble, background from bits 4-6; the blink bit
// changes nothing.
TEST(TextMode, AttributeGivesForegroundAndBackground) {
  struct Case {
    uint8_t attribute;
    uint32_t ink, paper;
  };
  const Case cases[] = {
      {0x07, 0xAAAAAA, 0x000000}, {0x1E, 0xFFFF55, 0x0000AA}, {0x9E, 0xFFFF55, 0x0000AA},
      {0x70, 0x000000, 0xAAAAAA}, {0x4F, 0xFFFFFF, 0xAA0000}, {0xF6, 0xAA5500, 0xAAAAAA},
      {0x28, 0x555555, 0x00AA00}, {0x5D, 0xFF55FF, 0xAA00AA}, {0x3C, 0xFF5555, 0x00AAAA},
  };
  // The middle stroke of 'H' is inked across; its row 0 is paper.
  ASSERT_TRUE(Ink('H', 6, 3));
  ASSERT_FALSE(Ink('H', 0, 3));
  for (const Case& c : cases) {
    auto video = TextScreen();
    PutCell(*video, 10, 40, 'H', c.attribute);
    Picture picture;
    scanout::ScanOut(*video, picture);
    EXPECT_EQ(At(picture, 40 * 8 + 3, 10 * 16 + 6), c.ink) << std::hex << int(c.attribute);
    EXPECT_EQ(At(picture, 40 * 8 + 3, 10 * 16 + 0), c.paper) << std::hex << int(c.attribute);
  }
}

// A steady underline on rows 14-15 of the cursor's cell, in that cell's
// foreground; a cursor parked off the screen shows nowhere.
TEST(TextMode, CursorIsASteadyUnderlineInTheCellsForeground) {
  struct Case {
    uint8_t row, column;
    bool shown;
  };
  const Case cases[] = {{0, 0, true}, {12, 33, true}, {24, 79, true}, {25, 0, false}, {3, 80, false}};
  for (const Case& c : cases) {
    auto video = TextScreen();
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) PutCell(*video, row, column, ' ', 0x1E);
    }
    video->cursorRow = c.row;
    video->cursorColumn = c.column;
    Picture picture;
    scanout::ScanOut(*video, picture);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool underline = c.shown && x / 8 == c.column && y / 16 == c.row && y % 16 >= 14;
        ASSERT_EQ(At(picture, x, y), underline ? 0xFFFF55u : 0x0000AAu)
            << "cursor " << int(c.row) << "," << int(c.column) << " x " << x << " y " << y;
      }
    }
  }
}

// The row of the single horizontal line of C4h, or -1.
int LineRow(uint8_t code) {
  for (int r = 0; r < kCellHeight; ++r) {
    if (TextGlyph(code)[r] == 0xFF) return r;
  }
  return -1;
}

TEST(TextFont, HorizontalLineSpansTheCellAndNothingElse) {
  const int line = LineRow(0xC4);
  ASSERT_GE(line, 0);
  for (int r = 0; r < kCellHeight; ++r) {
    EXPECT_EQ(TextGlyph(0xC4)[r], r == line ? 0xFF : 0x00) << "row " << r;
  }
}

// D9h: one connected stroke from the left edge, on the row of the C4h line,
// up to the top edge; it touches neither the right nor the bottom edge.
TEST(TextFont, BottomRightCornerJoinsLeftEdgeAndTopEdge) {
  const int line = LineRow(0xC4);
  ASSERT_GE(line, 0);
  EXPECT_TRUE(Ink(0xD9, line, 0));
  bool topInk = false;
  for (int c = 0; c < kCellWidth; ++c) topInk = topInk || Ink(0xD9, 0, c);
  EXPECT_TRUE(topInk);
  for (int i = 0; i < kCellHeight; ++i) EXPECT_FALSE(Ink(0xD9, i, kCellWidth - 1)) << "right edge, row " << i;
  for (int i = 0; i < kCellWidth; ++i) EXPECT_FALSE(Ink(0xD9, kCellHeight - 1, i)) << "bottom edge, column " << i;

  // Flood the ink from the left end of the line: all of it must be reached.
  bool seen[kCellHeight][kCellWidth] = {};
  int stack[kCellHeight * kCellWidth][2];
  int top = 0;
  stack[top][0] = line;
  stack[top++][1] = 0;
  seen[line][0] = true;
  while (top > 0) {
    --top;
    const int r = stack[top][0], c = stack[top][1];
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      const int nr = r + step[0], nc = c + step[1];
      if (nr < 0 || nr >= kCellHeight || nc < 0 || nc >= kCellWidth || seen[nr][nc] || !Ink(0xD9, nr, nc)) continue;
      seen[nr][nc] = true;
      stack[top][0] = nr;
      stack[top++][1] = nc;
    }
  }
  for (int r = 0; r < kCellHeight; ++r) {
    for (int c = 0; c < kCellWidth; ++c) {
      EXPECT_EQ(seen[r][c], Ink(0xD9, r, c)) << "ink cut off from the stroke at row " << r << " column " << c;
    }
  }
}

// The detection screen's "<" C4h D9h: the shaft runs unbroken from the
// first column of C4h into the corner's upright, and the point of "<" lies
// on the shaft's row.
TEST(TextFont, EnterArrowReadsAsOneArrow) {
  auto video = TextScreen();
  const uint8_t arrow[] = {'<', 0xC4, 0xD9};
  for (int i = 0; i < 3; ++i) PutCell(*video, 3, 14 + i, arrow[i], 0x07);
  Picture picture;
  scanout::ScanOut(*video, picture);
  const int line = LineRow(0xC4);
  ASSERT_GE(line, 0);
  const int y = 3 * 16 + line;
  int upright = -1;
  for (int c = kCellWidth - 1; c >= 0; --c) {
    if (Ink(0xD9, 0, c)) upright = c;
  }
  ASSERT_GE(upright, 0);
  for (int x = 15 * 8; x <= 16 * 8 + upright; ++x) EXPECT_EQ(At(picture, x, y), 0xAAAAAAu) << "x " << x;
  for (int yy = 3 * 16; yy <= y; ++yy) EXPECT_EQ(At(picture, 16 * 8 + upright, yy), 0xAAAAAAu) << "y " << yy;

  int pointRow = -1;
  for (int c = 0; c < kCellWidth && pointRow < 0; ++c) {
    for (int r = 0; r < kCellHeight; ++r) {
      if (Ink('<', r, c)) {
        pointRow = r;
        break;
      }
    }
  }
  EXPECT_EQ(pointRow, line);
}

TEST(TextFont, EveryPrintableCharacterHasItsOwnShape) {
  EXPECT_FALSE(HasInk(' '));
  for (int a = 33; a <= 126; ++a) {
    EXPECT_TRUE(HasInk(static_cast<uint8_t>(a))) << char(a);
    for (int b = a + 1; b <= 126; ++b) {
      EXPECT_NE(TextGlyph(static_cast<uint8_t>(a)), TextGlyph(static_cast<uint8_t>(b)))
          << char(a) << " and " << char(b);
    }
  }
}

// 00h and FFh are blank as on the PC; any other code without a shape of its
// own is a hollow box unlike every printable character.
TEST(TextFont, UndrawnCodesShowABox) {
  EXPECT_FALSE(HasInk(0x00));
  EXPECT_FALSE(HasInk(0xFF));
  const scanout::GlyphRows& box = TextGlyph(0x01);
  ASSERT_TRUE(HasInk(0x01));
  for (int code : {0x02, 0x1F, 0x7F, 0x80, 0xB3, 0xC3, 0xDA, 0xFE}) {
    EXPECT_EQ(TextGlyph(static_cast<uint8_t>(code)), box) << std::hex << code;
  }
  for (int code = 32; code <= 126; ++code) EXPECT_NE(TextGlyph(static_cast<uint8_t>(code)), box) << char(code);
  EXPECT_NE(TextGlyph(0xC4), box);
  EXPECT_NE(TextGlyph(0xD9), box);
}

// Letters and digits keep rows 0-1 and the rightmost column free, so that
// neighbouring cells and lines never touch, and only the letters with
// descenders (and the tail of Q) go below the baseline on row 11.
TEST(TextFont, LettersAndDigitsKeepTheirMargins) {
  constexpr std::string_view descenders = "gjpqyQ";
  for (int code = 0; code < 256; ++code) {
    const bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (!alnum) continue;
    const scanout::GlyphRows& rows = TextGlyph(static_cast<uint8_t>(code));
    EXPECT_EQ(rows[0] | rows[1], 0) << char(code);
    for (int r = 0; r < kCellHeight; ++r) EXPECT_EQ(rows[r] & 0x01, 0) << char(code) << " row " << r;
    const bool below = (rows[12] | rows[13] | rows[14] | rows[15]) != 0;
    EXPECT_EQ(below, descenders.find(static_cast<char>(code)) != std::string_view::npos) << char(code);
    EXPECT_EQ(rows[15], 0) << char(code);
  }
}

}  // namespace
