#include "hosts/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace window {
namespace {

#if defined(__SSE2__)
// Blend for four pixels, each channel a 16-bit lane: `take` 256ths of b,
// the rest of a, per lane. At most 255 x 256 per lane, so nothing carries,
// and the byte above blue-green-red comes out 0, as Blend's does.
__m128i BlendFour(__m128i a, __m128i b, __m128i takeLow, __m128i takeHigh) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const auto half = [&](__m128i x, __m128i y, __m128i take) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(whole, take)), _mm_mullo_epi16(y, take));
    return _mm_srli_epi16(sum, 8);
  };
  const __m128i low = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), takeLow);
  const __m128i high = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), takeHigh);
  return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

__m128i Load(const uint32_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
#endif

}  // namespace

uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Red and blue move together, green on its own: no channel carries into
  // the next.
  const uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8 & 0xFF00FFu;
  const uint32_t green = ((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8 & 0x00FF00u;
  return redBlue | green;
}

void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i take = _mm_set1_epi16(static_cast<int16_t>(weight));
  for (; x + 4 <= count; x += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), BlendFour(Load(a + x), Load(b + x), take, take));
  }
#endif
  for (; x < count; ++x) out[x] = Blend(a[x], b[x], weight);
}

// Each pixel blended with the next by its own weight: `take` holds it four
// times a pixel, once for each byte.
void BlendNeighbours(const uint32_t* source, const uint16_t* take, uint32_t* out, int count) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= count; x += 4) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + 4 * x));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(take + 4 * x + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), BlendFour(Load(source + x), Load(source + x + 1), low, high));
  }
#endif
  for (; x < count; ++x) out[x] = Blend(source[x], source[x + 1], take[4 * x]);
}

