// make_pitches: paints the game's pitch pictures and writes them as pitch
// files into a folder.
//
//   make_pitches DIR [--preview PNGDIR]
//
// Every pitch is painted with the game's own perspective (PitchToScreen):
// a point (x, y) of the pitch on the grass lies at image row groundRow - 25
// and image pixel pixel + 6, the foot point of a figure whose picture's left
// edge PitchToScreen gives; a point at height h lies 10 h rows higher, as the
// ball is lifted. So the painted lines, goals and corner flags lie exactly
// where the play puts the touchlines, goal lines and goals.
//
// With --preview, each pitch is also written as PNG pictures as the EGA, the
// VGA and the CGA show it (NAME-ega.png, NAME-vga.png, NAME-cga.png), at
// twice the size and about the screen's aspect.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "ega_palette.h"
#include "game/graphics/sprite_queue.h"
#include "math/exact.h"
#include "pitch_codec.h"
#include "game/play/pitch.h"
#include "png_io.h"

using namespace game;

namespace {

using namespace pitchart;

// File colours by name.
constexpr uint8_t Black = 0;
constexpr uint8_t Blue = 1;
constexpr uint8_t Green = 2;
constexpr uint8_t Cyan = 3;
constexpr uint8_t Red = 4;
[[maybe_unused]] constexpr uint8_t Magenta = 5;
constexpr uint8_t Brown = 6;
constexpr uint8_t LightGrey = 7;
constexpr uint8_t DarkGrey = 8;
constexpr uint8_t LightBlue = 9;
constexpr uint8_t LightGreen = 10;
[[maybe_unused]] constexpr uint8_t LightCyan = 11;
constexpr uint8_t LightRed = 12;
[[maybe_unused]] constexpr uint8_t LightMagenta = 13;
constexpr uint8_t Yellow = 14;
constexpr uint8_t White = 15;

struct Canvas {
  std::vector<uint8_t> px = std::vector<uint8_t>(kPitchPixels, Black);
  void Set(int col, int row, uint8_t colour) {
    if (col >= 0 && col < kPitchWidth && row >= 0 && row < kPitchHeight) px[row * kPitchWidth + col] = colour;
  }
  uint8_t Get(int col, int row) const {
    if (col < 0 || col >= kPitchWidth || row < 0 || row >= kPitchHeight) return Black;
    return px[row * kPitchWidth + col];
  }
};

// ---------------------------------------------------------------- perspective
// The foot point of a figure picture is its column 7: the feet of the running
// figure stand in columns 8-9 as drawn and 5-6 mirrored, around that column.
constexpr int kFootColumn = 6;
constexpr int kFirstScreenRow = 25;

struct Spot {
  int col;
  int row;
};

Spot Ground(double x, double y, double h = 0.0) {
  const ScreenPoint p = PitchToScreen(x, y);
  return {p.pixel + kFootColumn, p.groundRow - kFirstScreenRow - static_cast<int>(std::lround(10.0 * h))};
}

// The pitch point seen at the middle of image pixel (col, row) on the ground.
struct PitchPoint {
  double x;
  double y;
};
PitchPoint PitchAt(double col, double row) {
  const double rowReal = row + kFirstScreenRow;
  const double y = 138.0 * (rowReal - 107.0) / (400.0 + rowReal - 107.0);
  const double x = (col - (345 + kFootColumn)) / (rowReal / 80.0 + 5.0);
  return {x, y};
}

// The image row of the ground at pitch distance y.
int RowOfY(double y) { return Ground(0.0, y).row; }

// Samples a two-thousandth of a unit apart: every pixel that a line or arc
// passes through is painted, so that wherever the play puts a point of the
// line, the picture shows the line there.
constexpr double kSamplesPerUnit = 2000.0;

// A line on the pitch from (x0, y0, h0) to (x1, y1, h1).
void Line(Canvas& c, double x0, double y0, double h0, double x1, double y1, double h1, uint8_t colour) {
  const double length = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (h1 - h0) * (h1 - h0));
  const int steps = static_cast<int>(std::ceil(length * kSamplesPerUnit)) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const Spot s = Ground(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, h0 + (h1 - h0) * t);
    c.Set(s.col, s.row, colour);
  }
}
void GroundLine(Canvas& c, double x0, double y0, double x1, double y1, uint8_t colour) {
  Line(c, x0, y0, 0.0, x1, y1, 0.0, colour);
}

