// The monitor on the page: the scan-out of the adapter's memory on a
// canvas whose pixels are the picture's own, enlarged by the browser to the
// 4:3 box that the window's rules give for the page's game area.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/hosts_side.h"
#include "hosts/run/shown_picture.h"
#include "machine/scanout/picture_fit.h"
#include "machine/scanout/scanout.h"

namespace web {

class CanvasScreen {
 public:
  explicit CanvasScreen(scanout::HerculesTint tint) : tint_(tint) {}

  // The adapter's memory has changed since it was last shown.
  bool Stale() const { return shown_.Stale(); }
  // Scans the memory out (when it changed) and puts it on the canvas.
  void Show();

 private:
  scanout::HerculesTint tint_;
  scanout::Picture picture_;
  std::vector<uint8_t> rgba_;
  run::ShownPicture shown_;
};

// The canvas's place in a game area of width x height device pixels, by
// the window's rules (whole multiples only with --integer-scale).
scanout::Box FitCanvas(int width, int height, bool wholeNumbers);

// 0x00RRGGBB words as a canvas's R, G, B, A bytes, opaque.
void ToRgba(const std::vector<uint32_t>& pixels, std::vector<uint8_t>& rgba);

}  // namespace web