// Each pixel of a row `times` times over.
void RepeatPixels(const uint32_t* source, int width, int times, uint32_t* out) {
  int p = 0;
#if defined(__SSE2__)
  const auto store = [](uint32_t* at, __m128i four) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four); };
  if (times == 3) {
    for (; p + 4 <= width; p += 4, out += 12) {
      const __m128i four = Load(source + p);
      store(out, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
      store(out + 4, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
      store(out + 8, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
    }
  } else if (times == 2) {
    for (; p + 4 <= width; p += 4, out += 8) {
      const __m128i four = Load(source + p);
      store(out, _mm_unpacklo_epi32(four, four));
      store(out + 4, _mm_unpackhi_epi32(four, four));
    }
  }
#endif
  for (; p < width; ++p, out += times) std::fill(out, out + times, source[p]);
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

bool PictureScaler::PlanPicks(int from) {
  // A blend of a pixel with itself is the pixel.
  const auto blends = [](const Tap& tap) { return tap.weight != 0 && tap.second != tap.first; };
  std::vector<uint16_t> take(static_cast<std::size_t>(from) * 4, 0);
  picks_.clear();
  blendsAcross_ = false;
  for (const Tap& tap : columns_) {
    uint16_t* own = &take[static_cast<std::size_t>(tap.first) * 4];
    if (!blends(tap)) {
      picks_.push_back(static_cast<uint32_t>(tap.first));
      continue;
    }
    // One blend a pixel, with the next one: every plan so far has it so.
    if (tap.second != tap.first + 1 || (own[0] != 0 && own[0] != tap.weight)) return false;
    std::fill(own, own + 4, static_cast<uint16_t>(tap.weight));
    picks_.push_back(static_cast<uint32_t>(from + tap.first));
    blendsAcross_ = true;
  }
  take_ = std::move(take);
  // The commonest plan, a whole multiple across, is a repetition.
  const std::size_t times = picks_.size() / static_cast<std::size_t>(from);
  repeat_ = 0;
  if (!blendsAcross_ && times * static_cast<std::size_t>(from) == picks_.size()) {
    bool repeats = true;
    for (std::size_t x = 0; x < picks_.size() && repeats; ++x) repeats = picks_[x] == x / times;
    if (repeats) repeat_ = static_cast<int>(times);
  }
  return true;
}

void PictureScaler::ScaleRow(const uint32_t* source, uint32_t* out) {
  if (picks_.empty()) {
    for (const Tap& tap : columns_) {
      *out++ = tap.weight == 0 ? source[tap.first] : Blend(source[tap.first], source[tap.second], tap.weight);
    }
    return;
  }
  if (repeat_ > 0) {
    RepeatPixels(source, static_cast<int>(take_.size() / 4), repeat_, out);
    return;
  }
  // The row, then each pixel blended with the next, side by side: every
  // output is one of them.
  const uint32_t* from = source;
  if (blendsAcross_) {
    const int width = static_cast<int>(take_.size() / 4);
    std::memcpy(both_.data(), source, static_cast<std::size_t>(width) * sizeof(uint32_t));
    BlendNeighbours(source, take_.data(), both_.data() + width, width - 1);
    from = both_.data();
  }
  const std::size_t count = picks_.size();
  const uint32_t* pick = picks_.data();
  for (std::size_t x = 0; x < count; ++x) out[x] = from[pick[x]];
}

void PictureScaler::Prepare(const scanout::Picture& picture, scanout::Box box, bool smooth) {
  const int sizes[5] = {picture.width, picture.height, box.width, box.height, smooth};
  if (std::equal(sizes, sizes + 5, planned_)) return;
  Plan(picture.width, box.width, smooth, columns_);
  Plan(picture.height, box.height, smooth, rows_);
  if (!PlanPicks(picture.width)) {
    picks_.clear();
    repeat_ = 0;
  }
  both_.assign(static_cast<std::size_t>(picture.width) * 2, 0);
  for (std::vector<uint32_t>& row : kept_) row.assign(static_cast<std::size_t>(box.width), 0);
  std::copy(sizes, sizes + 5, planned_);
  shown_.clear();
}

const uint32_t* PictureScaler::ScaledRow(const scanout::Picture& picture, int y) {
  for (int k = 0; k < 2; ++k) {
    if (keptRow_[k] == y) return kept_[k].data();
  }
  // The rows are asked for top to bottom: the lower one kept is the one
  // not needed again.
  const int k = keptRow_[0] < keptRow_[1] ? 0 : 1;
  ScaleRow(picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width),
           kept_[k].data());
  keptRow_[k] = y;
  return kept_[k].data();
}

void PictureScaler::FindChanged(const scanout::Picture& picture, scanout::Box box, const uint32_t* image, int pitch) {
  const std::size_t pixels = picture.pixels.size();
  const bool same = shown_.size() == pixels && shownImage_ == image && shownPitch_ == pitch && shownBox_ == box;
  changed_.assign(static_cast<std::size_t>(picture.height), 1);
  shownImage_ = image;
  shownPitch_ = pitch;
  shownBox_ = box;
  if (!same) {
    shown_.assign(picture.pixels.begin(), picture.pixels.end());
    return;
  }
  // Only the rows that changed are copied: a picture is read once whether
  // little of it changed or all.
  const std::size_t width = static_cast<std::size_t>(picture.width), rowBytes = width * sizeof(uint32_t);
  for (std::size_t y = 0; y < changed_.size(); ++y) {
    changed_[y] = std::memcmp(&shown_[y * width], &picture.pixels[y * width], rowBytes) != 0;
    if (changed_[y]) std::memcpy(&shown_[y * width], &picture.pixels[y * width], rowBytes);
  }
}

void PictureScaler::Note(int y) {
  if (!written_.empty() && written_.back().bottom == y) {
    written_.back().bottom = y + 1;
  } else {
    written_.push_back({y, y + 1});
  }
}

void PictureScaler::Scale(const scanout::Picture& picture, scanout::Box box, uint32_t* image, int pitch, bool smooth) {
  written_.clear();
  if (picture.width <= 0 || picture.height <= 0 || box.width <= 0 || box.height <= 0) return;
  if (picture.pixels.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return;
  Prepare(picture, box, smooth);
  FindChanged(picture, box, image, pitch);
  keptRow_[0] = keptRow_[1] = -1;
  const std::size_t rowBytes = static_cast<std::size_t>(box.width) * sizeof(uint32_t);
  for (int y = 0; y < box.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const bool blends = tap.weight != 0 && tap.second != tap.first;
    if (!changed_[static_cast<std::size_t>(tap.first)] && !(blends && changed_[static_cast<std::size_t>(tap.second)])) {
      continue;
    }
    uint32_t* out = image + static_cast<std::ptrdiff_t>(box.y + y) * pitch + box.x;
    if (blends) {
      BlendRows(ScaledRow(picture, tap.first), ScaledRow(picture, tap.second), tap.weight, out, box.width);
    } else {
      std::memcpy(out, ScaledRow(picture, tap.first), rowBytes);
    }
    Note(y);
  }
}

}  // namespace window
