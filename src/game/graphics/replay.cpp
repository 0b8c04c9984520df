/*
 * Keeps the sprite queue and scroll position of recent frames in a ring and draws them again on
 * demand. DrawFrame captures after the camera moves but before DrawSprites culls and sorts, so
 * playback repeats those steps on the stored queue. Playback overwrites the live queue and scroll
 * position.
 */
#include "game/graphics/replay.h"

#include <cstdint>
#include <string>

#include "game/graphics/pitch_window.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"

namespace game {

ReplayBufferRecord replayBuffer;

namespace {
constexpr int kSlots = 30;
}

void ResetReplay() {
  replayBuffer.framesCaptured = -1;
  replayBuffer.head = -1;
}

void CaptureReplayFrame() {
  // Held at the top of the 16-bit range: past 29 only "the ring is full" matters.
  if (replayBuffer.framesCaptured < INT16_MAX) ++replayBuffer.framesCaptured;
  replayBuffer.head = static_cast<int16_t>((replayBuffer.head + 1) % kSlots);
  const auto k = static_cast<std::size_t>(replayBuffer.head);
  replayBuffer.ring[k] = spriteQueue.entries;
  replayBuffer.count[k] = spriteQueue.count;
  replayBuffer.scroll[k] = pitchWindow.scrollPos;
}

// Oldest frame first, each at the pace of play; the ring itself stays as it
// is.
void PlayReplay() {
  int first = 0, n = 0;
  // Both counters start at -1 and rise together until head wraps: the 31st capture gives 30 and 0,
  // so playback starts at slot 1. With nothing captured, n is 0.
  if (replayBuffer.framesCaptured > replayBuffer.head) {
    first = (replayBuffer.head + 1) % kSlots;
    n = kSlots;
  } else {
    n = replayBuffer.head + 1;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>((first + i) % kSlots);
    spriteQueue.entries = replayBuffer.ring[k];
    spriteQueue.count = replayBuffer.count[k];
    pitchWindow.scrollPos = replayBuffer.scroll[k];
    DrawSprites();
    ShowPitchWindow();
    // Redrawn each frame because ShowPitchWindow has just copied over it.
    DrawText(250, 30, 48, videoCard.profile.textColour, "REPLAY");
    RestoreBackground();
    pc::FrameDrawn();
    while (match.TickCount < 4) pc::WaitForInterrupt();
    match.TickCount = 0;
  }
  if (pc::TraceOn()) pc::TraceEvent("replay", "\"frames\":" + std::to_string(n));
  pitchWindow.scrollPos = videoCard.profile.cameraOffset;
  pitchWindow.cameraPos = videoCard.profile.cameraOffset;
  pitchWindow.cameraSpeed = 0;
}

}  // namespace game
