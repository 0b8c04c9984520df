// The pitch file format: 720 x 176 pixels in the 16 EGA colours, row after
// row from the top, one byte per run (count x 16 + colour, count 0..15), the
// byte 0 at the end.
#pragma once

#include <cstdint>
#include <vector>

namespace pitchart {

constexpr int kPitchWidth = 720;
constexpr int kPitchHeight = 176;
constexpr int kPitchPixels = kPitchWidth * kPitchHeight;

// Runs may go on from one row onto the next, as the loader reads them.
inline std::vector<uint8_t> EncodePitch(const std::vector<uint8_t>& colours) {
  std::vector<uint8_t> bytes;
  std::size_t i = 0;
  while (i < colours.size()) {
    const uint8_t k = colours[i] & 15;
    std::size_t n = 1;
    while (n < 15 && i + n < colours.size() && (colours[i + n] & 15) == k) ++n;
    bytes.push_back(static_cast<uint8_t>(n * 16 + k));
    i += n;
  }
  bytes.push_back(0);
  return bytes;
}

struct DecodedPitch {
  std::vector<uint8_t> colours;  // always kPitchPixels; black where the file said nothing
  long pixelsInFile = 0;         // as many as the runs hold, even past the picture
  bool endByte = false;          // the file has its closing 0
  long bytesAfterEnd = 0;
};

inline DecodedPitch DecodePitch(const std::vector<uint8_t>& bytes) {
  DecodedPitch d;
  d.colours.assign(kPitchPixels, 0);
  std::size_t i = 0;
  for (; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if (b == 0) {
      d.endByte = true;
      break;
    }
    for (int n = b / 16; n > 0; --n, ++d.pixelsInFile) {
      if (d.pixelsInFile < kPitchPixels) d.colours[static_cast<std::size_t>(d.pixelsInFile)] = b % 16;
    }
  }
  if (d.endByte) d.bytesAfterEnd = static_cast<long>(bytes.size() - i - 1);
  return d;
}

}  // namespace pitchart
