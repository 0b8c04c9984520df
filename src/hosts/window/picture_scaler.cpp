#include "hosts/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace window {

uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue move together, green on its own: no channel carries into
  // the next.
  const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8 & 0x00FF00u;
  return redBlue | green;
}

void PictureScaler::Plan(int from, int to, bool smooth, std::vector<Tap>& taps) {
  taps.assign(static_cast<std::size_t>(to), Tap{});
  for (int i = 0; i < to; ++i) {
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (to >= from) {
      // Enlarged: output i starts in pixel i * from / to, whose block
      // starts at the first output at or after p * to / from. Smooth, an
      // output that reaches into the next block shows both, by how much of
      // it each covers: every block is then exactly to / from outputs
      // tall, where sharp blocks are whole outputs, one taller than another.
      const int64_t first = static_cast<int64_t>(i) * from / to;
      const int64_t beyond = (static_cast<int64_t>(i) + 1) * from - (first + 1) * to;
      tap.first = static_cast<int>(first);
      tap.second = static_cast<int>(std::min<int64_t>(first + 1, from - 1));
      if (smooth && beyond > 0 && tap.second != tap.first) {
        tap.weight = static_cast<uint32_t>((beyond * 256 + from / 2) / from);
      }
    } else {
      // Reduced: the picture at the centre of output i, between the two
      // pixels around it, in 256ths.
      const int64_t at = ((2 * static_cast<int64_t>(i) + 1) * from * 256 / to - 256) / 2;
      const int64_t first = std::clamp<int64_t>(at >> 8, 0, from - 1);
      tap.first = static_cast<int>(first);
      tap.second = static_cast<int>(std::min<int64_t>(first + 1, from - 1));
      tap.weight = at < 0 ? 0 : static_cast<uint32_t>(at & 255);
    }
  }
}

void PictureScaler::ScaleRow(const uint32_t* source, uint32_t* out) const {
  for (const Tap& tap : columns_) {
    *out++ = tap.weight == 0 ? source[tap.first] : Blend(source[tap.first], source[tap.second], tap.weight);
  }
}

void PictureScaler::Scale(const scanout::Picture& picture, scanout::Box box, uint32_t* image, int pitch,
                          bool smooth) {
  if (picture.width <= 0 || picture.height <= 0 || box.width <= 0 || box.height <= 0) return;
  if (picture.pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) return;
  const int sizes[5] = {picture.width, picture.height, box.width, box.height, smooth};
  if (!std::equal(sizes, sizes + 5, planned_)) {
    Plan(picture.width, box.width, smooth, columns_);
    Plan(picture.height, box.height, smooth, rows_);
    upper_.resize(static_cast<std::size_t>(box.width));
    lower_.resize(static_cast<std::size_t>(box.width));
    std::copy(sizes, sizes + 5, planned_);
  }
  const auto sourceRow = [&picture](int y) {
    return picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
  };
  const std::size_t rowBytes = static_cast<std::size_t>(box.width) * sizeof(uint32_t);
  uint32_t* previous = nullptr;
  Tap previousTap{-1, -1, 0};
  for (int y = 0; y < box.height; ++y) {
    uint32_t* out = image + static_cast<std::ptrdiff_t>(box.y + y) * pitch + box.x;
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    if (previous != nullptr && tap.first == previousTap.first && tap.second == previousTap.second &&
        tap.weight == previousTap.weight) {
      // The row above again: an enlarged picture's block.
      std::memcpy(out, previous, rowBytes);
    } else if (tap.weight == 0) {
      ScaleRow(sourceRow(tap.first), out);
    } else {
      ScaleRow(sourceRow(tap.first), upper_.data());
      ScaleRow(sourceRow(tap.second), lower_.data());
      for (int x = 0; x < box.width; ++x) {
        out[x] = Blend(upper_[static_cast<std::size_t>(x)], lower_[static_cast<std::size_t>(x)], tap.weight);
      }
    }
    previous = out;
    previousTap = tap;
  }
}

}  // namespace window
