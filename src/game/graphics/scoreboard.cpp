// The scoreboard: a bevelled grey bar with the two teams' shirt swatches,
// their names and scores, the half, and a dial that gains a dot a minute.
#include "game/graphics/scoreboard.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "math/exact.h"
#include "machine/pc/pc.h"
#include "game/resources/sprites.h"

namespace game {

ScoreboardRecord scoreboardPanel;

namespace {

constexpr int kLastDot = 45;
constexpr int kScreenWidth = 320;
constexpr int kPackedRowBytes = 80;
constexpr int kPlaneRowBytes = 40;
constexpr int kPlaneBytes = kPlaneRowBytes * kPanelRows;  // 960
constexpr int kDialColour = 3;

constexpr uint16_t kScoreboardSegment = 0x18E3;
constexpr uint16_t kPlacePanelAlloc = 0x0217;

// Colours of the grey bar, the same numbers on EGA and VGA.
constexpr uint8_t kBarGrey = 8, kBevelDark = 0, kBevelLight = 7;

// ---------------------------------------------------------------- byte layout

void FillByteRun(int y, int x1, int x2, uint8_t colour) {
  uint8_t* row = scoreboardPanel.image + (y - 1) * kScreenWidth;
  for (int x = x1; x <= x2; ++x) row[x - 1] = colour;
}

// Two pixels of each shirt colour in turn: the stripes of the kit.
void ByteSwatch(int x1, int x2, uint8_t a, uint8_t b) {
  for (int y = 5; y <= 20; ++y) {
    uint8_t* row = scoreboardPanel.image + (y - 1) * kScreenWidth;
    for (int x = x1; x <= x2; ++x) row[x - 1] = ((x - x1) % 4 < 2) ? a : b;
  }
}

void BuildBytePanel() {
  std::memset(scoreboardPanel.image, kBarGrey, PanelImageBytes(LayoutByte));
  for (int y = 1; y <= kPanelRows; ++y) {
    FillByteRun(y, 1, 4, kBevelDark);
    FillByteRun(y, 317, 320, kBevelLight);
  }
  FillByteRun(1, 1, 319, kBevelDark);
  FillByteRun(24, 2, 320, kBevelLight);
  FillByteRun(2, 1, 317, kBevelDark);
  FillByteRun(23, 4, 320, kBevelLight);
  const ColourTableRecord& kit = DefaultColourTable(LayoutByte);
  ByteSwatch(25, 104, kit[1][5], kit[1][6]);
  ByteSwatch(129, 208, kit[-1][5], kit[-1][6]);
  for (int y = 5; y <= 20; ++y) {
    FillByteRun(y, 265, 279, kBevelDark);
    FillByteRun(y, 264, 264, kBevelLight);
  }
  FillByteRun(5, 264, 279, kBevelLight);
}

// ---------------------------------------------------------------- planar layout

uint8_t* PlaneRow(int plane, int y) { return scoreboardPanel.image + plane * kPlaneBytes + (y - 1) * kPlaneRowBytes; }

void SetPlanarPixel(int x, int y, uint8_t colour) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> ((x - 1) % 8));
  for (int p = 0; p < 4; ++p) {
    uint8_t& cell = PlaneRow(p, y)[(x - 1) / 8];
    cell = ((colour >> p) & 1) ? (cell | bit) : (cell & ~bit);
  }
}

