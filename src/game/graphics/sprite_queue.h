// The per-frame queue of sprites, the perspective from the pitch to the
// pitch image, and painting with background save and restore.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>

namespace game {

struct SpriteEntry {
  int16_t shift;
  int16_t sprite;
  int16_t groundRow;
  int16_t lift;
  int16_t column;
  int16_t colourRow;
  int16_t firstRow;
  int16_t lastRow;
  friend bool operator==(const SpriteEntry&, const SpriteEntry&) = default;
};

// Entry 0 is scratch space of the sort; entries 1..count are queued.
using SpriteEntries = std::array<SpriteEntry, 31>;

struct ScreenPoint {
  int16_t groundRow;
  int16_t column;
  int16_t shift;
  double rowReal;
  int16_t pixel;  // 0-based pitch-image pixel of the picture's left edge
};
ScreenPoint PitchToScreen(double x, double y);

// The sprite number by facing (each -1..1) and phase 0..5.
int16_t SpriteFrame(int16_t faceX, int16_t faceY, int16_t phase);

// What DrawSprites covered, so that RestoreBackground can give it back.
// Packed: a cell of up to 4 bytes of one row per entry; planar: that cell
// in each of the four planes; entries 1..upperUsed. Byte layout: one
// picture row per entry, from its first to its last pixel, the upper image
// block in entries 1..upperUsed, the lower block in entries
// lowerFirst..12000 (lowerFirst is 12001 while none is used).
struct SavedBytes {
  uint16_t offset;  // in the pitch-image block (in its first plane)
  uint8_t count;    // bytes in use in each plane: 1..4 for a cell (cut at the ends of its row), 1..13 for a picture row
  uint8_t planes;   // 1, or 4 for the planar layout: the bytes of each plane follow those of the one before
  uint8_t bytes[16];
};
struct BackgroundSaveRecord {
  std::array<SavedBytes, 12001> entries;  // 1..12000; element 0 unused
  int16_t upperUsed;
  int16_t lowerFirst;
};

// The frame's sprites and what painting them covered.
struct SpriteQueueRecord {
  SpriteEntries entries{};
  int16_t count = 0;
  BackgroundSaveRecord background{{}, 0, 12001};
};
extern SpriteQueueRecord spriteQueue;

void QueueFootballer(double x, double y, int16_t colourRow, int16_t faceX, int16_t faceY, int16_t phase);
void QueueBall(double x, double y, double z);
void QueueMarker(double x, double y);
void DrawSprites();
void RestoreBackground();

}  // namespace game
