// sprite_sheet: pictures of the figures for whoever draws them.
//
//   sprite_sheet SHEET.png [PITCH.TER SCENE.png]
//
// SHEET.png shows the 38 sprites as BuildSprites makes them for the VGA, each
// in its six colourings (goalkeeper 2, team 2, the mask, team 1, goalkeeper
// 1, referee), enlarged. With a pitch file, SCENE.png shows a window of that
// pitch with figures, the ball and its shadow placed where the game puts
// them, at three times the screen's size. The art is also printed as text.
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ega_palette.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "pitch_codec.h"
#include "png_io.h"
#include "game/resources/sprite_art.h"
#include "game/resources/sprites.h"
#include "vga_sprites.h"

using namespace game;

namespace {

using namespace pitchart;

// Colour and mask of picture row r (1..16), column j (1..13) of a sprite.
uint8_t At(int sprite, int variant, int r, int j) {
  return spriteTables.bitmaps[sprite][variant * 208 + (r - 1) * 13 + (j - 1)];
}

void PrintArt() {
  for (int i = 1; i <= kSpriteArtRows; ++i) {
    const SpriteArtRow& row = SpriteArt[i];
    std::cout << std::string(row.text, row.length) << "\n";
  }
}

bool WriteSheet(const std::string& path) {
  constexpr int scale = 5, cellW = 15 * scale, cellH = 18 * scale;
  const int width = 6 * cellW * 2, height = (kSpriteCount / 2) * cellH;
  std::vector<uint32_t> rgb(static_cast<std::size_t>(width) * height, kEgaRgb[2]);
  for (int sprite = 1; sprite <= kSpriteCount; ++sprite) {
    // Picture k on row k: its mirror image (odd sprite) then as drawn, six colourings each.
    const int gy = (sprite - 1) / 2, half = (sprite - 1) % 2;
    for (int v = 0; v < 6; ++v) {
      const int ox = (half * 6 + v) * cellW + scale, oy = gy * cellH + scale;
      for (int r = 1; r <= 16; ++r) {
        for (int j = 1; j <= 13; ++j) {
          if (At(sprite, 2, r, j) == 0) continue;
          const uint32_t colour = VgaRgb(At(sprite, v, r, j));
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              rgb[static_cast<std::size_t>(oy + (r - 1) * scale + dy) * width + ox + (j - 1) * scale + dx] = colour;
            }
          }
        }
      }
    }
  }
  std::string error;
  if (!WriteRgbPng(path, width, height, rgb, error)) {
    std::cerr << "sprite_sheet: " << error << "\n";
    return false;
  }
  return true;
}

struct Figure {
  double x, y;
  int colourRow, faceX, faceY, phase;
};