void BuildPlanarPanel() {
  // Grey 8 is plane 3 alone; its complement in all planes is the light 7.
  std::memset(scoreboardPanel.image, 0x00, 3 * kPlaneBytes);
  std::memset(scoreboardPanel.image + 3 * kPlaneBytes, 0xFF, kPlaneBytes);
  for (int y = 1; y <= 2; ++y) std::memset(PlaneRow(3, y), 0x00, kPlaneRowBytes);
  for (int p = 0; p < 4; ++p)
    for (int y = 23; y <= 24; ++y)
      for (int b = 0; b < kPlaneRowBytes; ++b) PlaneRow(p, y)[b] ^= 0xFF;
  for (int y = 3; y <= 22; ++y) {
    PlaneRow(3, y)[0] = 0x0F;
    for (int p = 0; p < 4; ++p) PlaneRow(p, y)[kPlaneRowBytes - 1] ^= 0x0F;
  }
  // The corners where the dark and the light edges meet on a slant.
  PlaneRow(3, 23)[0] = 0;
  PlaneRow(3, 24)[0] = 0;
  PlaneRow(3, 1)[kPlaneRowBytes - 1] = 0;
  PlaneRow(3, 2)[kPlaneRowBytes - 1] = 0;
  for (int p = 0; p < 3; ++p) {
    PlaneRow(p, 23)[0] = 0x1F;
    PlaneRow(p, 24)[0] = 0x7F;
    PlaneRow(p, 1)[kPlaneRowBytes - 1] = 0x01;
    PlaneRow(p, 2)[kPlaneRowBytes - 1] = 0x07;
  }
  const ColourTableRecord& kit = DefaultColourTable(LayoutPlanar);
  const auto swatch = [](int firstByte, int lastByte, uint8_t a, uint8_t b) {
    for (int p = 0; p < 4; ++p) {
      const uint8_t cell = static_cast<uint8_t>((((a >> p) & 1) ? 0xCC : 0) + (((b >> p) & 1) ? 0x33 : 0));
      for (int y = 5; y <= 20; ++y)
        for (int byte = firstByte; byte <= lastByte; ++byte) PlaneRow(p, y)[byte - 1] = cell;
    }
  };
  swatch(4, 13, kit[1][5], kit[1][6]);
  swatch(17, 26, kit[-1][5], kit[-1][6]);
  for (int y = 6; y <= 20; ++y) {
    for (int x = 266; x <= 280; ++x) SetPlanarPixel(x, y, kBevelDark);
    SetPlanarPixel(265, y, kBevelLight);
  }
  for (int x = 265; x <= 280; ++x) SetPlanarPixel(x, 5, kBevelLight);
}

// ---------------------------------------------------------------- packed layout

uint8_t* PackedRow(int y) { return scoreboardPanel.image + (y - 1) * kPackedRowBytes; }

void BuildPackedPanel(bool hercules) {
  // On Hercules a packed colour is a pair of dots; alternating the pair from
  // row to row keeps the grey from showing as vertical lines.
  for (int y = 3; y <= 22; ++y) {
    const uint8_t grey = (hercules && y % 2 == 0) ? 0xAA : 0x55;
    std::memset(PackedRow(y) + 1, grey, 78);
  }
  for (int y = 1; y <= kPanelRows; ++y) {
    PackedRow(y)[0] = 0x00;
    PackedRow(y)[79] = 0xFF;
  }
  std::memset(PackedRow(1), 0x00, kPackedRowBytes);
  std::memset(PackedRow(2), 0x00, kPackedRowBytes);
  std::memset(PackedRow(23), 0xFF, kPackedRowBytes);
  std::memset(PackedRow(24), 0xFF, kPackedRowBytes);
  PackedRow(23)[0] = 0x03;
  PackedRow(24)[0] = 0x3F;
  PackedRow(1)[79] = 0x03;
  PackedRow(2)[79] = 0x3F;
  std::memset(PackedRow(5) + 66, 0xFF, 4);
  for (int y = 6; y <= 20; ++y) {
    PackedRow(y)[66] = 0xC0;
    std::memset(PackedRow(y) + 67, 0x00, 3);
  }
  // Four colours are too few to keep the kit apart from the bar, so these
  // swatches show the colours chosen on the setup screen.
  const auto cell = [](int row) {
    return static_cast<uint8_t>((spriteTables.colours[row][5] & 3) * 0x50 + (spriteTables.colours[row][6] & 3) * 0x05);
  };
  for (int y = 5; y <= 20; ++y) {
    std::memset(PackedRow(y) + 6, cell(1), 20);
    std::memset(PackedRow(y) + 32, cell(-1), 20);
  }
}

