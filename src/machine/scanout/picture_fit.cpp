#include "machine/scanout/picture_fit.h"

#include <algorithm>

namespace scanout {

Box FitPicture(int width, int height, bool wholeNumbers) {
  if (width <= 0 || height <= 0) return {};
  if (wholeNumbers) {
    const int k = std::min(width / kBaseWidth, height / kBaseHeight);
    if (k >= 1) {
      const int w = k * kBaseWidth, h = k * kBaseHeight;
      return {(width - w) / 2, (height - h) / 2, w, h};
    }
    // A window smaller than one whole picture still shows all of it.
  }
  // Integer arithmetic throughout, so that a 4:3 window is filled exactly.
  int w = width, h = height;
  if (static_cast<long long>(width) * 3 > static_cast<long long>(height) * 4) {
    w = static_cast<int>((static_cast<long long>(height) * 4 + 1) / 3);
  } else {
    h = static_cast<int>((static_cast<long long>(width) * 3 + 2) / 4);
  }
  w = std::min(w, width);
  h = std::min(h, height);
  return {(width - w) / 2, (height - h) / 2, w, h};
}

Box WindowForScale(int scale, int maxWidth, int maxHeight) {
  int k = std::max(scale, 1);
  if (maxWidth > 0 && maxHeight > 0) {
    while (k > 1 && (k * kBaseWidth > maxWidth || k * kBaseHeight > maxHeight)) --k;
  }
  return {0, 0, k * kBaseWidth, k * kBaseHeight};
}

}  // namespace scanout
