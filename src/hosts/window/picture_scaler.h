// The monitor's picture enlarged or reduced into the window by the
// processor, for a machine whose drawing is not done by a graphics card
// (a virtual display, a virtual machine): OpenGL drawn in software spends
// milliseconds a picture on what these loops do in a fraction of one.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <vector>

#include "machine/scanout/picture_fit.h"
#include "machine/scanout/scanout.h"

namespace window {

class PictureScaler {
 public:
  // Writes `picture` over `box` of a 0x00RRGGBB image whose rows lie
  // `pitch` pixels apart; the box must lie inside the image. Along a
  // direction where the box is at least as large as the picture, every
  // picture pixel becomes a sharp block: `smooth`, all of the same size,
  // the output where two blocks meet blending them by how much of it each
  // covers (no row taller than another, Hercules' columns even); else
  // blocks of whole outputs, one taller than another where the box is no
  // whole multiple. Where the box is smaller, neighbouring pixels are
  // blended, so that dropped columns do not tear the letters.
  void Scale(const scanout::Picture& picture, scanout::Box box, uint32_t* image, int pitch, bool smooth = false);

 private:
  // Where one output column (or row) takes its colour from: `weight`
  // 256ths of pixel `second`, the rest of pixel `first`.
  struct Tap {
    int first = 0, second = 0;
    uint32_t weight = 0;
  };
  static void Plan(int from, int to, bool smooth, std::vector<Tap>& taps);
  void ScaleRow(const uint32_t* source, uint32_t* out) const;

  int planned_[5] = {0, 0, 0, 0, 0};  // picture width and height, box width and height, smooth
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> upper_, lower_;
};

// `weight` 256ths (0..256) of b, the rest of a, channel by channel.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight);

}  // namespace window
