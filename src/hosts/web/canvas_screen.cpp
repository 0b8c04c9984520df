#include "hosts/web/canvas_screen.h"

#include "hosts/web/page.h"
#include "machine/pc/machine.h"
#include "machine/scanout/picture_fit.h"

namespace web {

void CanvasScreen::Show() {
  if (!shown_.Stale()) return;
  scanout::ScanOut(pc::Video(), picture_, tint_);
  shown_.Shown();
  // 0x00RRGGBB words to the canvas's R, G, B, A bytes, opaque.
  rgba_.resize(picture_.pixels.size() * 4);
  uint8_t* out = rgba_.data();
  for (uint32_t p : picture_.pixels) {
    *out++ = static_cast<uint8_t>(p >> 16);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p);
    *out++ = 0xFF;
  }
  PagePutPicture(rgba_.data(), picture_.width, picture_.height);
}

void FitCanvas(int width, int height, bool wholeNumbers) {
  const scanout::Box box = scanout::FitPicture(width, height, wholeNumbers);
  PagePlaceCanvas(box.x, box.y, box.width, box.height);
}

}  // namespace web
