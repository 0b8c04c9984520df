// The game's sprites as BuildSprites makes them for the VGA, for the
// programs that draw pictures of them (the sprite sheet, the icon).
#pragma once

#include <cstdint>
#include <vector>

#include "game/graphics/video.h"
#include "game/resources/sprites.h"

using namespace game;

// Sprites 1..38.
inline constexpr int kSpriteCount = 38;

// Builds every sprite into `blocks` (one block a sprite, block 0 unused),
// with the art legend and the colour table that the game's start-up sets.
inline void BuildVgaSprites(std::vector<std::vector<uint8_t>>& blocks) {
  videoCard.profile = ProfileOf(AdapterVga);
  spriteTables.slotOfChar.Fill(0);
  const char legend[] = "#.*,-+%\"$";
  for (int s = 1; s <= 9; ++s) spriteTables.slotOfChar[static_cast<uint8_t>(legend[s - 1])] = static_cast<uint8_t>(s);
  spriteTables.colours = DefaultColourTable(LayoutByte);
  blocks.assign(kSpriteCount + 1, std::vector<uint8_t>(static_cast<std::size_t>(SpriteBlockBytes(LayoutByte))));
  for (int k = 1; k <= kSpriteCount; ++k) spriteTables.bitmaps[k] = blocks[static_cast<std::size_t>(k)].data();
  BuildSprites();
}
