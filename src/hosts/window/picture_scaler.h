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
  // Output rows [top, bottom) of the box.
  struct Rows {
    int top = 0, bottom = 0;
    friend constexpr bool operator==(Rows, Rows) = default;
  };

  // Writes `picture` over `box` of a 0x00RRGGBB image whose rows lie
  // `pitch` pixels apart; the box must lie inside the image. Along a
  // direction where the box is at least as large as the picture, every
  // picture pixel becomes a sharp block: `smooth`, all of the same size,
  // the output where two blocks meet blending them by how much of it each
  // covers (no row taller than another, Hercules' columns even); else
  // blocks of whole outputs, one taller than another where the box is no
  // whole multiple. Where the box is smaller, neighbouring pixels are
  // blended, so that dropped columns do not tear the letters.
  //
  // Into the same image, box and sizes as the last time, only the rows
  // that show a changed picture row are written again (Written()): the
  // image must still hold what the last call wrote, or Forget() first.
  void Scale(const scanout::Picture& picture, scanout::Box box, uint32_t* image, int pitch, bool smooth = false);
  // The rows of the box the last Scale wrote, top to bottom, apart.
  const std::vector<Rows>& Written() const { return written_; }
  // The image lost what was written there: the next Scale writes it whole.
  void Forget() { shown_.clear(); }

 private:
  // Where one output column (or row) takes its colour from: `weight`
  // 256ths of pixel `second`, the rest of pixel `first`.
  struct Tap {
    int first = 0, second = 0;
    uint32_t weight = 0;
  };
  static void Plan(int from, int to, bool smooth, std::vector<Tap>& taps);
  // The columns as picks from a row and its pixels blended with their
  // right-hand neighbours; false when the plan blends a pixel twice.
  bool PlanPicks(int from);
  void Prepare(const scanout::Picture& picture, scanout::Box box, bool smooth);
  // Picture row y scaled across, from the two rows kept.
  const uint32_t* ScaledRow(const scanout::Picture& picture, int y);
  void ScaleRow(const uint32_t* source, uint32_t* out);
  // Which picture rows differ from those last shown (all, into a new place).
  void FindChanged(const scanout::Picture& picture, scanout::Box box, const uint32_t* image, int pitch);
  void Note(int y);

  int planned_[5] = {0, 0, 0, 0, 0};  // picture width and height, box width and height, smooth
  std::vector<Tap> columns_, rows_;
  // Output column x is both_[picks_[x]]: the row's pixel p at p, its blend
  // with pixel p + 1 (take_ 256ths of it, 4 a pixel) at width + p. Empty
  // picks: the columns' taps one by one.
  std::vector<uint32_t> picks_, both_;
  std::vector<uint16_t> take_;
  bool blendsAcross_ = false;  // else every pick is a pixel of the row itself
  int repeat_ = 0;             // the picks are each pixel this many times; 0: not so
  std::vector<uint32_t> kept_[2];
  int keptRow_[2] = {-1, -1};
  // The picture last written, and where, to find the rows that changed.
  std::vector<uint32_t> shown_;
  const uint32_t* shownImage_ = nullptr;
  int shownPitch_ = 0;
  scanout::Box shownBox_;
  std::vector<uint8_t> changed_;
  std::vector<Rows> written_;
};

// `weight` 256ths (0..256) of b, the rest of a, channel by channel.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight);
// Blend for `count` pixels of two rows, one weight for all.
void BlendRows(const uint32_t* a, const uint32_t* b, uint32_t weight, uint32_t* out, int count);

}  // namespace window
