#include "game/match/match_state.h"

namespace game {

MatchState match;

namespace {
// A 32-bit linear congruential generator; Random(n) takes the high part of
// seed x n, so small n still see the well-mixed upper bits.
uint32_t randomSeed = 0;
}  // namespace

void ResetRandom(uint32_t seed) { randomSeed = seed; }

int16_t Random(int16_t n) {
  randomSeed = randomSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int16_t>((static_cast<uint64_t>(randomSeed) * static_cast<uint64_t>(n)) >> 32);
}

int16_t Jitter(int16_t a) { return static_cast<int16_t>(Random(static_cast<int16_t>(2 * a + 1)) - a); }

}  // namespace game
