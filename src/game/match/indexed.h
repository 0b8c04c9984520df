// Arrays indexed as the game's tables are: per-figure arrays -11..11,
// per-side arrays -1..1, sector grids -1..1 by -1..1.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cassert>
#include <cstdint>

namespace game {

template <typename T, int Lo, int Hi>
struct Indexed {
  static_assert(Lo <= Hi);
  std::array<T, Hi - Lo + 1> cells{};

  constexpr T& operator[](int i) {
    assert(i >= Lo && i <= Hi);
    return cells[static_cast<std::size_t>(i - Lo)];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= Lo && i <= Hi);
    return cells[static_cast<std::size_t>(i - Lo)];
  }
  constexpr void Fill(const T& value) { cells.fill(value); }
  friend constexpr bool operator==(const Indexed&, const Indexed&) = default;
};

template <typename T>
using PerFigure = Indexed<T, -11, 11>;  // PlayerIndex: sign = side, 0 = the referee
template <typename T>
using PerSide = Indexed<T, -1, 1>;  // TeamSide; element 0 is never used
template <typename T>
using SectorGrid = Indexed<Indexed<T, -1, 1>, -1, 1>;  // [sx][sy]

}  // namespace game
