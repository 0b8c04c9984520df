// Graphics-mode text: the 8 x 10 glyphs of the font file, pixel by pixel,
// with the characters pushed closer together when a string would be wider
// than the room it is given.
#include "game/graphics/text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "game/graphics/video.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"

namespace game {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 10;
constexpr int kLastGlyphCode = 122;  // the font file holds no glyph above this
constexpr int kFirstGlyphOffset = 14;
// Strings were Pascal strings: nothing longer than this reaches the drawing.
constexpr std::size_t kMaxTextLength = 255;

// Left edges are spread evenly over the width when the text would not fit
// at full width; the fraction of each edge goes to the nearest pixel.
struct Spacing {
  int count;
  double step;
};

Spacing SpacingOf(int16_t width, std::string_view text) {
  const int n = static_cast<int>(text.size() < kMaxTextLength ? text.size() : kMaxTextLength);
  double step = kCellWidth;
  if (n * kCellWidth > width) step = static_cast<double>(width) / n;
  return {n, step};
}

// Offset of character i (0-based) from the first one's left edge.
int EdgeOffset(const Spacing& s, int i) { return static_cast<int>(std::lround(i * s.step)); }

// The 10 glyph rows of a character, or nullptr for codes without a glyph.
const uint8_t* GlyphOf(char c) {
  const int code = static_cast<unsigned char>(c);
  if (code > kLastGlyphCode) return nullptr;
  return spriteTables.font.data() + kFirstGlyphOffset + kCellHeight * code;
}

bool GlyphBit(const uint8_t* glyph, int r, int q) { return (glyph[r] & (0x80 >> q)) != 0; }

// Coordinates far outside the screen must not wrap back onto it on their
// way to PutPixel's 16-bit arguments.
void Plot(int x, int y, int16_t colour) {
  constexpr int lo = std::numeric_limits<int16_t>::min(), hi = std::numeric_limits<int16_t>::max();
  if (x < lo || x > hi || y < lo || y > hi) return;
  PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), colour);
}

}  // namespace

void DrawText(int16_t x, int16_t y, int16_t width, int16_t colour, std::string_view text) {
  const Spacing s = SpacingOf(width, text);
  for (int i = 0; i < s.count; ++i) {
    const uint8_t* glyph = GlyphOf(text[static_cast<std::size_t>(i)]);
    if (glyph == nullptr) continue;
    const int left = x + EdgeOffset(s, i);
    for (int r = 0; r < kCellHeight; ++r) {
      if (glyph[r] == 0) continue;
      for (int q = 0; q < kCellWidth; ++q)
        if (GlyphBit(glyph, r, q)) Plot(left + q, y + r, colour);
    }
  }
}

void DrawTextOpaque(int16_t x, int16_t y, int16_t width, int16_t colour, int16_t backColour, std::string_view text) {
  const Spacing s = SpacingOf(width, text);
  for (int i = 0; i < s.count; ++i) {
    const uint8_t* glyph = GlyphOf(text[static_cast<std::size_t>(i)]);
    if (glyph == nullptr) continue;
    const int left = x + EdgeOffset(s, i);
    // Background only where the previous character's cell does not reach, so
    // squeezed text never rubs out its left neighbour.
    const int advance = i == 0 ? kCellWidth : EdgeOffset(s, i) - EdgeOffset(s, i - 1);
    for (int r = 0; r < kCellHeight; ++r)
      for (int q = 0; q < kCellWidth; ++q) {
        if (GlyphBit(glyph, r, q))
          Plot(left + q, y + r, colour);
        else if (q + advance > kCellWidth - 1)
          Plot(left + q, y + r, backColour);
      }
  }
}

void DrawTextOutlined(int16_t x, int16_t y, int16_t width, int16_t colour, int16_t backColour, std::string_view text) {
  const Spacing s = SpacingOf(width, text);
  for (int i = 0; i < s.count; ++i) {
    const uint8_t* glyph = GlyphOf(text[static_cast<std::size_t>(i)]);
    if (glyph == nullptr) continue;
    const int left = x + EdgeOffset(s, i);
    // One pixel of background all round the ink, diagonals included, so the
    // names stay readable over the striped swatches.
    for (int r = -1; r <= kCellHeight; ++r)
      for (int q = -1; q <= kCellWidth; ++q) {
        const bool inside = r >= 0 && r < kCellHeight && q >= 0 && q < kCellWidth;
        if (inside && GlyphBit(glyph, r, q)) {
          Plot(left + q, y + r, colour);
          continue;
        }
        bool touches = false;
        for (int rr = r - 1; rr <= r + 1 && !touches; ++rr) {
          if (rr < 0 || rr >= kCellHeight) continue;
          for (int qq = q - 1; qq <= q + 1; ++qq)
            if (qq >= 0 && qq < kCellWidth && GlyphBit(glyph, rr, qq)) {
              touches = true;
              break;
            }
        }
        if (touches) Plot(left + q, y + r, backColour);
      }
  }
}

}  // namespace game
