// make_font FILE: writes the game's font file (ZAMBRO.SFT) from the text art
// in font_art.h. The file is one block of 1248 bytes: 14 unused bytes, then
// 10 bytes for each character code 0..122 (one byte a pixel row, top row
// first, bit 7 the leftmost column), then 4 unused bytes. Codes without art
// are left blank.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "font_art.h"

namespace {

constexpr int kFileBytes = 1248;
constexpr int kFirstGlyphOffset = 14;
constexpr int kRows = 10;
constexpr int kColumns = 8;
constexpr int kFirstDrawnCode = 32;
constexpr int kLastCode = 122;

bool Fail(const std::string& message) {
  std::cerr << "make_font: " << message << "\n";
  return false;
}

// Fills the glyphs from the art; every code 32..122 must be drawn, once.
bool BuildFont(std::array<uint8_t, kFileBytes>& font) {
  std::array<bool, kLastCode + 1> drawn{};
  std::istringstream art(kFontArt);
  std::string line;
  int lineNumber = 0;
  while (std::getline(art, line)) {
    ++lineNumber;
    if (line.empty()) continue;
    if (line[0] != '@') return Fail("line " + std::to_string(lineNumber) + ": expected \"@code name\"");
    int code = -1;
    try {
      code = std::stoi(line.substr(1));
    } catch (...) {
      return Fail("line " + std::to_string(lineNumber) + ": no character code after @");
    }
    if (code < 0 || code > kLastCode) return Fail("line " + std::to_string(lineNumber) + ": code out of 0..122");
    if (drawn[code]) return Fail("code " + std::to_string(code) + " drawn twice");
    drawn[code] = true;
    for (int r = 0; r < kRows; ++r) {
      ++lineNumber;
      if (!std::getline(art, line) || line.size() != kColumns)
        return Fail("line " + std::to_string(lineNumber) + ": a glyph row is 8 characters of # and .");
      uint8_t bits = 0;
      for (int q = 0; q < kColumns; ++q) {
        if (line[q] == '#')
          bits |= static_cast<uint8_t>(0x80 >> q);
        else if (line[q] != '.')
          return Fail("line " + std::to_string(lineNumber) + ": only # and . may be used");
      }
      font[kFirstGlyphOffset + kRows * code + r] = bits;
    }
  }
  for (int code = kFirstDrawnCode; code <= kLastCode; ++code)
    if (!drawn[code]) return Fail("code " + std::to_string(code) + " is not drawn");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_font FILE\n";
    return 2;
  }
  std::array<uint8_t, kFileBytes> font{};
  if (!BuildFont(font)) return 1;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(font.data()), font.size());
  out.close();
  if (!out) {
    std::cerr << "make_font: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