// Right-aligned in two characters; a hundred goals or more are written whole.
std::string ScoreText(int16_t score) {
  std::string text = std::to_string(score);
  if (text.size() < 2) text.insert(0, 2 - text.size(), ' ');
  return text;
}

}  // namespace

void ComputeClockDots() {
  // Six degrees a minute, clockwise from the top, projected onto the edge of
  // the 12 x 12 square inside the dial box.
  for (int i = 0; i <= kLastDot; ++i) {
    const double angle = i * 3.14159 / 30;
    const long a = std::lround(exact::Sin(angle) * 10000);
    const long b = std::lround(-exact::Cos(angle) * 10000);
    if (std::labs(a) > std::labs(b)) {
      scoreboardPanel.clockDotY[i] =
          static_cast<int16_t>(std::lround(static_cast<double>(b) / static_cast<double>(std::labs(a)) * 5.5 + 12.5));
      scoreboardPanel.clockDotX[i] = a > 0 ? 278 : 267;
    } else {
      scoreboardPanel.clockDotX[i] =
          static_cast<int16_t>(std::lround(static_cast<double>(a) / static_cast<double>(std::labs(b)) * 5.5 + 272.5));
      scoreboardPanel.clockDotY[i] = b > 0 ? 18 : 7;
    }
  }
}

void BuildPanel() {
  if (scoreboardPanel.image == nullptr)
    scoreboardPanel.image = static_cast<uint8_t*>(
        pc::HeapAlloc(PanelImageBytes(videoCard.profile.bufferLayout), kScoreboardSegment, kPlacePanelAlloc));
  switch (videoCard.profile.bufferLayout) {
    case LayoutByte: BuildBytePanel(); break;
    case LayoutPlanar: BuildPlanarPanel(); break;
    default: BuildPackedPanel(videoCard.adapter == AdapterHgc); break;
  }
}

void ShowScoreboard(std::string_view name1, std::string_view name2, int16_t score1, int16_t score2, int16_t half) {
  for (int y = 1; y <= kPanelRows; ++y) {
    switch (videoCard.profile.bufferLayout) {
      case LayoutByte: PutScreenRow(static_cast<int16_t>(y), scoreboardPanel.image + (y - 1) * kScreenWidth); break;
      case LayoutPlanar: {
        // The screen row wants its four planes side by side.
        std::array<uint8_t, 4 * kPlaneRowBytes> row;
        for (int p = 0; p < 4; ++p) std::memcpy(row.data() + p * kPlaneRowBytes, PlaneRow(p, y), kPlaneRowBytes);
        PutScreenRow(static_cast<int16_t>(y), row.data());
        break;
      }
      default: PutScreenRow(static_cast<int16_t>(y), PackedRow(y)); break;
    }
  }
  DrawTextOutlined(31, 8, 70, videoCard.profile.textColour, videoCard.profile.textBackColour, name1);
  DrawTextOutlined(135, 8, 70, videoCard.profile.textColour, videoCard.profile.textBackColour, name2);
  DrawText(106, 8, 16, videoCard.profile.textColour, ScoreText(score1));
  DrawText(210, 8, 16, videoCard.profile.textColour, ScoreText(score2));
  DrawTextOutlined(285, 8, 12, videoCard.profile.textColour, videoCard.profile.textBackColour, half == 1 ? "I" : "II");
  // The copy has wiped the dial: put back the minutes already shown.
  const int16_t last =
      scoreboardPanel.clockDots < 0 ? 0 : (scoreboardPanel.clockDots > kLastDot ? kLastDot : scoreboardPanel.clockDots);
  for (int16_t i = 0; i <= last; ++i) PlotClockDot(i);
}

void PlotClockDot(int16_t n) {
  if (n < 0 || n > kLastDot) return;  // there is no dot for it on the dial
  scoreboardPanel.clockDots = n;
  PutPixel(scoreboardPanel.clockDotX[n], scoreboardPanel.clockDotY[n], kDialColour);
}

}  // namespace game
