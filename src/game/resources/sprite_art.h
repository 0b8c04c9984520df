// The 19 small pictures of every moving thing on the pitch, as text art: each
// character stands for a colour slot (blank 0, "#" 1, "." 2, "*" 3, "," 4,
// "-" 5, "+" 6, "%" 7, the double quote 8, "$" 9).
#pragma once

#include "game/game_side.h"

#include <cstdint>

#include "game/match/indexed.h"

namespace game {

// One art row in its fixed 14-byte slot: the length, then 13 character
// positions (blank beyond the length).
struct SpriteArtRow {
  uint8_t length;
  char text[13];
};
static_assert(sizeof(SpriteArtRow) == 14);

constexpr int kSpriteArtRows = 321;
// Rows 1..320 hold the pictures with an "N" row after each of pictures
// 1..18; row 321 is the "<" row that ends the art.
using SpriteArtRecord = Indexed<SpriteArtRow, 1, kSpriteArtRows>;
extern const SpriteArtRecord SpriteArt;

// First art row of picture k (1..19): pictures 1..18 take 16 rows and a
// marker each, the ball picture 19 takes 14.
constexpr int SpriteArtFirstRow(int k) { return 17 * (k - 1) + 1; }
constexpr int kBallArtRow = SpriteArtFirstRow(19);

}  // namespace game
