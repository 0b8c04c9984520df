// The formation: where each shirt plays, with and without the ball, and the
// kickoff spots. Read by the kickoff placement and by the footballers'
// movement, which picks new targets from it during play.
#pragma once

#include "game/game_side.h"

#include <cstdint>

#include "game/match/indexed.h"

namespace game {

struct FormationPlace {
  int16_t x, y, rangeX, rangeY;
};

// Rows: +1 the side in possession, -1 the side out of possession (row 0 is
// never read). Written for side +1, which defends x = -45; side -1 negates x
// and y. Index [row][shirt], shirt 1..11 (element 0 of a row is unused).
constexpr Indexed<Indexed<FormationPlace, 0, 11>, -1, 1> FormationTable = {{{
    // row -1: out of possession
    {{{{0, 0, 0, 0},
       {-44, 0, 0, 0},
       {-35, 0, 5, 10},
       {-33, -18, 5, 4},
       {-33, 18, 5, 4},
       {-20, -10, 8, 6},
       {-20, 10, 8, 6},
       {-10, -15, 10, 8},
       {-10, 15, 10, 8},
       {5, 10, 25, 8},
       {5, -10, 25, 8},
       {15, 0, 22, 20}}}},
    // row 0: never read
    {},
    // row +1: in possession
    {{{{0, 0, 0, 0},
       {-42, 0, 0, 0},
       {-25, 0, 15, 10},
       {-10, -15, 8, 7},
       {-10, 15, 8, 7},
       {15, -10, 8, 6},
       {15, 10, 8, 6},
       {36, -15, 9, 8},
       {36, 15, 9, 8},
       {33, 10, 10, 8},
       {33, -10, 10, 8},
       {37, 0, 8, 20}}}},
}}};

// Kickoff spots of team 1 by shirt 1..11; team 2 stands mirrored in x and y.
constexpr Indexed<int16_t, 1, 11> KickoffX = {{{-43, -35, -30, -30, -25, -25, -15, -15, -11, -11, -1}}};
constexpr Indexed<int16_t, 1, 11> KickoffY = {{{0, 0, -18, 18, -8, 8, -20, 20, -10, 10, 0}}};

}  // namespace game
