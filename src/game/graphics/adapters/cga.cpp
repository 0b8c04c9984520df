// CGA: BIOS mode 04h, 320 x 200 in 4 colours, even rows in the first bank of
// B800h and odd rows in the second.
#include "game/graphics/adapters/adapters.h"
#include "machine/pc/pc.h"

namespace game {

extern const AdapterProfile cgaProfile = {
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
constexpr uint16_t kCgaSegment = 0xB800;
constexpr int kCgaRowBytes = 80;  // 320 pixels, 4 to a byte

uint16_t CgaRowOffset(int y0) { return static_cast<uint16_t>((y0 / 2) * kCgaRowBytes + (y0 % 2) * 0x2000); }
}  // namespace

void CgaSetVideoMode() { pc::SetBiosVideoMode(0x04); }

void CgaPutPixel(int x0, int y0, int colour) {
  const int s = 2 * (x0 % 4);
  const uint16_t at = static_cast<uint16_t>(CgaRowOffset(y0) + x0 / 4);
  const uint8_t old = pc::PeekByte(kCgaSegment, at);
  const uint8_t keep = static_cast<uint8_t>(~(0xC0 >> s));
  const uint8_t put = static_cast<uint8_t>(((colour & 3) * 0x40) >> s);
  pc::PokeByte(kCgaSegment, at, static_cast<uint8_t>((old & keep) | put));
}

void CgaPutScreenRow(int y0, const uint8_t* row) { pc::PokeBlock(kCgaSegment, CgaRowOffset(y0), row, kCgaRowBytes); }

// The even rows lie one after another in the first bank and the odd rows
// in the second, so each bank takes its rows in one go.
void CgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride) {
  for (int parity = 0; parity < 2 && parity < rows; ++parity) {
    pc::PokeRows(kCgaSegment, CgaRowOffset(y0 + parity), kCgaRowBytes, data + parity * rowStride,
                 2 * static_cast<std::size_t>(rowStride), kCgaRowBytes,
                 static_cast<std::size_t>(rows - parity + 1) / 2);
  }
}

}  // namespace game
