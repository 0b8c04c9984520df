// The pitch file decoder on any file, for each of the three image layouts.
// The first input byte picks the adapter (0 CGA, 1 EGA, 2 VGA, 3 Hercules,
// by its value mod 4), the rest is the file. The image sits between guard
// bytes: a write outside it, or into the part of the image that the file's
// pixels do not reach, aborts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/graphics/pitch_window.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

constexpr std::size_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kFillByte = 0x5A;
constexpr std::size_t kPixels = 720 * 176;
constexpr std::size_t kPackedBytes = kPixels / 4;
constexpr std::size_t kBlockBytes = 63360;  // a planar image, or half a byte image
constexpr std::size_t kPlaneBytes = kPixels / 8;

std::array<std::vector<uint8_t>, 2> store;

void PrepareImage(int16_t adapter) {
  videoCard.adapter = adapter;
  videoCard.profile = ProfileOf(adapter);
  const std::size_t block = videoCard.profile.bufferLayout == LayoutPacked ? kPackedBytes : kBlockBytes;
  const int blocks = videoCard.profile.bufferLayout == LayoutByte ? 2 : 1;
  for (int b = 0; b < 2; ++b) {
    std::vector<uint8_t>& s = store[static_cast<std::size_t>(b)];
    if (b >= blocks) {
      s.clear();
      pitchWindow.image[b] = nullptr;
      continue;
    }
    s.assign(block + 2 * kGuard, kGuardByte);
    std::fill(s.begin() + kGuard, s.end() - kGuard, kFillByte);
    pitchWindow.image[b] = s.data() + kGuard;
  }
}

bool GuardsIntact() {
  for (const std::vector<uint8_t>& s : store) {
    if (s.empty()) continue;
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (s[i] != kGuardByte || s[s.size() - 1 - i] != kGuardByte) return false;
    }
  }
  return true;
}

// The pixels the file holds before its 0 byte (or its end), at most a
// whole image.
std::size_t PixelsInFile(const uint8_t* file, std::size_t size) {
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < size && file[i] != 0; ++i) pixels += file[i] >> 4;
  return std::min(pixels, kPixels);
}

bool Untouched(const uint8_t* from, const uint8_t* to) {
  return std::all_of(from, to, [](uint8_t b) { return b == kFillByte; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder("fudbal-fuzz-pitch");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int16_t adapter = static_cast<int16_t>(data[0] % 4);
  const uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;
  fuzz::WriteWholeFile("NAME.TER", file, fileSize);

  pc::ResetMachine();
  PrepareImage(adapter);
  pitchList.chosen = "NAME.TER";
  pitchList.loaded.clear();
  int code = 0;
  try {
    LoadPitch();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  }
  FUZZ_CHECK(code == 0, "a pitch file that can be read loads");
  FUZZ_CHECK(pitchList.loaded == "NAME.TER", "the loaded name is the chosen one");
  FUZZ_CHECK(GuardsIntact(), "a write outside the pitch image");

  // Only whole bytes are written, from the top left on.
  const std::size_t pixels = PixelsInFile(file, fileSize);
  switch (videoCard.profile.bufferLayout) {
    case LayoutPacked:
      FUZZ_CHECK(Untouched(pitchWindow.image[0] + pixels / 4, pitchWindow.image[0] + kPackedBytes),
                 "packed image beyond the file");
      break;
    case LayoutPlanar:
      for (std::size_t p = 0; p < 4; ++p) {
        const uint8_t* plane = pitchWindow.image[0] + p * kPlaneBytes;
        FUZZ_CHECK(Untouched(plane + pixels / 8, plane + kPlaneBytes), "planar image beyond the file");
      }
      break;
    default: {
      const std::size_t upper = std::min(pixels, kBlockBytes);
      FUZZ_CHECK(Untouched(pitchWindow.image[0] + upper, pitchWindow.image[0] + kBlockBytes),
                 "upper block beyond the file");
      FUZZ_CHECK(Untouched(pitchWindow.image[1] + (pixels - upper), pitchWindow.image[1] + kBlockBytes),
                 "lower block beyond the file");
      break;
    }
  }
  pitchWindow.image[0] = pitchWindow.image[1] = nullptr;
  return 0;
}
