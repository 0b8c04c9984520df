// The keys the two teams play with and Esc, by scan code: what the
// controls steer by, what the fire controls time, what ends a half, and
// what the network game turns each person's own keys into. Constants
// alone: the network sees this one header of the game.
#pragma once

#if defined(FUDBAL_LAYER_MACHINE) || defined(FUDBAL_LAYER_HOSTS) || defined(FUDBAL_LAYER_MATH)
#error "the team keys are the game's and the network's"
#endif

#include <array>
#include <cstdint>

namespace game {

struct TeamKeys {
  uint8_t upLeft, up, upRight, left, right, downLeft, down, downRight;
  uint8_t kick, lift;  // fire controls 1 and 2
};

// Team 1 on the keypad (7 8 9 4 6 1 2 3) with Enter and Backspace; team 2 on
// the letters W E R S F X C V with A and Q.
constexpr TeamKeys kTeam1Keys = {71, 72, 73, 75, 77, 79, 80, 81, 28, 14};
constexpr TeamKeys kTeam2Keys = {17, 18, 19, 31, 33, 45, 46, 47, 30, 16};
constexpr uint8_t kEscKey = 1;

// A team's ten keys, in the same order for both: the eight directions from
// up-left to down-right, then kick and lift.
constexpr int kKeysPerTeam = 10;
constexpr std::array<uint8_t, kKeysPerTeam> InOrder(const TeamKeys& t) {
  return {t.upLeft, t.up, t.upRight, t.left, t.right, t.downLeft, t.down, t.downRight, t.kick, t.lift};
}

}  // namespace game
