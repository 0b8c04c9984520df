// Pitch files: run-length coded 720 x 176 pictures in the 16 EGA colours,
// one byte a run (pixel count in the high four bits, colour in the low four),
// ended by a 0 byte. The decoder turns them into the pitch image of the
// adapter in use.
#include "game/setup/pitch_files.h"

#include <array>
#include <cstdint>

#include "game/graphics/pitch_window.h"
#include "game/graphics/video.h"
#include "machine/pc/pc.h"

namespace game {

PitchListRecord pitchList;

namespace {

constexpr int kImageRows = 176;
constexpr int kPackedRowBytes = 180;
constexpr int kPlanarRowBytes = 90;
constexpr int kPlaneBytes = kPlanarRowBytes * kImageRows;  // 15840
constexpr int kByteRowBytes = 720;
constexpr int kRowsPerByteBlock = 88;
constexpr int kFirstPitchScreenRow = 25;
constexpr uint8_t kLightGreen = 10;

constexpr uint16_t kPitchSegment = 0x1C44;
constexpr uint16_t kPlaceNoPitchFile = 0x0038;
constexpr uint16_t kPlaceOpen = 0x00B5;
constexpr uint16_t kPlaceRead = 0x00E2;
constexpr uint16_t kPlaceClose = 0x0191;

constexpr uint16_t kDiskReadError = 100;

constexpr std::array<uint8_t, 16> PackedPitchColour = {0, 2, 1, 3, 0, 1, 0, 3, 0, 1, 1, 3, 0, 1, 3, 3};
// Brown and light green are taken from the colour ramp of the default palette.
constexpr std::array<uint8_t, 16> BytePitchColour = {0, 1, 2, 3, 4, 5, 38, 7, 8, 9, 46, 11, 12, 13, 14, 15};

pc::SearchRec pitchSearch;

// Where the next decoded pixel goes. Each output byte is begun by moving to
// the next byte column, so the row is already that of the byte's pixels.
struct PitchWriter {
  int16_t layout = LayoutPacked;
  int pixelsPerByte = 4;
  int rowBytes = kPackedRowBytes;
  int pixel = 0;    // pixels already in the byte being filled
  int column = -1;  // before the first column
  int row = 0;
  uint8_t acc = 0;
  std::array<uint8_t, 4> planeAcc{};
  bool full = false;  // the last image row is complete: further pixels are dropped
};

PitchWriter WriterFor(int16_t layout) {
  PitchWriter w;
  w.layout = layout;
  if (layout == LayoutPlanar) {
    w.pixelsPerByte = 8;
    w.rowBytes = kPlanarRowBytes;
  } else if (layout == LayoutByte) {
    w.pixelsPerByte = 1;
    w.rowBytes = kByteRowBytes;
  }
  return w;
}

void WritePixel(PitchWriter& w, uint8_t k) {
  if (w.pixel == 0) {
    if (++w.column == w.rowBytes) {
      w.column = 0;
      ++w.row;
    }
    if (w.row >= kImageRows) {
      w.full = true;
      return;
    }
  }
  switch (w.layout) {
    case LayoutByte: {
      uint8_t* block = pitchWindow.image[w.row < kRowsPerByteBlock ? 0 : 1];
      block[(w.row % kRowsPerByteBlock) * kByteRowBytes + w.column] = BytePitchColour[k];
      return;  // one pixel a byte: the byte is finished at once
    }
    case LayoutPlanar:
      for (int p = 0; p < 4; ++p) w.planeAcc[p] = static_cast<uint8_t>(w.planeAcc[p] * 2 + ((k >> p) & 1));
      if (++w.pixel == 8) {
        for (int p = 0; p < 4; ++p) {
          pitchWindow.image[0][p * kPlaneBytes + w.row * kPlanarRowBytes + w.column] = w.planeAcc[p];
          w.planeAcc[p] = 0;
        }
        w.pixel = 0;
      }
      return;
    default: {
      uint8_t v = PackedPitchColour[k];
      // Light green has no packed colour of its own: a check of cyan and
      // white on every second row reads as a lighter grass.
      if (k == kLightGreen) v = ((kFirstPitchScreenRow + w.row) % 2 == 1 && (w.pixel == 0 || w.pixel == 2)) ? 3 : 1;
      w.acc = static_cast<uint8_t>(w.acc * 4 + v);
      if (++w.pixel == 4) {
        pitchWindow.image[0][w.row * kPackedRowBytes + w.column] = w.acc;
        w.acc = 0;
        w.pixel = 0;
      }
      return;
    }
  }
}

}  // namespace

std::string FirstPitchFile() {
  // Without a pitch there is no match to play; the run-time error report is
  // the game's only word on a missing data file.
  if (pc::FindFirst(kPitchPattern, pc::kAnyFile, pitchSearch) != pc::kDosOk)
    pc::RunError(pc::kDosFileNotFound, kPitchSegment, kPlaceNoPitchFile);
  return pitchSearch.name;
}

std::string NextPitchFile() {
  if (pc::FindNext(pitchSearch) != pc::kDosOk) return FirstPitchFile();
  return pitchSearch.name;
}

void LoadPitch() {
  if (pitchList.chosen == pitchList.loaded) return;  // the image still holds it
  pitchList.loaded = pitchList.chosen;

  uint16_t handle = 0;
  if (const uint16_t error = pc::OpenFile(pitchList.chosen, handle); error != pc::kDosOk)
    pc::RunError(error, kPitchSegment, kPlaceOpen);

  // A file cut short ends the picture where it stops, as a 0 byte would;
  // pixels beyond the last row are dropped. Either way the rest of the image
  // keeps what it held.
  PitchWriter writer = WriterFor(videoCard.profile.bufferLayout);
  std::array<uint8_t, 4096> block;
  bool done = false;
  while (!done) {
    uint16_t got = 0;
    if (pc::ReadFile(handle, block.data(), static_cast<uint16_t>(block.size()), got) != pc::kDosOk)
      pc::RunError(kDiskReadError, kPitchSegment, kPlaceRead);
    if (got == 0) break;
    for (uint16_t i = 0; i < got && !done; ++i) {
      const uint8_t b = block[i];
      if (b == 0) {
        done = true;
        break;
      }
      const int count = b >> 4;
      const uint8_t colour = b & 0x0F;
      for (int n = 0; n < count; ++n) {
        WritePixel(writer, colour);
        if (writer.full) {
          done = true;
          break;
        }
      }
    }
  }

  if (const uint16_t error = pc::CloseFile(handle); error != pc::kDosOk)
    pc::RunError(error, kPitchSegment, kPlaceClose);
}

}  // namespace game
