#include "game/graphics/sprite_queue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/graphics/pitch_window.h"
#include "game/graphics/video.h"
#include "game/resources/sprites.h"

namespace game {

SpriteQueueRecord spriteQueue;

namespace {
constexpr int kQueueEntries = 30;
constexpr int kSaveEntries = 12000;
constexpr int kMaskVariant = 2;  // colour row 0: non-zero wherever the picture is

// Nearest whole number, halves away from zero. Values no figure on the pitch
// can produce (near the vanishing row, or not finite) are held inside the
// 16-bit range instead of overflowing.
int NearestClamped(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

int16_t ToInt16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

int FloorDiv(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// [faceX + 1][faceY + 1][phase]. For faceX = -1 the pictures as drawn
// (even numbers), for +1 their mirror images; facing the viewer or away, the
// two running steps are one picture and its mirror image.
constexpr int16_t SpriteFrameTable[3][3][6] = {
    {{10, 12, 30, 32, 18, 18}, {14, 16, 34, 36, 20, 20}, {6, 8, 26, 28, 20, 20}},
    {{4, 3, 24, 23, 18, 18}, {2, 1, 22, 21, 20, 20}, {2, 1, 22, 21, 19, 19}},
    {{9, 11, 29, 31, 17, 17}, {13, 15, 33, 35, 17, 17}, {5, 7, 25, 27, 19, 19}},
};

// The next free queue entry, or nullptr when the frame already holds all it can.
SpriteEntry* NewEntry() {
  if (spriteQueue.count < 0) spriteQueue.count = 0;
  if (spriteQueue.count >= kQueueEntries) return nullptr;
  ++spriteQueue.count;
  return &spriteQueue.entries[static_cast<std::size_t>(spriteQueue.count)];
}

SpriteEntry EntryAt(double x, double y) {
  const ScreenPoint p = PitchToScreen(x, y);
  SpriteEntry e{};
  e.shift = p.shift;
  e.column = p.column;
  e.groundRow = p.groundRow;
  return e;
}

uint32_t Cell(const uint8_t* bitmap, int offset) {
  uint32_t v;
  std::memcpy(&v, bitmap + offset, sizeof v);
  return v;
}

// A cell (4 bytes) and a picture row (13) are copied as fixed sizes, which
// the compiler turns into a move or two; the rest, cut at a row's end,
// byte by byte.
void CopySaved(uint8_t* to, const uint8_t* from, int count) {
  if (count == 4) {
    std::memcpy(to, from, 4);
  } else if (count == 13) {
    std::memcpy(to, from, 13);
  } else {
    for (int k = 0; k < count; ++k) to[k] = from[k];
  }
}

// Saves `count` bytes from `offset` on, in each of `planes` planes of the
// block, as one entry; the lower block of the byte layout from the top of
// the record downward. False when the record is full; then nothing may be
// painted there.
bool SaveBytes(const uint8_t* block, int offset, int count, int planes, bool lower) {
  if (spriteQueue.background.upperUsed + 1 >= spriteQueue.background.lowerFirst) return false;
  const int index = lower ? --spriteQueue.background.lowerFirst : ++spriteQueue.background.upperUsed;
  SavedBytes& s = spriteQueue.background.entries[static_cast<std::size_t>(index)];
  s.offset = static_cast<uint16_t>(offset);
  s.count = static_cast<uint8_t>(count);
  s.planes = static_cast<uint8_t>(planes);
  if (planes == 1) {
    CopySaved(s.bytes, block + offset, count);
    return true;
  }
  for (int p = 0; p < planes; ++p) CopySaved(s.bytes + p * count, block + offset + p * kPlanarPlaneBytes, count);
  return true;
}

// A cell's four bytes as one number, the first byte most significant, as
// the sprite cells hold them.
uint32_t LoadCell(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
         at[3];
}

void StoreCell(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// Bytes kFirst..kEnd - 1 of a cell whose first byte is block[at], masked
// in. A cell wholly inside its row, as nearly all are, goes in at once.
void PaintCell(uint8_t* block, int at, int kFirst, int kEnd, uint32_t mask, uint32_t colour) {
  if (kFirst == 0 && kEnd == 4) {
    StoreCell(block + at, (LoadCell(block + at) & ~mask) | colour);
    return;
  }
  for (int k = kFirst; k < kEnd; ++k) {
    const int bits = 24 - 8 * k;
    uint8_t& b = block[at + k];
    b = static_cast<uint8_t>((b & ~(mask >> bits)) | (colour >> bits));
  }
}

// The bytes of a cell at firstByte of a row that lie inside the row, 0..4;
// kFirst >= kEnd when none does.
void CellInsideRow(int firstByte, int rowBytes, int& kFirst, int& kEnd) {
  kFirst = std::max(0, -firstByte);
  kEnd = std::min(4, rowBytes - firstByte);
}

void PaintPackedRow(const uint8_t* bitmap, int variant, int r, int imageRow, const SpriteEntry& e) {
  const int shiftBits = 2 * e.shift;
  const uint32_t mask = Cell(bitmap, kMaskVariant * 64 + (r - 1) * 4) >> shiftBits;
  const uint32_t colour = Cell(bitmap, variant * 64 + (r - 1) * 4) >> shiftBits;
  const int at = imageRow * kPackedRowBytes + e.column - 1;
  int kFirst, kEnd;
  CellInsideRow(e.column - 1, kPackedRowBytes, kFirst, kEnd);
  if (kFirst >= kEnd || !SaveBytes(pitchWindow.image[0], at + kFirst, kEnd - kFirst, 1, false)) return;
  PaintCell(pitchWindow.image[0], at, kFirst, kEnd, mask, colour);
}

// The four planes of a row share the mask, the cut and one saved entry.
void PaintPlanarRow(const uint8_t* bitmap, int variant, int r, int imageRow, const SpriteEntry& e) {
  const uint32_t mask = Cell(bitmap, kMaskVariant * 256 + (r - 1) * 16) >> e.shift;
  const int at = imageRow * kPlanarRowBytes + e.column - 1;
  int kFirst, kEnd;
  CellInsideRow(e.column - 1, kPlanarRowBytes, kFirst, kEnd);
  if (kFirst >= kEnd || !SaveBytes(pitchWindow.image[0], at + kFirst, kEnd - kFirst, 4, false)) return;
  for (int p = 0; p < 4; ++p) {
    const uint32_t colour = Cell(bitmap, variant * 256 + (r - 1) * 16 + p * 4) >> e.shift;
    PaintCell(pitchWindow.image[0], p * kPlanarPlaneBytes + at, kFirst, kEnd, mask, colour);
  }
}

uint64_t LoadWord(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void StoreWord(uint8_t* at, uint64_t v) { std::memcpy(at, &v, sizeof v); }

// FFh in every byte of the word that is not zero, 00h in the others.
uint64_t NonZeroBytes(uint64_t v) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu, kHigh = 0x8080808080808080u;
  return (((((v & kLow7) + kLow7) | v) & kHigh) >> 7) * 0xFFu;
}

// Eight pixels of a picture row into the image where its mask is not zero.
void PaintEightPixels(uint8_t* at, const uint8_t* maskRow, const uint8_t* colourRow) {
  const uint64_t mask = NonZeroBytes(LoadWord(maskRow));
  StoreWord(at, (LoadWord(at) & ~mask) | (LoadWord(colourRow) & mask));
}

// One pixel a byte: the picture's pixels go in where its mask is not zero.
// A row wholly inside the image row is saved whole and painted eight pixels
// at a time (the second eight overlap the first, which paints them the
// same again); a row cut by the image's end is saved from its first to its
// last pixel inside, pixel by pixel. A row with no pixel saves nothing.
void PaintByteRow(const uint8_t* bitmap, int variant, int r, int imageRow, const SpriteEntry& e) {
  constexpr int kWidth = 13, kSecondEight = kWidth - 8;
  const bool lower = imageRow >= kByteBlockRows;
  uint8_t* block = pitchWindow.image[lower ? 1 : 0];
  if (block == nullptr) return;
  const uint8_t* maskRow = bitmap + kMaskVariant * 208 + (r - 1) * kWidth;
  const uint8_t* colourRow = bitmap + variant * 208 + (r - 1) * kWidth;
  const int left = (e.column - 1) + e.shift;
  const int rowStart = (imageRow % kByteBlockRows) * kByteRowBytes + left;
  if (left >= 0 && left + kWidth <= kByteRowBytes) {
    if ((LoadWord(maskRow) | LoadWord(maskRow + kSecondEight)) == 0) return;
    if (!SaveBytes(block, rowStart, kWidth, 1, lower)) return;
    uint8_t* row = block + rowStart;
    PaintEightPixels(row, maskRow, colourRow);
    PaintEightPixels(row + kSecondEight, maskRow + kSecondEight, colourRow + kSecondEight);
    return;
  }
  int first = std::max(0, -left), end = std::min(kWidth, kByteRowBytes - left);
  while (first < end && maskRow[first] == 0) ++first;
  while (end > first && maskRow[end - 1] == 0) --end;
  if (first >= end || !SaveBytes(block, rowStart + first, end - first, 1, lower)) return;
  for (int j = first; j < end; ++j)
    if (maskRow[j] != 0) block[rowStart + j] = colourRow[j];
}

void PaintEntry(const SpriteEntry& e) {
  if (e.sprite < 1 || e.sprite > 38 || e.colourRow < -2 || e.colourRow > 3) return;
  if (e.shift < 0 || e.shift >= std::max<int>(videoCard.profile.pixelsPerByte, 1)) return;
  const uint8_t* bitmap = spriteTables.bitmaps[e.sprite];
  if (bitmap == nullptr) return;
  const int variant = e.colourRow + 2;
  const int first = std::max<int>(e.firstRow, 1), last = std::min<int>(e.lastRow, 16);
  for (int r = first; r <= last; ++r) {
    const int s = e.groundRow + e.lift - (e.lastRow - r);
    if (s < 25 || s > 200) continue;
    const int imageRow = s - 25;
    switch (videoCard.profile.bufferLayout) {
      case LayoutPacked: PaintPackedRow(bitmap, variant, r, imageRow, e); break;
      case LayoutPlanar: PaintPlanarRow(bitmap, variant, r, imageRow, e); break;
      case LayoutByte: PaintByteRow(bitmap, variant, r, imageRow, e); break;
      default: return;
    }
  }
}

void Restore(uint8_t* block, const SavedBytes& s) {
  if (s.planes == 1) {
    CopySaved(block + s.offset, s.bytes, s.count);
    return;
  }
  for (int p = 0; p < s.planes; ++p)
    CopySaved(block + s.offset + p * kPlanarPlaneBytes, s.bytes + p * s.count, s.count);
}
}  // namespace

ScreenPoint PitchToScreen(double x, double y) {
  ScreenPoint p{};
  p.rowReal = 400.0 * y / (138.0 - y) + 107.0;
  p.groundRow = ToInt16(NearestClamped(p.rowReal));
  const int pixel = NearestClamped(x * (p.rowReal / 80.0 + 5.0)) + 345;
  const int perByte = std::max<int>(videoCard.profile.pixelsPerByte, 1);
  const int column = FloorDiv(pixel, perByte) + 1;
  p.pixel = ToInt16(pixel);
  p.column = ToInt16(column);
  p.shift = static_cast<int16_t>(pixel - (column - 1) * perByte);
  return p;
}

int16_t SpriteFrame(int16_t faceX, int16_t faceY, int16_t phase) {
  const int fx = std::clamp<int>(faceX, -1, 1) + 1, fy = std::clamp<int>(faceY, -1, 1) + 1;
  return SpriteFrameTable[fx][fy][std::clamp<int>(phase, 0, 5)];
}

void QueueFootballer(double x, double y, int16_t colourRow, int16_t faceX, int16_t faceY, int16_t phase) {
  SpriteEntry* e = NewEntry();
  if (e == nullptr) return;
  *e = EntryAt(x, y);
  e->sprite = SpriteFrame(faceX, faceY, phase);
  e->lift = 0;
  e->colourRow = colourRow;
  e->firstRow = 1;
  e->lastRow = 16;
}

// The ball turns over as it moves: its picture and the mirror image take
// turns with the parity of a number that changes along its path.
void QueueBall(double x, double y, double z) {
  SpriteEntry ball = EntryAt(x, y);
  const double turn = std::fmod(std::trunc(x * x + y * y + z), 2.0);
  ball.sprite = static_cast<int16_t>(37 + (turn != 0.0 ? 1 : 0));
  ball.lift = ToInt16(-NearestClamped(10.0 * z));
  ball.colourRow = 1;
  ball.firstRow = 1;
  ball.lastRow = 6;
  // The shadow sorts one row before the ball, so that a ball on the grass
  // is painted over it.
  SpriteEntry shadow = ball;
  shadow.groundRow = ToInt16(ball.groundRow - 1);
  shadow.lift = 0;
  shadow.firstRow = 7;
  shadow.lastRow = 9;
  if (SpriteEntry* e = NewEntry()) *e = ball;
  if (SpriteEntry* e = NewEntry()) *e = shadow;
}

void QueueMarker(double x, double y) {
  SpriteEntry* e = NewEntry();
  if (e == nullptr) return;
  *e = EntryAt(x, y);
  e->sprite = 37;
  e->lift = -20;
  e->colourRow = 1;
  e->firstRow = 10;
  e->lastRow = 14;
}

void DrawSprites() {
  spriteQueue.count = static_cast<int16_t>(std::clamp<int>(spriteQueue.count, 0, kQueueEntries));
  const int lo = pitchWindow.scrollPos + videoCard.profile.cullLeft,
            hi = pitchWindow.scrollPos + videoCard.profile.cullRight;
  for (int i = spriteQueue.count; i >= 1; --i) {
    const int column = spriteQueue.entries[static_cast<std::size_t>(i)].column;
    if (column < lo || column > hi) {
      spriteQueue.entries[static_cast<std::size_t>(i)] =
          spriteQueue.entries[static_cast<std::size_t>(spriteQueue.count)];
      --spriteQueue.count;
    }
  }

  // Back of the pitch first. Entry 0 is the exchange's scratch space; the
  // replay stores the queue with it.
  for (int i = 1; i <= spriteQueue.count - 1; ++i)
    for (int j = i + 1; j <= spriteQueue.count; ++j) {
      auto& a = spriteQueue.entries[static_cast<std::size_t>(i)];
      auto& b = spriteQueue.entries[static_cast<std::size_t>(j)];
      if (a.groundRow > b.groundRow) {
        spriteQueue.entries[0] = a;
        a = b;
        b = spriteQueue.entries[0];
      }
    }

  spriteQueue.background.upperUsed = 0;
  spriteQueue.background.lowerFirst = kSaveEntries + 1;
  if (pitchWindow.image[0] == nullptr) return;
  for (int i = 1; i <= spriteQueue.count; ++i) PaintEntry(spriteQueue.entries[static_cast<std::size_t>(i)]);
}

// Last saved first, so that where pictures overlap the oldest save, the
// clean pitch, is written last.
void RestoreBackground() {
  const bool byteLayout = videoCard.profile.bufferLayout == LayoutByte;
  if (pitchWindow.image[0] != nullptr)
    for (int i = spriteQueue.background.upperUsed; i >= 1; --i)
      Restore(pitchWindow.image[0], spriteQueue.background.entries[static_cast<std::size_t>(i)]);
  if (byteLayout && pitchWindow.image[1] != nullptr)
    for (int i = spriteQueue.background.lowerFirst; i <= kSaveEntries; ++i)
      Restore(pitchWindow.image[1], spriteQueue.background.entries[static_cast<std::size_t>(i)]);
  spriteQueue.background.upperUsed = 0;
  spriteQueue.background.lowerFirst = kSaveEntries + 1;
}

}  // namespace game