// An arc of a circle on the ground, angles in radians from the +x axis
// towards +y, keeping only the points that `keep` accepts.
void Arc(Canvas& c, double cx, double cy, double r, double a0, double a1, uint8_t colour,
         const std::function<bool(double, double)>& keep = nullptr) {
  const int steps = static_cast<int>(std::ceil(std::abs(a1 - a0) * r * kSamplesPerUnit)) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    const double x = cx + r * exact::Cos(a), y = cy + r * exact::Sin(a);
    if (keep && !keep(x, y)) continue;
    const Spot s = Ground(x, y);
    c.Set(s.col, s.row, colour);
  }
}

// A spot: three pixels wide, two rows high near the viewer.
void Dot(Canvas& c, double x, double y, uint8_t colour) {
  const Spot s = Ground(x, y);
  for (int d = -1; d <= 1; ++d) c.Set(s.col + d, s.row, colour);
  if (y > -5) c.Set(s.col, s.row - 1, colour);
}

// ---------------------------------------------------------------- chance
struct Dice {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// ---------------------------------------------------------------- a little font
// Capitals three pixels wide and five high, for the advertising boards.
struct Glyph {
  char letter;
  const char* rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}}, {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}}, {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "##.", "#..", "##.", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}}, {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}}, {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}}, {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
};

const Glyph* GlyphOf(char letter) {
  for (const Glyph& g : kGlyphs) {
    if (g.letter == letter) return &g;
  }
  return nullptr;
}

int TextWidth(const std::string& text) { return static_cast<int>(text.size()) * 4 - 1; }

void Text(Canvas& c, int col, int row, const std::string& text, uint8_t colour) {
  for (char letter : text) {
    if (const Glyph* g = GlyphOf(letter)) {
      for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 3; ++k) {
          if (g->rows[r][k] == '#') c.Set(col + k, row + r, colour);
        }
      }
    }
    col += 4;
  }
}

// ---------------------------------------------------------------- the pitch
// The places of the surroundings, as pitch distances from the halfway line
// across (y) and as image rows.
constexpr double kBoardY = -25.0;  // the advertising boards behind the far touchline
constexpr double kBoardHeight = 0.7;
constexpr double kTrackY = 24.4;   // the running track begins on the near side
constexpr double kNetDepth = 2.5;  // the goal's net reaches this far behind the goal line
constexpr double kNetBackHeight = 1.6;

struct Style {
  std::string name;
  uint32_t seed;
  // The ground colour at image pixel (col, row), pitch point p.
  std::function<uint8_t(int col, int row, PitchPoint p, Dice& dice)> ground;
  uint8_t line;        // the painted lines
  uint8_t lineShadow;  // beside the posts, so that they stand out from the ground
  uint8_t net;
  uint8_t post;
  uint8_t track;
  uint8_t trackLine;
  uint8_t kerb;
  // The crowd's clothes and faces, drawn at random.
  std::vector<uint8_t> crowd;
  std::vector<uint8_t> faces;
  uint8_t stand;  // the concrete of the terraces
  uint8_t standShade;
  uint8_t roof;
  uint8_t flag;
  bool floodlights = false;
  bool snowBanks = false;
};

// The mowing pattern: bands across the pitch, 5 units wide, counted from the
// left goal line.
int Band(PitchPoint p) { return static_cast<int>(std::floor((p.x + kGoalLineX) / 5.0)); }

bool Checker(int col, int row) { return ((col + row) & 1) == 0; }

// Ordered dithering: colour b on the share t (0..1) of the pixels, a on the
// rest, spread evenly by a 4 x 4 threshold matrix, so that shades blend
// without noise.
uint8_t Dither(int col, int row, double t, uint8_t a, uint8_t b) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return t * 16.0 > kBayer[row & 3][col & 3] + 0.5 ? b : a;
}