bool WriteScene(const std::string& pitchPath, const std::string& path) {
  std::ifstream file(pitchPath, std::ios::binary);
  if (!file) {
    std::cerr << "sprite_sheet: cannot open " << pitchPath << "\n";
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const DecodedPitch pitch = DecodePitch(bytes);
  std::vector<uint8_t> image(kPitchPixels);
  for (int i = 0; i < kPitchPixels; ++i)
    image[static_cast<std::size_t>(i)] = kBytePitchColour[pitch.colours[static_cast<std::size_t>(i)]];

  // Painted as DrawSprites does: sorted by ground row, picture row r of an
  // entry on screen row groundRow + lift - (lastRow - r).
  std::vector<SpriteEntry> entries;
  auto queue = [&](double x, double y, int sprite, int lift, int colourRow, int firstRow, int lastRow, int rowDelta) {
    const ScreenPoint p = PitchToScreen(x, y);
    entries.push_back({0, static_cast<int16_t>(sprite), static_cast<int16_t>(p.groundRow + rowDelta),
                       static_cast<int16_t>(lift), static_cast<int16_t>(p.pixel + 1), static_cast<int16_t>(colourRow),
                       static_cast<int16_t>(firstRow), static_cast<int16_t>(lastRow)});
  };
  constexpr int kFrames[3][3][6] = {
      {{10, 12, 30, 32, 18, 18}, {14, 16, 34, 36, 20, 20}, {6, 8, 26, 28, 20, 20}},
      {{4, 3, 24, 23, 18, 18}, {2, 1, 22, 21, 20, 20}, {2, 1, 22, 21, 19, 19}},
      {{9, 11, 29, 31, 17, 17}, {13, 15, 33, 35, 17, 17}, {5, 7, 25, 27, 19, 19}},
  };
  const Figure figures[] = {
      {43.0, 0.0, 2, -1, 0, 0}, {38.0, -4.0, 1, 1, 0, 1},    {36.0, 3.0, -1, 1, 1, 0},   {33.0, 8.0, -1, -1, 0, 1},
      {30.0, -9.0, 1, 0, 1, 0}, {27.0, 0.0, 3, 1, -1, 1},    {40.0, 12.0, 1, -1, -1, 0}, {34.0, -14.0, -1, 0, -1, 1},
      {25.0, 18.0, 1, 0, 0, 2}, {22.0, -20.0, -1, -1, 1, 3}, {45.0, 23.0, -1, 0, 0, 4},  {30.0, 22.5, 1, 1, 0, 0},
      {20.0, 6.0, -1, 0, 0, 5}, {44.5, -5.0, 1, 1, 1, 1},
  };
  for (const Figure& f : figures) {
    queue(f.x, f.y, kFrames[f.faceX + 1][f.faceY + 1][f.phase], 0, f.colourRow, 1, 16, 0);
  }
  const double ballX = 41.0, ballY = 2.0, ballZ = 1.4;
  queue(ballX, ballY, 37, -static_cast<int>(std::lround(10 * ballZ)), 1, 1, 6, 0);
  queue(ballX, ballY, 37, 0, 1, 7, 9, -1);
  queue(38.0, -4.0, 37, -20, 1, 10, 14, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[i].groundRow > entries[j].groundRow) std::swap(entries[i], entries[j]);
    }
  }
  for (const SpriteEntry& e : entries) {
    for (int r = e.firstRow; r <= e.lastRow; ++r) {
      const int row = e.groundRow + e.lift - (e.lastRow - r) - 25;
      if (row < 0 || row >= kPitchHeight) continue;
      for (int j = 1; j <= 13; ++j) {
        const int col = e.column - 1 + j - 1;
        if (col < 0 || col >= kPitchWidth || At(e.sprite, 2, r, j) == 0) continue;
        image[static_cast<std::size_t>(row) * kPitchWidth + col] = At(e.sprite, e.colourRow + 2, r, j);
      }
    }
  }

  // The window of the right-hand goal, three times the screen's size with
  // the screen's tall pixels.
  constexpr int left = 400, windowW = 320;
  std::vector<int> rowOf;
  for (int row = 0; row < kPitchHeight; ++row) {
    for (int k = 0; k < (row % 5 == 0 ? 4 : 3) + (row % 5 == 2 ? 1 : 0); ++k) rowOf.push_back(row);
  }
  const int width = 3 * windowW, height = static_cast<int>(rowOf.size());
  std::vector<uint32_t> rgb(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rgb[static_cast<std::size_t>(y) * width + x] =
          VgaRgb(image[static_cast<std::size_t>(rowOf[static_cast<std::size_t>(y)]) * kPitchWidth + left + x / 3]);
    }
  }
  std::string error;
  if (!WriteRgbPng(path, width, height, rgb, error)) {
    std::cerr << "sprite_sheet: " << error << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: sprite_sheet SHEET.png [PITCH.TER SCENE.png]\n";
    return 2;
  }
  std::vector<std::vector<uint8_t>> blocks;
  BuildVgaSprites(blocks);
  PrintArt();
  if (!WriteSheet(argv[1])) return 1;
  if (argc == 4 && !WriteScene(argv[2], argv[3])) return 1;
  return 0;
}
