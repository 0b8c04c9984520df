#include "game/resources/sprites.h"

#include <cstring>

#include "game/graphics/video.h"
#include "game/resources/sprite_art.h"

namespace game {

SpriteTablesRecord spriteTables;

namespace {

constexpr ColourTableRecord MakeColourTable(const uint8_t (&rows)[6][10]) {
  ColourTableRecord table{};
  for (int r = -2; r <= 3; ++r) {
    for (int s = 0; s <= 9; ++s) {
      table[r][s] = rows[r + 2][s];
    }
  }
  return table;
}

// Rows -2..3 (goalkeeper 2, team 2, the mask, team 1 with ball and marker,
// goalkeeper 1, referee), slots 0..9. The mask row is non-zero in every slot
// but the transparent one, so variant 2 of each sprite is its mask.
constexpr uint8_t kPackedDefaults[6][10] = {
    {0, 0, 3, 2, 2, 2, 2, 0, 0, 3}, {0, 0, 3, 2, 1, 2, 3, 0, 0, 3}, {0, 3, 3, 3, 3, 3, 3, 3, 3, 3},
    {0, 0, 3, 0, 0, 0, 3, 0, 1, 3}, {0, 0, 3, 2, 1, 1, 1, 0, 1, 3}, {0, 0, 3, 0, 0, 0, 0, 0, 0, 3},
};
constexpr uint8_t kPlanarDefaults[6][10] = {
    {0, 0, 12, 14, 14, 14, 0, 0, 0, 15}, {0, 0, 12, 4, 4, 15, 4, 0, 0, 15}, {0, 15, 15, 15, 15, 15, 15, 15, 15, 15},
    {0, 0, 12, 15, 15, 0, 15, 0, 9, 15}, {0, 0, 12, 9, 9, 9, 6, 0, 9, 15},  {0, 0, 12, 0, 0, 0, 0, 0, 0, 15},
};
constexpr uint8_t kByteDefaults[6][10] = {
    {0, 0, 91, 14, 14, 14, 0, 0, 0, 15}, {0, 0, 91, 4, 4, 15, 4, 0, 0, 15}, {0, 15, 15, 15, 15, 15, 15, 15, 15, 15},
    {0, 0, 91, 15, 15, 0, 15, 0, 9, 15}, {0, 0, 91, 9, 9, 9, 6, 0, 9, 15},  {0, 0, 91, 0, 0, 0, 0, 0, 0, 15},
};

constexpr ColourTableRecord kDefaultColourTables[3] = {
    MakeColourTable(kPackedDefaults), MakeColourTable(kPlanarDefaults), MakeColourTable(kByteDefaults)};

constexpr int kPictureRows = 16;
constexpr int kPictureColumns = 13;
constexpr int kVariants = 6;
constexpr int kPictures = 19;

// Per layout, the bytes of one picture row of one variant.
constexpr int kRowBytes[3] = {4, 16, 13};

uint32_t ReadCell(const uint8_t* at) {
  uint32_t cell;
  std::memcpy(&cell, at, sizeof cell);
  return cell;
}

void AddToCell(uint8_t* at, uint32_t bits) {
  uint32_t cell = ReadCell(at) | bits;
  std::memcpy(at, &cell, sizeof cell);
}

uint8_t* RowOf(int sprite, int variant, int row, int16_t layout) {
  return spriteTables.bitmaps[sprite] + variant * kRowBytes[layout] * kPictureRows + (row - 1) * kRowBytes[layout];
}

void ClearRow(int sprite, int row, int16_t layout) {
  for (int v = 0; v < kVariants; ++v) {
    std::memset(RowOf(sprite, v, row, layout), 0, static_cast<std::size_t>(kRowBytes[layout]));
  }
}

}  // namespace

const ColourTableRecord& DefaultColourTable(int16_t bufferLayout) {
  if (bufferLayout < LayoutPacked || bufferLayout > LayoutByte) {
    bufferLayout = LayoutByte;
  }
  return kDefaultColourTables[bufferLayout];
}

void BuildSprites() {
  const int16_t layout = videoCard.profile.bufferLayout;
  if (layout < LayoutPacked || layout > LayoutByte) {
    return;
  }
  for (int sprite = 1; sprite <= 2 * kPictures; ++sprite) {
    if (spriteTables.bitmaps[sprite] == nullptr) {
      return;
    }
  }

  // The column patterns of every colour row and slot, made once so that the
  // walk over the art only masks them into place.
  Indexed<Indexed<uint32_t, 0, 9>, -2, 3> packedPattern{};
  Indexed<Indexed<uint8_t, 0, 9>, -2, 3> colour{};
  for (int r = -2; r <= 3; ++r) {
    for (int s = 0; s <= 9; ++s) {
      colour[r][s] = spriteTables.colours[r][s];
      packedPattern[r][s] = static_cast<uint32_t>(spriteTables.colours[r][s]) * 0x55555555u;
    }
  }

  int i = 1;
  int k = 1;
  int n = 1;
  while (i <= kSpriteArtRows && k <= kPictures) {
    const SpriteArtRow& artRow = SpriteArt[i];
    const char first = artRow.length > 0 ? artRow.text[0] : ' ';
    if (first == 'N' || first == '<') {
      // A picture shorter than the grid keeps blank rows below its last one.
      for (; n <= kPictureRows; ++n) {
        ClearRow(2 * k - 1, n, layout);
        ClearRow(2 * k, n, layout);
      }
      ++k;
      n = 1;
      ++i;
      if (first == '<') {
        break;
      }
      continue;
    }
    if (n > kPictureRows) {
      // A picture taller than the grid has no room for its extra rows.
      ++i;
      continue;
    }
    const int asDrawn = 2 * k;
    const int mirrored = 2 * k - 1;
    ClearRow(mirrored, n, layout);
    ClearRow(asDrawn, n, layout);
    const int length = artRow.length < kPictureColumns ? artRow.length : kPictureColumns;
    for (int j = 1; j <= length; ++j) {
      const int s = spriteTables.slotOfChar[static_cast<uint8_t>(artRow.text[j - 1])];
      for (int r = -2; r <= 3; ++r) {
        const int v = r + 2;
        uint8_t* drawnRow = RowOf(asDrawn, v, n, layout);
        uint8_t* mirroredRow = RowOf(mirrored, v, n, layout);
        const int jm = 14 - j;
        if (layout == LayoutByte) {
          drawnRow[j - 1] = colour[r][s];
          mirroredRow[jm - 1] = colour[r][s];
        } else if (layout == LayoutPacked) {
          AddToCell(drawnRow, packedPattern[r][s] & (3u << (32 - 2 * j)));
          AddToCell(mirroredRow, packedPattern[r][s] & (3u << (32 - 2 * jm)));
        } else {
          for (int p = 0; p < 4; ++p) {
            if ((colour[r][s] >> p) & 1) {
              AddToCell(drawnRow + 4 * p, 1u << (32 - j));
              AddToCell(mirroredRow + 4 * p, 1u << (32 - jm));
            }
          }
        }
      }
    }
    ++n;
    ++i;
  }
}

}  // namespace game
