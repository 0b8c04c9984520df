// Hercules graphics card: page 0 of its 720 x 348 graphics at B000h,
// programmed through its own ports since the BIOS knows no such mode. The
// 320 x 200 picture sits in the middle, each logical pixel two dots wide and
// every second row shown twice, so that 200 rows fill 300 scan lines.
#include "game/graphics/adapters/adapters.h"
#include "machine/pc/pc.h"

namespace game {

extern const AdapterProfile hgcProfile = {
    .bufferLayout = LayoutPacked,
    .pixelsPerByte = 4,
    .scrollPerUnit = 2,
    .colourCount = 4,
    .cameraStep = 1,
    .cameraOffset = 49,
    .scrollMax = 100,
    .cullLeft = -3,
    .cullRight = 79,
    .textColour = 3,
    .textBackColour = 0,
    .dimColour = 2,
};

namespace {
constexpr uint16_t kHgcSegment = 0xB000;
constexpr uint8_t kAllowGraphics = 0x01;
constexpr uint8_t kGraphicsPage0On = 0x0A;
constexpr int kLineBytes = 90;          // 720 dots, 8 to a byte
constexpr int kPictureBytes = 80;       // the 320 pixels of a row, two dots each
constexpr uint16_t kPageBytes = 32496;  // from the start of page 0 past its last scan line

// 6845 registers 0..11: the timing of the 720-dot graphics page, with four
// scan lines to a character row (hence the four banks of the line table).
constexpr uint8_t HerculesCrtcTable[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x58, 0x58, 0x02, 0x03, 0x00, 0x00};

// Scan lines of logical row y0 (0-based): an even row takes one, an odd row
// the next two.
int ScanLinesOfRow(int y0, int lines[2]) {
  const int base = (y0 / 2) * 3;
  if (y0 % 2 == 0) {
    lines[0] = base + 21;
    return 1;
  }
  lines[0] = base + 22;
  lines[1] = base + 23;
  return 2;
}
}  // namespace

void HgcSetVideoMode() {
  pc::OutPort(pc::kPortHgcConfig, kAllowGraphics);
  pc::OutPort(pc::kPortHgcMode, kGraphicsPage0On);
  for (uint8_t r = 0; r < 12; ++r) {
    pc::OutPort(pc::kPortHgcCrtcIndex, r);
    pc::OutPort(pc::kPortHgcCrtcData, HerculesCrtcTable[r]);
  }
  for (int i = 0; i < 87; ++i)
    for (int k = 0; k < 4; ++k)
      videoCard.herculesLineTable[4 * i + k] = static_cast<uint16_t>(kLineBytes * i + 5 + 0x2000 * k);
  static const uint8_t zeros[kPageBytes] = {};
  pc::PokeBlock(kHgcSegment, 0, zeros, kPageBytes);
}

void HgcPutPixel(int x0, int y0, int colour) {
  const int s = 2 * (x0 % 4);
  const uint8_t keep = static_cast<uint8_t>(~(0xC0 >> s));
  const uint8_t put = static_cast<uint8_t>(((colour & 3) * 0x40) >> s);
  int lines[2];
  const int n = ScanLinesOfRow(y0, lines);
  for (int i = 0; i < n; ++i) {
    const uint16_t at = static_cast<uint16_t>(videoCard.herculesLineTable[lines[i]] + x0 / 4);
    const uint8_t old = pc::PeekByte(kHgcSegment, at);
    pc::PokeByte(kHgcSegment, at, static_cast<uint8_t>((old & keep) | put));
  }
}

void HgcPutScreenRow(int y0, const uint8_t* row) { HgcPutScreenRows(y0, 1, row, 0); }

// Eight rows on, a row's scan lines are 12 further down: the same banks,
// three line-table rows (270 bytes) on. So the rows that are eight apart go
// together, eight such sets in all.
void HgcPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride) {
  constexpr int kRowsApart = 8, kBytesApart = 3 * kLineBytes;
  for (int j = 0; j < kRowsApart && j < rows; ++j) {
    int lines[2];
    const int n = ScanLinesOfRow(y0 + j, lines);
    const auto count = static_cast<std::size_t>((rows - j + kRowsApart - 1) / kRowsApart);
    for (int i = 0; i < n; ++i) {
      pc::PokeRows(kHgcSegment, videoCard.herculesLineTable[lines[i]], kBytesApart, data + j * rowStride,
                   static_cast<std::size_t>(kRowsApart) * static_cast<std::size_t>(rowStride), kPictureBytes, count);
    }
  }
}

}  // namespace game
