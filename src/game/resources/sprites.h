// The figures, ball, shadow and marker: text art built into bitmaps in the
// adapter's layout and the colours of the setup screen.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>

#include "game/match/indexed.h"
#include "game/resources/font.h"

namespace game {

using ColourRow = Indexed<uint8_t, 0, 9>;             // slots 0..9
using ColourTableRecord = Indexed<ColourRow, -2, 3>;  // rows -2..3

// What the game draws its pictures and text with.
struct SpriteTablesRecord {
  std::array<uint8_t, kFontFileBytes> font{};  // glyph of code k at 14 + 10k
  ColourTableRecord colours{};
  // Colour slot of each art character, filled by GraphicsStartup.
  Indexed<uint8_t, 0, 255> slotOfChar{};
  // Sprites 1..38 (element 0 unused), allocated by SelectAdapter with
  // SpriteBlockBytes(profile.bufferLayout) bytes each.
  uint8_t* bitmaps[39] = {};
};
extern SpriteTablesRecord spriteTables;
constexpr int SpriteBlockBytes(int16_t bufferLayout) {
  return bufferLayout == 0 ? 384 : (bufferLayout == 1 ? 1536 : 1248);
}
// By BufferLayout 0..2.
const ColourTableRecord& DefaultColourTable(int16_t bufferLayout);

void BuildSprites();

}  // namespace game
