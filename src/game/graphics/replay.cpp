#include "game/graphics/replay.h"

#include <cstdint>
#include <string>

#include "game/graphics/pitch_window.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"

std::array<SpriteQueueRecord, 30> ReplayRing{};
std::array<int16_t, 30> replayCount{};
std::array<int16_t, 30> replayScroll{};
int16_t replayHead = -1;
int16_t replayFramesCaptured = -1;

namespace {
constexpr int kSlots = 30;
}

void ResetReplay() {
  replayFramesCaptured = -1;
  replayHead = -1;
}

void CaptureReplayFrame() {
  // Held at the top of the 16-bit range: past 29 only "the ring is full" matters.
  if (replayFramesCaptured < INT16_MAX) ++replayFramesCaptured;
  replayHead = static_cast<int16_t>((replayHead + 1) % kSlots);
  const auto k = static_cast<std::size_t>(replayHead);
  ReplayRing[k] = SpriteQueue;
  replayCount[k] = spriteCount;
  replayScroll[k] = ScrollPos;
}

// Oldest frame first, each at the pace of play; the ring itself stays as it
// is.
void PlayReplay() {
  int first = 0, n = 0;
  if (replayFramesCaptured > replayHead) {
    first = (replayHead + 1) % kSlots;
    n = kSlots;
  } else {
    n = replayHead + 1;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>((first + i) % kSlots);
    SpriteQueue = ReplayRing[k];
    spriteCount = replayCount[k];
    ScrollPos = replayScroll[k];
    DrawSprites();
    ShowPitchWindow();
    DrawText(250, 30, 48, profile.textColour, "REPLAY");
    RestoreBackground();
    pc::FrameDrawn();
    while (match.TickCount < 4) pc::WaitForInterrupt();
    match.TickCount = 0;
  }
  if (pc::TraceOn()) pc::TraceEvent("replay", "\"frames\":" + std::to_string(n));
  ScrollPos = profile.cameraOffset;
  cameraPos = profile.cameraOffset;
  cameraSpeed = 0;
}
