// VGA: BIOS mode 13h, one byte per pixel at A000h.
#include "game/graphics/adapters/adapters.h"
#include "machine/pc/pc.h"

namespace game {

// At scrollMax 400 the window covers bytes 399 to 718, still inside a 720-byte image row. A
// 13-pixel sprite 12 columns left of the window keeps its last pixel in view, hence cullLeft.
extern const AdapterProfile vgaProfile = {
    .bufferLayout = LayoutByte,
    .pixelsPerByte = 1,
    .scrollPerUnit = 8,
    .colourCount = 256,
    .cameraStep = 4,
    .cameraOffset = 196,
    .scrollMax = 400,
    .cullLeft = -12,
    .cullRight = 319,
    .textColour = 15,
    .textBackColour = 0,
    .dimColour = 7,
};

namespace {
constexpr uint16_t kVgaSegment = 0xA000;
constexpr int kVgaRowBytes = 320;
}  // namespace

void VgaSetVideoMode() { pc::SetBiosVideoMode(0x13); }

void VgaPutPixel(int x0, int y0, int colour) {
  // Coordinates are 0-based; the last pixel, 199 * 320 + 319 = 63999, still fits the 16-bit
  // offset.
  pc::PokeByte(kVgaSegment, static_cast<uint16_t>(y0 * kVgaRowBytes + x0), static_cast<uint8_t>(colour));
}

void VgaPutScreenRow(int y0, const uint8_t* row) {
  pc::PokeBlock(kVgaSegment, static_cast<uint16_t>(y0 * kVgaRowBytes), row, kVgaRowBytes);
}

void VgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride) {
  // Screen rows follow each other without gaps, while the source advances by rowStride.
  pc::PokeRows(kVgaSegment, static_cast<uint16_t>(y0 * kVgaRowBytes), kVgaRowBytes, data,
               static_cast<std::size_t>(rowStride), kVgaRowBytes, static_cast<std::size_t>(rows));
}

}  // namespace game
