// The instant replay: the last (at most) 30 drawn frames.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>

#include "game/graphics/sprite_queue.h"

namespace game {

// Slot k holds the whole sprite queue of one frame (entry 0 included), the
// count of queued entries and the scroll position it was shown with.
struct ReplayBufferRecord {
  std::array<SpriteEntries, 30> ring{};
  std::array<int16_t, 30> count{};
  std::array<int16_t, 30> scroll{};
  int16_t head = -1;            // newest slot, -1 while empty
  int16_t framesCaptured = -1;  // frames captured since the reset, minus one
};
extern ReplayBufferRecord replayBuffer;

void ResetReplay();
void CaptureReplayFrame();  // a step of DrawFrame while replayCaptureOn
void PlayReplay();

}  // namespace game
