// make_icon: the program's icon, a footballer of team 1 running with the
// ball, drawn from the game's own sprites in the VGA colours on a clear
// ground of 16 x 16 dots, each dot a square block of pixels.
//
//   make_icon ICON.png [ICON.inc [ICON.ico]]   64 x 64
//   make_icon --size N ICON.png                N x N, N a multiple of 16
//   make_icon --svg ICON.svg                   the same dots as squares, for any size
//
// ICON.inc, when named, holds the 64 x 64 pixels as the bytes of a C array
// (red, green, blue, alpha, row after row), for the window's own icon;
// ICON.ico the PNG picture as a Windows icon, for the program's resources.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ega_palette.h"
#include "game/graphics/video.h"
#include "game/resources/sprites.h"
#include "vga_sprites.h"

using namespace game;

namespace {

constexpr int kDots = 16, kSize = 64;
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

// Rows `firstRow`..`lastRow` of a sprite with its top left corner at dot
// (left, top).
void Paint(std::vector<Rgba>& dots, int sprite, int firstRow, int lastRow, int left, int top) {
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (At(sprite, kMask, r, c) == 0) continue;
      const uint32_t rgb = pitchart::VgaRgb(At(sprite, kTeam1, r, c));
      const int x = left + c, y = top + r - firstRow;
      if (x < 0 || x >= kDots || y < 0 || y >= kDots) continue;
      dots[static_cast<std::size_t>(y * kDots + x)] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                                       static_cast<uint8_t>(rgb), 255};
    }
  }
}

// The icon's 16 x 16 dots: the runner in the top left corner, the ball
// (its top six rows, without the shadow) at his leading foot.
std::vector<Rgba> Dots() {
  std::vector<Rgba> dots(kDots * kDots);
  Paint(dots, kRunner, 0, kRows - 1, 0, 0);
  Paint(dots, kBall, 0, 5, kDots - kColumns + 3, kDots - 6);
  return dots;
}

std::vector<Rgba> Enlarged(const std::vector<Rgba>& dots, int size) {
  const int scale = size / kDots;
  std::vector<Rgba> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      icon[static_cast<std::size_t>(y) * size + x] = dots[static_cast<std::size_t>(y / scale * kDots + x / scale)];
    }
  }
  return icon;
}

bool WritePng(const char* path, const std::vector<Rgba>& icon, int size) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
      png_write_row(png, reinterpret_cast<png_const_bytep>(&icon[static_cast<std::size_t>(y * size)]));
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
  const auto le16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff), s += static_cast<char>(v >> 8);
  };
  std::string ico;
  for (uint32_t v : {0u, 1u, 1u}) le16(ico, v);  // reserved, type icon, one picture
  ico += static_cast<char>(kSize);
  ico += static_cast<char>(kSize);
  ico += std::string(2, '\0');                // no palette
  for (uint32_t v : {1u, 32u}) le16(ico, v);  // planes, bits per pixel
  const uint32_t size = static_cast<uint32_t>(png.size()), offset = 6 + 16;
  for (uint32_t v : {size, offset}) le16(ico, v & 0xffff), le16(ico, v >> 16);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ico << png;
  return static_cast<bool>(out.flush());
}

// Each dot a square of one unit, on a 16 x 16 canvas, drawn sharp.
bool WriteSvg(const char* path, const std::vector<Rgba>& dots) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  std::fprintf(file,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 %d %d\" "
               "shape-rendering=\"crispEdges\">\n",
               kDots, kDots);
  for (int y = 0; y < kDots; ++y) {
    for (int x = 0; x < kDots; ++x) {
      const Rgba& d = dots[static_cast<std::size_t>(y * kDots + x)];
      if (d.a == 0) continue;
      std::fprintf(file, "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x, y, d.r, d.g,
                   d.b);
    }
  }
  std::fputs("</svg>\n", file);
  return std::fclose(file) == 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: make_icon ICON.png [ICON.inc [ICON.ico]] | make_icon --size N ICON.png | make_icon --svg ICON.svg\n");
  return 2;
}

bool Written(bool ok, const char* path) {
  if (!ok) std::fprintf(stderr, "make_icon: cannot write %s\n", path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return Usage();
  std::vector<std::vector<uint8_t>> blocks;
  BuildVgaSprites(blocks);
  const std::vector<Rgba> dots = Dots();
  const std::string_view first = argv[1];
  if (first == "--svg") return argc == 3 && Written(WriteSvg(argv[2], dots), argv[2]) ? 0 : argc == 3 ? 1 : Usage();
  if (first == "--size") {
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (size < kDots || size > 1024 || size % kDots != 0) return Usage();
    return Written(WritePng(argv[3], Enlarged(dots, size), size), argv[3]) ? 0 : 1;
  }
  const std::vector<Rgba> icon = Enlarged(dots, kSize);
  if (!Written(WritePng(argv[1], icon, kSize), argv[1])) return 1;
  if (argc >= 3 && !Written(WriteBytes(argv[2], icon), argv[2])) return 1;
  if (argc == 4 && !Written(WriteIco(argv[3], argv[1]), argv[3])) return 1;
  return 0;
}
