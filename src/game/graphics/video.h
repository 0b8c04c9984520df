// The four adapters behind one 320 x 200 logical screen, their profiles and
// the storage formats of every off-screen image.
#pragma once

#include "game/game_side.h"

#include <cstdint>

namespace game {

enum VideoAdapterKind : int16_t { AdapterNone = -1, AdapterCga = 0, AdapterEga = 1, AdapterVga = 2, AdapterHgc = 3 };

enum BufferLayout : int16_t { LayoutPacked = 0, LayoutPlanar = 1, LayoutByte = 2 };

struct AdapterProfile {
  int16_t bufferLayout;
  int16_t pixelsPerByte;
  int16_t scrollPerUnit;
  int16_t colourCount;
  int16_t cameraStep;
  int16_t cameraOffset;
  int16_t scrollMax;
  int16_t cullLeft;
  int16_t cullRight;
  int16_t textColour;
  int16_t textBackColour;
  int16_t dimColour;
};

// The adapter the player chose and what the game keeps for it.
struct VideoCardRecord {
  int16_t adapter = AdapterNone;  // -1 while the adapter question is open
  AdapterProfile profile{};       // of the chosen adapter
  // A row of 320 zero bytes, allocated by SelectAdapter: the setup screen
  // clears the screen with it.
  uint8_t* blankLine = nullptr;
  // Hercules: the offset in B000h of each of the 348 scan lines plus the
  // 5-byte left margin, built by SetVideoMode.
  uint16_t herculesLineTable[348] = {};
};
extern VideoCardRecord videoCard;

// The profile table, by adapter 0..3.
const AdapterProfile& ProfileOf(int16_t adapter);

void SetVideoMode();
// 1-based coordinates; outside 1..320 x 1..200 nothing changes.
void PutPixel(int16_t x, int16_t y, int16_t colour);
// One logical row y (1..200) from a row in the adapter's layout: 80 bytes
// (packed), four planes of 40 bytes one after the other (planar) or 320 bytes.
void PutScreenRow(int16_t y, const uint8_t* rowData);
// The same, with the four planes of a planar row planeStride bytes apart, so
// that a window of a larger planar image goes out without being gathered
// first. The other layouts ignore planeStride.
void PutScreenRowPlanes(int16_t y, const uint8_t* rowData, int planeStride);
// Rows y .. y + rows - 1 from rows of an image rowStride bytes apart: the
// same as PutScreenRowPlanes for each, at a lower cost where the adapter
// allows (the EGA sets its registers once and writes plane after plane).
void PutScreenRows(int16_t y, int16_t rows, const uint8_t* data, int rowStride, int planeStride);

}  // namespace game