// Smooth noise 0..1 over the pitch: random heights on a grid of the given
// spacing, blended between the grid points.
double Noise(double x, double y, double spacing, uint32_t seed) {
  auto at = [seed](int i, int j) {
    uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  const double u = x / spacing, v = y / spacing;
  const int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
  auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
  const double fu = smooth(u - i), fv = smooth(v - j);
  const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * fu;
  const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fu;
  return top + (bottom - top) * fv;
}

double Square(double v) { return v * v; }

// How worn the ground is, 0..1: most in front of the goals and round the
// centre spot, where the play goes most.
double Wear(PitchPoint p) {
  const double mouth = std::max(0.0, 1.0 - Square((std::abs(p.x) - 41.5) / 7.0) - Square(p.y / 8.0));
  const double middle = std::max(0.0, 1.0 - Square(p.x / 9.0) - Square(p.y / 10.0));
  const double lane = std::abs(p.x) < kGoalLineX ? std::max(0.0, 0.45 - Square(p.y / 7.0)) : 0.0;
  return std::max({mouth, middle, lane});
}

bool OnThePitch(PitchPoint p) { return std::abs(p.x) <= kGoalLineX && std::abs(p.y) <= kTouchLineY; }

uint8_t Pick(const std::vector<uint8_t>& colours, Dice& dice) {
  return colours[static_cast<std::size_t>(dice.Below(static_cast<int>(colours.size())))];
}

void PaintGround(Canvas& c, const Style& s, Dice& dice) {
  for (int row = 0; row < kPitchHeight; ++row) {
    for (int col = 0; col < kPitchWidth; ++col) {
      c.Set(col, row, s.ground(col, row, PitchAt(col, row), dice));
    }
  }
}

void PaintTrack(Canvas& c, const Style& s, Dice& dice) {
  const int top = RowOfY(kTrackY);
  for (int row = top; row < kPitchHeight; ++row) {
    for (int col = 0; col < kPitchWidth; ++col) c.Set(col, row, s.track);
  }
  for (int col = 0; col < kPitchWidth; ++col) c.Set(col, top, s.kerb);
  // The lanes.
  for (double y : {25.2, 26.0}) {
    const int row = RowOfY(y);
    for (int col = 0; col < kPitchWidth; ++col) c.Set(col, row, s.trackLine);
  }
  if (s.snowBanks) {
    // Snow cleared off the pitch lies in banks along the track.
    for (int col = 0; col < kPitchWidth; ++col) {
      const double wave = 2.2 + 1.6 * exact::Sin(col * 0.07) + 0.8 * exact::Sin(col * 0.23 + 1.0);
      const int height = static_cast<int>(std::lround(wave)) + dice.Below(2);
      for (int r = 0; r < height + 2; ++r) {
        const int row = kPitchHeight - 1 - r;
        c.Set(col, row, r == height + 1 ? LightGrey : White);
      }
      if (dice.Below(5) == 0) c.Set(col, kPitchHeight - 1 - height, LightGrey);
    }
  }
}

void PaintStands(Canvas& c, const Style& s, Dice& dice) {
  const int boardBottom = RowOfY(kBoardY);
  const int boardTop = boardBottom - static_cast<int>(std::lround(10.0 * kBoardHeight)) + 1;
  // Terraces from the top of the picture down to the boards: on each step a
  // row of heads over two rows of shirts, then the step's edge.
  constexpr int kStepRows = 4;
  for (int row = 0; row < boardTop; ++row) {
    for (int col = 0; col < kPitchWidth; ++col) c.Set(col, row, s.stand);
  }
  const int steps = boardTop / kStepRows;
  for (int step = 0; step < steps; ++step) {
    const int headRow = boardTop - kStepRows * (steps - step);
    for (int col = 0; col < kPitchWidth; ++col) c.Set(col, headRow + 3, s.standShade);
    // Spectators two pixels wide, shoulder to shoulder, each step's seats
    // half a seat along from the step below.
    for (int left = -(step % 2) * 2; left < kPitchWidth; left += 3) {
      if ((left + 37) % 96 < 5) {
        // The aisles' stairs.
        for (int k = 0; k < 3; ++k) c.Set(left + k, headRow + 1, s.standShade);
        continue;
      }
      if (dice.Below(14) == 0) continue;  // an empty seat
      const uint8_t face = dice.Below(4) == 0 ? Pick(s.faces, dice) : s.faces[0];
      const uint8_t shirt = Pick(s.crowd, dice);
      const int lean = dice.Below(3) == 0 ? 1 : 0;
      c.Set(left + lean, headRow, face);
      for (int k = 0; k < 3; ++k) c.Set(left + k, headRow + 1, shirt);
      c.Set(left, headRow + 2, shirt);
      c.Set(left + 1, headRow + 2, shirt);
      // Now and then a scarf held up or a raised arm.
      if (dice.Below(9) == 0) c.Set(left + 2 - lean, headRow, shirt);
    }
  }
  // The roof's edge over the top step.
  const int roofRows = boardTop - kStepRows * steps;
  for (int row = 0; row < roofRows; ++row) {
    for (int col = 0; col < kPitchWidth; ++col) c.Set(col, row, s.roof);
  }
  if (s.floodlights) {
    // Lamps under the roof light the night pitch.
    for (int col = 20; col < kPitchWidth; col += 60) {
      for (int k = 0; k < 10; ++k) c.Set(col + k, 0, k % 3 == 2 ? s.roof : Yellow);
      for (int k = 0; k < 10; ++k) c.Set(col + k, 1, k % 3 == 2 ? s.roof : White);
    }
  }

  // The advertising boards: panels of the sponsors' names.
  struct Panel {
    const char* text;
    uint8_t back;
    uint8_t ink;
  };
  const Panel panels[] = {
      {"FUDBAL", Blue, White}, {"PIVO", Red, Yellow},   {"KAFA", White, Red},  {"RADIO", Black, Yellow},
      {"SPORT", Yellow, Blue}, {"BANKA", Green, White}, {"AUTO", White, Blue}, {"ZAMBRO", Red, White},
      {"KINO", Blue, Yellow},  {"SOK", Yellow, Red},    {"TV", Black, White},  {"GOL", White, Black},
  };
  const int panelWidth = 48;
  int k = 0;
  for (int left = -16; left < kPitchWidth; left += panelWidth, ++k) {
    const Panel& p = panels[static_cast<std::size_t>(k) % std::size(panels)];
    for (int row = boardTop; row <= boardBottom; ++row) {
      for (int col = left; col < left + panelWidth; ++col) c.Set(col, row, p.back);
    }
    for (int col = left; col < left + panelWidth; ++col) c.Set(col, boardTop, LightGrey);
    for (int row = boardTop; row <= boardBottom; ++row) c.Set(left, row, DarkGrey);
    const int textRow = boardTop + (boardBottom - boardTop - 5) / 2 + 1;
    Text(c, left + (panelWidth - TextWidth(p.text)) / 2, textRow, p.text, p.ink);
  }
}

void PaintMarkings(Canvas& c, const Style& s) {
  const uint8_t w = s.line;
  GroundLine(c, -kGoalLineX, -kTouchLineY, kGoalLineX, -kTouchLineY, w);
  GroundLine(c, -kGoalLineX, kTouchLineY, kGoalLineX, kTouchLineY, w);
  GroundLine(c, 0, -kTouchLineY, 0, kTouchLineY, w);
  Arc(c, 0, 0, 9, 0, 2 * M_PI, w);
  Dot(c, 0, 0, w);
  for (int side : {-1, 1}) {
    const double g = kGoalLineX * side;
    GroundLine(c, g, -kTouchLineY, g, kTouchLineY, w);
    // Penalty area: 16 deep, 22 wide.
    const double area = kPenaltyAreaX * side;
    GroundLine(c, area, -kPenaltyAreaY, area, kPenaltyAreaY, w);
    GroundLine(c, area, -kPenaltyAreaY, g, -kPenaltyAreaY, w);
    GroundLine(c, area, kPenaltyAreaY, g, kPenaltyAreaY, w);
    // Goal area.
    GroundLine(c, 40.0 * side, -9, 40.0 * side, 9, w);
    GroundLine(c, 40.0 * side, -9, g, -9, w);
    GroundLine(c, 40.0 * side, 9, g, 9, w);
    Dot(c, kPenaltySpotX * side, 0, w);
    // The arc outside the penalty area, 9 from the spot.
    Arc(c, kPenaltySpotX * side, 0, 9, 0, 2 * M_PI, w, [side](double x, double) { return side * x < kPenaltyAreaX; });
    // Corner arcs.
    for (int across : {-1, 1}) {
      Arc(c, g, kTouchLineY * across, 1.2, 0, 2 * M_PI, w, [](double x, double y) { return OnThePitch({x, y}); });
    }
  }
}

// The goal at x = 45 side: the posts, the crossbar and the net behind the
// goal line.
void PaintGoal(Canvas& c, const Style& s, int side) {
  const double g = kGoalLineX * side;
  const double back = (kGoalLineX + kNetDepth) * side;
  const double post = kGoalPostY, bar = kCrossbarZ;
  // The net: its far side, its back, its roof and its near side, as cords
  // far enough apart to see the grass through them.
  auto sideNet = [&](double y) {
    for (double d = 0.0; d <= kNetDepth + 1e-9; d += kNetDepth / 4) {
      const double x = (kGoalLineX + d) * side;
      Line(c, x, y, 0, x, y, bar + (kNetBackHeight - bar) * d / kNetDepth, s.net);
    }
    for (double h = 0.0; h <= bar + 1e-9; h += 0.4) {
      Line(c, g, y, h, back, y, std::min(h, kNetBackHeight), s.net);
    }
  };
  sideNet(-post);
  for (double h = 0.0; h <= kNetBackHeight + 1e-9; h += 0.4) Line(c, back, -post, h, back, post, h, s.net);
  for (double y = -post; y <= post + 1e-9; y += 2.0) Line(c, back, y, 0, back, y, kNetBackHeight, s.net);
  for (double y = -post; y <= post + 1e-9; y += 2.0) Line(c, g, y, bar, back, y, kNetBackHeight, s.net);
  Line(c, back, -post, kNetBackHeight, back, post, kNetBackHeight, s.net);
  sideNet(post);
  // The frame: two posts and the crossbar, each two pixels wide, with a dark
  // edge on the outside so that they show against any ground.
  for (int across : {-1, 1}) {
    const Spot foot = Ground(g, post * across), top = Ground(g, post * across, bar);
    for (int row = top.row; row <= foot.row; ++row) {
      c.Set(foot.col + side, row, s.lineShadow);
      c.Set(foot.col - 2 * side, row, s.lineShadow);
      c.Set(foot.col, row, s.post);
      c.Set(foot.col - side, row, s.post);
    }
  }
  Line(c, g, -post, bar + 0.1, g, post, bar + 0.1, s.lineShadow);
  Line(c, g, -post, bar, g, post, bar, s.post);
  Line(c, g, -post, bar - 0.1, g, post, bar - 0.1, s.post);
}

// A pole 1.6 high at each corner with a pennant flying away from the pitch.
void PaintCornerFlags(Canvas& c, const Style& s) {
  for (int side : {-1, 1}) {
    for (int across : {-1, 1}) {
      const double x = kGoalLineX * side, y = kTouchLineY * across;
      const Spot foot = Ground(x, y), top = Ground(x, y, 1.6);
      for (int row = top.row; row <= foot.row; ++row) c.Set(foot.col, row, s.line);
      for (int r = 0; r < 3; ++r) {
        for (int k = 1; k <= 3 - r; ++k) c.Set(foot.col + side * k, top.row + r, s.flag);
      }
    }
  }
}

Canvas Paint(const Style& s) {
  Canvas c;
  Dice dice{s.seed};
  PaintGround(c, s, dice);
  PaintTrack(c, s, dice);
  PaintStands(c, s, dice);
  PaintMarkings(c, s);
  for (int side : {-1, 1}) PaintGoal(c, s, side);
  PaintCornerFlags(c, s);
  return c;
}

// ---------------------------------------------------------------- the pitches
std::vector<Style> Styles() {
  std::vector<Style> styles;

  // Summer grass, freshly mown in bands.
  Style trava;
  trava.name = "TRAVA";
  trava.seed = 1;
  trava.ground = [](int col, int row, PitchPoint p, Dice&) -> uint8_t {
    if (Band(p) % 2 == 0) return Green;
    return Checker(col, row) ? LightGreen : Green;
  };
  trava.line = White;
  trava.lineShadow = Green;
  trava.net = LightGrey;
  trava.post = White;
  trava.track = Red;
  trava.trackLine = White;
  trava.kerb = LightGrey;
  trava.crowd = {Red, Blue, White, Yellow, LightBlue, Black, LightRed, Green, LightGrey};
  trava.faces = {LightRed, Black, Brown};
  trava.stand = LightGrey;
  trava.standShade = DarkGrey;
  trava.roof = DarkGrey;
  trava.flag = LightRed;
  styles.push_back(trava);

  // Rain-soaked: the goalmouths and the middle are mud.
  Style blato = trava;
  blato.name = "BLATO";
  blato.seed = 2;
  blato.ground = [](int col, int row, PitchPoint p, Dice&) -> uint8_t {
    const double mud = Wear(p) * 0.9 + 0.55 * Noise(p.x, p.y, 2.5, 7) + 0.25 * Noise(p.x, p.y, 0.8, 8) - 0.45;
    if (mud > 0.62) return Dither(col, row, std::min(0.5, (mud - 0.62) * 2.0), DarkGrey, Black);
    if (mud > 0.35) return Dither(col, row, (mud - 0.35) / 0.27, Green, DarkGrey);
    return Band(p) % 2 == 1 ? Dither(col, row, 0.4, Green, LightGreen) : Green;
  };
  blato.line = LightGrey;
  blato.lineShadow = DarkGrey;
  blato.crowd = {DarkGrey, Blue, Black, LightGrey, Red, Cyan};
  blato.faces = {LightRed, Black};
  styles.push_back(blato);

  // Winter: the pitch under packed snow, the lines painted blue.
  Style sneg = trava;
  sneg.name = "SNEG";
  sneg.seed = 3;
  sneg.ground = [](int col, int row, PitchPoint p, Dice&) -> uint8_t {
    // Trodden grey where the play goes and in the roller's bands, slush
    // where it is worst.
    const double trodden = 0.75 * Wear(p) + 0.35 * Noise(p.x, p.y, 3.0, 11) + (Band(p) % 2 == 1 ? 0.2 : 0.0) - 0.2;
    if (trodden > 0.75) return Dither(col, row, std::min(0.4, (trodden - 0.75) * 1.5), LightGrey, DarkGrey);
    if (trodden > 0.1) return Dither(col, row, std::min(1.0, (trodden - 0.1) / 0.65), White, LightGrey);
    return White;
  };
  sneg.line = Blue;
  sneg.lineShadow = DarkGrey;
  sneg.net = DarkGrey;
  sneg.post = White;
  sneg.track = LightGrey;
  sneg.trackLine = LightGrey;
  sneg.kerb = DarkGrey;
  sneg.crowd = {Red, Blue, DarkGrey, White, Black, LightRed, Yellow};
  sneg.faces = {LightRed, White, Black};
  sneg.flag = Red;
  sneg.snowBanks = true;
  styles.push_back(sneg);

  // A night match under floodlights: the pitch lit, all round it dark.
  Style noc = trava;
  noc.name = "NOC";
  noc.seed = 4;
  noc.ground = [](int col, int row, PitchPoint p, Dice&) -> uint8_t {
    if (!OnThePitch(p)) return Dither(col, row, 0.25, Green, Black);
    return Band(p) % 2 == 1 ? Dither(col, row, 0.25, Green, LightGreen) : Green;
  };
  noc.crowd = {DarkGrey, Blue, Black, Red, Black, DarkGrey, White};
  noc.faces = {Black, DarkGrey, LightRed};
  noc.stand = DarkGrey;
  noc.standShade = Black;
  noc.roof = Black;
  noc.floodlights = true;
  styles.push_back(noc);
  return styles;
}

// ---------------------------------------------------------------- output
bool WritePreviews(const Canvas& c, const std::string& name, const std::filesystem::path& dir) {
  // Twice as wide and about two and a half times as high: the screen's
  // pixels are taller than wide.
  std::vector<int> rowOf;
  for (int row = 0; row < kPitchHeight; ++row) {
    for (int k = 0; k < (row % 2 == 0 ? 2 : 3); ++k) rowOf.push_back(row);
  }
  const int width = 2 * kPitchWidth, height = static_cast<int>(rowOf.size());
  for (const char* adapter : {"ega", "vga", "cga"}) {
    std::vector<uint32_t> rgb(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const int row = rowOf[static_cast<std::size_t>(y)];
      for (int x = 0; x < width; ++x) {
        const int col = x / 2;
        const uint8_t k = c.Get(col, row);
        uint32_t colour = kEgaRgb[k];
        if (adapter[0] == 'v') colour = VgaRgb(kBytePitchColour[k]);
        if (adapter[0] == 'c') colour = kCgaRgb[PackedColourAt(k, col, row)];
        rgb[static_cast<std::size_t>(y) * width + x] = colour;
      }
    }
    std::string error;
    if (!WriteRgbPng((dir / (name + "-" + adapter + ".png")).string(), width, height, rgb, error)) {
      std::cerr << "make_pitches: " << error << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
    std::cerr << "usage: make_pitches DIR [--preview PNGDIR]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const Style& style : Styles()) {
    const Canvas canvas = Paint(style);
    const std::vector<uint8_t> bytes = EncodePitch(canvas.px);
    const std::filesystem::path path = dir / (style.name + ".TER");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::cerr << "make_pitches: cannot write " << path.string() << "\n";
      return 1;
    }
    if (argc == 4) {
      std::filesystem::create_directories(argv[3], ec);
      if (!WritePreviews(canvas, style.name, argv[3])) return 1;
    }
  }
  return 0;
}
