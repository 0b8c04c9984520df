// The figures, ball, shadow and marker: text art built into bitmaps in the
// adapter's layout and the colours of the setup screen.
#pragma once

#include "game/game_side.h"

#include <cstdint>

#include "game/match/indexed.h"

using ColourRow = Indexed<uint8_t, 0, 9>;                  // slots 0..9
using ColourTableRecord = Indexed<ColourRow, -2, 3>;       // rows -2..3
extern ColourTableRecord ColourTable;

// Colour slot of each art character, filled by GraphicsStartup.
extern Indexed<uint8_t, 0, 255> artSlotOfChar;

// Sprites 1..38 (element 0 unused), allocated by SelectAdapter with
// SpriteBlockBytes(profile.bufferLayout) bytes each.
extern uint8_t* spriteBitmaps[39];
constexpr int SpriteBlockBytes(int16_t bufferLayout) {
  return bufferLayout == 0 ? 384 : (bufferLayout == 1 ? 1536 : 1248);
}
// By BufferLayout 0..2.
const ColourTableRecord& DefaultColourTable(int16_t bufferLayout);

void BuildSprites();
