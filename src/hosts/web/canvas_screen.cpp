/*
 * Carries the adapter's memory to the page's canvas in steps, from scan-out through RGBA bytes to
 * the page call, and skips them all while the memory is unchanged.
 */
#include "hosts/web/canvas_screen.h"

#include "hosts/web/page.h"
#include "machine/pc/machine.h"
#include "machine/scanout/picture_fit.h"

namespace web {

void CanvasScreen::Show() {
  if (!shown_.Stale()) return;
  scanout::ScanOut(pc::Video(), picture_, tint_);
  shown_.Shown();
  ToRgba(picture_.pixels, rgba_);
  PagePutPicture(rgba_.data(), picture_.width, picture_.height);
}

scanout::Box FitCanvas(int width, int height, bool wholeNumbers) {
  const scanout::Box box = scanout::FitPicture(width, height, wholeNumbers);
  PagePlaceCanvas(box.x, box.y, box.width, box.height);
  return box;
}

// The buffer is resized to four bytes a pixel before the raw pointer is taken; 0x00AA5500 becomes
// AA, 55, 00, FF.
void ToRgba(const std::vector<uint32_t>& pixels, std::vector<uint8_t>& rgba) {
  rgba.resize(pixels.size() * 4);
  uint8_t* out = rgba.data();
  for (uint32_t p : pixels) {
    *out++ = static_cast<uint8_t>(p >> 16);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p);
    *out++ = 0xFF;
  }
}

}  // namespace web
