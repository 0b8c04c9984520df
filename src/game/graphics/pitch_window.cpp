#include "game/graphics/pitch_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/graphics/replay.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"

namespace game {

PitchWindowRecord pitchWindow;

namespace {
// B(k) = k (k + 1) / 2: the distance a camera at speed k covers while it
// brakes to rest one step a frame.
constexpr int16_t CameraBrakeTable[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 91, 105};

int Brake(int k) { return CameraBrakeTable[std::min(k, 14)]; }

int CameraTarget(double targetX) {
  double t = std::trunc(targetX * videoCard.profile.scrollPerUnit);
  if (std::isnan(t)) t = 0;
  t = std::clamp(t + videoCard.profile.cameraOffset, 1.0,
                 static_cast<double>(std::max<int16_t>(videoCard.profile.scrollMax, 1)));
  return static_cast<int>(t);
}
}  // namespace

// The camera speeds up while the target is farther than it could stop in,
// and brakes as soon as it is nearer; a target behind it stops it at once.
void UpdateCamera(double targetX) {
  const int target = CameraTarget(targetX);
  const int step = videoCard.profile.cameraStep;
  const int d = std::abs(pitchWindow.cameraPos - target);
  int speed = pitchWindow.cameraSpeed;
  if (d >= Brake(std::abs(speed) + 1) * step) speed += target >= pitchWindow.cameraPos ? 1 : -1;
  if (d < Brake(std::abs(speed)) * step) {
    if ((target - pitchWindow.cameraPos) * speed > 0)
      speed += speed > 0 ? -1 : 1;
    else
      speed = 0;
  }
  int scroll = pitchWindow.cameraPos + speed * step;
  if (scroll > videoCard.profile.scrollMax) {
    scroll = videoCard.profile.scrollMax;
    speed = 0;
  } else if (scroll < 1) {
    scroll = 1;
    speed = 0;
  }
  pitchWindow.scrollPos = static_cast<int16_t>(scroll);
  pitchWindow.cameraSpeed = static_cast<int16_t>(speed);
  pitchWindow.cameraPos = pitchWindow.scrollPos;
}

void ShowPitchWindow() {
  // A scroll position from outside 1..scrollMax would read past the image.
  const int left = std::clamp<int>(pitchWindow.scrollPos, 1, std::max<int16_t>(videoCard.profile.scrollMax, 1)) - 1;
  constexpr int16_t kTop = 25;
  switch (videoCard.profile.bufferLayout) {
    case LayoutPacked:
      if (pitchWindow.image[0] != nullptr)
        PutScreenRows(kTop, kImageRows, pitchWindow.image[0] + left, kPackedRowBytes, 0);
      break;
    case LayoutPlanar:
      if (pitchWindow.image[0] != nullptr)
        PutScreenRows(kTop, kImageRows, pitchWindow.image[0] + left, kPlanarRowBytes, kPlanarPlaneBytes);
      break;
    case LayoutByte:
      for (int b = 0; b < 2; ++b) {
        if (pitchWindow.image[b] != nullptr)
          PutScreenRows(static_cast<int16_t>(kTop + b * kByteBlockRows), kByteBlockRows, pitchWindow.image[b] + left,
                        kByteRowBytes, 0);
      }
      break;
    default: break;
  }
  spriteQueue.count = 0;
}

void DrawFrame(double targetX) {
  UpdateCamera(targetX);
  if (match.replayCaptureOn) CaptureReplayFrame();
  DrawSprites();
  ShowPitchWindow();
  RestoreBackground();
  pc::FrameDrawn();
}

}  // namespace game
