// make_icon: the program's icon, a footballer of team 1 running with the
// ball, drawn from the game's own sprites in the VGA colours, enlarged four
// times on a clear 64 x 64 ground.
//
//   make_icon ICON.png [ICON.inc [ICON.ico]]
//
// ICON.inc, when named, holds the same pixels as the bytes of a C array
// (red, green, blue, alpha, row after row), for the window's own icon;
// ICON.ico the PNG picture as a Windows icon, for the program's resources.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ega_palette.h"
#include "game/graphics/video.h"
#include "game/resources/sprites.h"
#include "vga_sprites.h"

using namespace game;

namespace {

constexpr int kSize = 64, kScale = 4;
// Sprite 13: running to the right, the first step; 37: the ball. Each
// sprite holds six colourings of 16 rows by 13 columns, the third of them
// the mask and the fourth team 1's.
constexpr int kRunner = 13, kBall = 37;
constexpr int kMask = 2, kTeam1 = 3;
constexpr int kRows = 16, kColumns = 13;

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

uint8_t At(int sprite, int variant, int r, int c) {
  return spriteTables.bitmaps[sprite][variant * kRows * kColumns + r * kColumns + c];
}

// Rows `firstRow`.. of a sprite with its top left corner at (left, top) in
// icon pixels.
void Paint(std::vector<Rgba>& icon, int sprite, int firstRow, int lastRow, int left, int top) {
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (At(sprite, kMask, r, c) == 0) continue;
      const uint32_t rgb = pitchart::VgaRgb(At(sprite, kTeam1, r, c));
      const Rgba colour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255};
      for (int dy = 0; dy < kScale; ++dy) {
        for (int dx = 0; dx < kScale; ++dx) {
          const int x = left + c * kScale + dx, y = top + (r - firstRow) * kScale + dy;
          if (x >= 0 && x < kSize && y >= 0 && y < kSize) icon[static_cast<std::size_t>(y * kSize + x)] = colour;
        }
      }
    }
  }
}

bool WritePng(const char* path, const std::vector<Rgba>& icon) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kSize; ++y) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(&icon[static_cast<std::size_t>(y * kSize)]));
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

bool WriteBytes(const char* path, const std::vector<Rgba>& icon) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  for (std::size_t i = 0; i < icon.size(); ++i) {
    std::fprintf(file, "%u,%u,%u,%u,%s", icon[i].r, icon[i].g, icon[i].b, icon[i].a, i % 4 == 3 ? "\n" : "");
  }
  return std::fclose(file) == 0;
}

// An icon file of one picture, the PNG file itself (which Windows reads
// since Vista): a header, one entry for the 64 x 64 picture, the bytes.
bool WriteIco(const char* path, const char* pngPath) {
  std::ifstream in(pngPath, std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || png.empty()) return false;
  const auto le16 = [](std::string& s, uint32_t v) { s += static_cast<char>(v & 0xff), s += static_cast<char>(v >> 8); };
  std::string ico;
  for (uint32_t v : {0u, 1u, 1u}) le16(ico, v);  // reserved, type icon, one picture
  ico += static_cast<char>(kSize);
  ico += static_cast<char>(kSize);
  ico += std::string(2, '\0');          // no palette
  for (uint32_t v : {1u, 32u}) le16(ico, v);  // planes, bits per pixel
  const uint32_t size = static_cast<uint32_t>(png.size()), offset = 6 + 16;
  for (uint32_t v : {size, offset}) le16(ico, v & 0xffff), le16(ico, v >> 16);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ico << png;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: make_icon ICON.png [ICON.inc [ICON.ico]]\n");
    return 2;
  }
  std::vector<std::vector<uint8_t>> blocks;
  BuildVgaSprites(blocks);
  std::vector<Rgba> icon(kSize * kSize);
  // The runner a little to the left, the ball (its top six rows, without
  // the shadow) at his leading foot.
  Paint(icon, kRunner, 0, kRows - 1, 0, 0);
  Paint(icon, kBall, 0, 5, kSize - kColumns * kScale + 6 * kScale / 2, kSize - 6 * kScale);
  for (int i = 1; i < argc; ++i) {
    const bool written = i == 1 ? WritePng(argv[i], icon) : i == 2 ? WriteBytes(argv[i], icon) : WriteIco(argv[i], argv[1]);
    if (!written) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
