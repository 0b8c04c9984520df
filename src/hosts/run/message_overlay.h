// A host's short message over the picture it shows ("paused", "volume
// 80 %"): drawn after scan-out, on the enlarged picture, never in the
// machine's video memory, so that traces, snapshots, recordings and videos
// never hold one. Any host that has the picture as 0x00RRGGBB pixels can
// draw it: the window, the page.
//
//   const run::MessageArea area = run::PlaceMessage(text, box, run::MessagePlace::Foot);
//   run::DrawMessage(text, area, image + area.y * pitch + area.x, pitch);
//
// `box` is where the picture stands in the image (scanout::FitPicture).
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/scanout/picture_fit.h"

namespace run {

// Near the picture's foot: what the host is doing (paused, volume); near
// its head: how the last match ended, over the setup screen's empty top.
enum class MessagePlace { Foot, Head };

// A message stands in a black band of its own, in the text screen's font
// enlarged `scale` times, centred across the picture.
// A message too long for one line is broken at its spaces onto as many as
// kMessageLines lines; what still does not fit is cut off.
struct MessageArea {
  int x = 0, y = 0, width = 0, height = 0;
  int scale = 1;
  int columns = 0;  // characters a line may hold
  bool Empty() const { return width <= 0 || height <= 0; }
};

constexpr int kMessageLines = 3;

constexpr uint32_t kMessageInk = 0xFFFFFF, kMessagePaper = 0x000000, kMessageEdge = 0x808080;

// Where `text` goes over a picture shown in `box`; empty for no text or
// a box too small for a letter. A character the font has no shape for
// (another alphabet's letter in a file name) shows as "?".
MessageArea PlaceMessage(std::string_view text, const scanout::Box& box, MessagePlace place);

// Draws the band and the text into the area's pixels: `image` is its top
// left pixel, rows `pitch` pixels apart. Every pixel of the area is written.
void DrawMessage(std::string_view text, const MessageArea& area, uint32_t* image, int pitch);

}  // namespace run
