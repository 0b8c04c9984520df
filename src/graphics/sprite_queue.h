// The per-frame queue of sprites, the perspective from the pitch to the
// pitch image, and painting with background save and restore.
#pragma once

#include <array>
#include <cstdint>

struct SpriteEntry {
  int16_t shift;
  int16_t sprite;
  int16_t groundRow;
  int16_t lift;
  int16_t column;
  int16_t colourRow;
  int16_t firstRow;
  int16_t lastRow;
};

// Entry 0 is scratch space of the sort; entries 1..spriteCount are queued.
using SpriteQueueRecord = std::array<SpriteEntry, 31>;
extern SpriteQueueRecord SpriteQueue;
extern int16_t spriteCount;

struct ScreenPoint {
  int16_t groundRow;
  int16_t column;
  int16_t shift;
  double rowReal;
  int16_t pixel;  // 0-based pitch-image pixel of the picture's left edge
};
ScreenPoint PitchToScreen(double x, double y);

void QueueFootballer(double x, double y, int16_t colourRow, int16_t faceX, int16_t faceY, int16_t phase);
void QueueBall(double x, double y, double z);
void QueueMarker(double x, double y);
void DrawSprites();
void RestoreBackground();
