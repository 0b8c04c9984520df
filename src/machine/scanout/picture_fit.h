// Where the monitor's picture goes in a window or on a page. A PC monitor
// showed every mode (320 x 200, the 640 x 400 text screen, Hercules
// 720 x 348) on the same 4:3 glass, so the picture is always 4:3, whatever
// its pixel count, centred with black bars around it.
#pragma once

#include "machine/machine_side.h"

namespace scanout {

// The 4:3 picture at scale 1.
constexpr int kBaseWidth = 320, kBaseHeight = 240;

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(Box, Box) = default;
};

// The largest 4:3 box that fits an output of width x height, centred. With
// wholeNumbers, only whole multiples of 320 x 240 (when at least one fits).
Box FitPicture(int width, int height, bool wholeNumbers);

// The window for --scale: scale x (320 x 240), at least scale 1; when it
// would not fit inside maxWidth x maxHeight (> 0), the largest whole scale
// that does.
Box WindowForScale(int scale, int maxWidth, int maxHeight);

}  // namespace scanout
