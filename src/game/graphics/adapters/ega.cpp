// EGA: BIOS mode 0Dh, 320 x 200 in 16 colours, four bit planes at A000h
// reached through the sequencer and the graphics controller.
#include "game/graphics/adapters/adapters.h"
#include "machine/pc/pc.h"

namespace game {

extern const AdapterProfile egaProfile = {
    .bufferLayout = LayoutPlanar,
    .pixelsPerByte = 8,
    .scrollPerUnit = 1,
    .colourCount = 16,
    .cameraStep = 1,
    .cameraOffset = 24,
    .scrollMax = 50,
    .cullLeft = -3,
    .cullRight = 39,
    .textColour = 15,
    .textBackColour = 0,
    .dimColour = 7,
};

namespace {
constexpr uint16_t kEgaSegment = 0xA000;
constexpr int kEgaRowBytes = 40;  // 320 pixels, 8 to a byte, in each plane
constexpr uint8_t kMapMask = 2;
constexpr uint8_t kFunctionSelect = 3, kReadMapSelect = 4, kBitMask = 8;

void SetGraphicsRegister(uint8_t index, uint8_t value) {
  pc::OutPort(pc::kPortEgaGraphicsIndex, index);
  pc::OutPort(pc::kPortEgaGraphicsData, value);
}

void SetMapMask(uint8_t planes) {
  pc::OutPort(pc::kPortEgaSequencerIndex, kMapMask);
  pc::OutPort(pc::kPortEgaSequencerData, planes);
}
}  // namespace

void EgaSetVideoMode() { pc::SetBiosVideoMode(0x0D); }

// The bit mask confines both writes to the one pixel; the read before them
// loads the latches, from which the byte's other seven pixels are rewritten.
// The first write clears the pixel in every plane, the second sets the bits
// of its colour.
void EgaPutPixel(int x0, int y0, int colour) {
  const uint8_t b = static_cast<uint8_t>(0x80 >> (x0 % 8));
  const uint16_t a = static_cast<uint16_t>(y0 * kEgaRowBytes + x0 / 8);
  SetGraphicsRegister(kBitMask, b);
  SetGraphicsRegister(kReadMapSelect, 0);
  (void)pc::PeekByte(kEgaSegment, a);
  SetMapMask(0x0F);
  pc::PokeByte(kEgaSegment, a, static_cast<uint8_t>(~b));
  SetMapMask(static_cast<uint8_t>(colour & 0x0F));
  pc::PokeByte(kEgaSegment, a, b);
}

// PutPixel leaves the bit mask at its last pixel, so it is opened to the
// whole byte, with plain writes, before the planes are written one by one.
void EgaPutScreenRow(int y0, const uint8_t* row, int planeStride) { EgaPutScreenRows(y0, 1, row, 0, planeStride); }

// Plain writes of whole bytes need no latches, so the planes of many rows
// can go one plane after another and leave what row after row leaves.
void EgaPutScreenRows(int y0, int rows, const uint8_t* data, int rowStride, int planeStride) {
  const uint16_t at = static_cast<uint16_t>(y0 * kEgaRowBytes);
  SetGraphicsRegister(kFunctionSelect, 0);
  SetGraphicsRegister(kBitMask, 0xFF);
  for (int p = 0; p < 4; ++p) {
    SetMapMask(static_cast<uint8_t>(1 << p));
    pc::PokeRows(kEgaSegment, at, kEgaRowBytes, data + p * planeStride, static_cast<std::size_t>(rowStride),
                 kEgaRowBytes, static_cast<std::size_t>(rows));
  }
}

}  // namespace game
