// The instant replay: the last (at most) 30 drawn frames.
#pragma once

#include "game/game_side.h"

#include <array>
#include <cstdint>

#include "game/graphics/sprite_queue.h"

// Slot k holds the whole sprite queue of one frame (entry 0 included), the
// count of queued entries and the scroll position it was shown with.
extern std::array<SpriteQueueRecord, 30> ReplayRing;
extern std::array<int16_t, 30> replayCount;
extern std::array<int16_t, 30> replayScroll;
extern int16_t replayHead;            // newest slot, -1 while empty
extern int16_t replayFramesCaptured;  // frames captured since the reset, minus one

void ResetReplay();
void CaptureReplayFrame();  // a step of DrawFrame while replayCaptureOn
void PlayReplay();
