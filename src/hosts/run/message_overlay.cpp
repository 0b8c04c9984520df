#include "hosts/run/message_overlay.h"

#include <algorithm>

#include "machine/scanout/text_font.h"

namespace run {
namespace {

// The band's margin around the text and its edge, in font dots.
constexpr int kPadX = 6, kPadY = 3, kEdge = 1;

// The font's dots enlarged by a whole number for each 360 rows of the
// picture: letters about a twentieth of its height, each dot sharp.
int ScaleFor(const scanout::Box& box) { return std::max(1, box.height / 360); }

// The font's code for a byte of text: printable ASCII as it is.
uint8_t Code(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x20 && b < 0x7F ? b : '?';
}

// Text as the font shows it: a character it has no shape for (another
// alphabet's letter in a file name) becomes one "?".
std::string Shown(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(Code(text[i]));
      continue;
    }
    if ((b & 0xC0) != 0x80) out += '?';  // a UTF-8 character's first byte
  }
  return out;
}

}  // namespace

MessageArea PlaceMessage(std::string_view message, const scanout::Box& box, MessagePlace place) {
  MessageArea area;
  const std::string text = Shown(message);
  if (text.empty()) return area;
  area.scale = ScaleFor(box);
  const int cell = scanout::kCellWidth * area.scale;
  const int frame = (kPadX + kEdge) * 2 * area.scale;
  const int room = (box.width - frame) / cell;
  if (room <= 0 || box.height < (scanout::kCellHeight + 2 * (kPadY + kEdge)) * area.scale) return area;
  area.shown = std::min(text.size(), static_cast<std::size_t>(room));
  area.width = static_cast<int>(area.shown) * cell + frame;
  area.height = (scanout::kCellHeight + 2 * (kPadY + kEdge)) * area.scale;
  area.x = box.x + (box.width - area.width) / 2;
  // Clear of the picture's edge by a twentieth of its height.
  const int margin = box.height / 20;
  area.y = place == MessagePlace::Head ? box.y + margin : box.y + box.height - margin - area.height;
  area.y = std::max(area.y, box.y);
  return area;
}

void DrawMessage(std::string_view message, const MessageArea& area, uint32_t* image, int pitch) {
  const std::string text = Shown(message);
  const int s = area.scale;
  const int left = (kPadX + kEdge) * s, top = (kPadY + kEdge) * s, edge = kEdge * s;
  for (int y = 0; y < area.height; ++y) {
    uint32_t* row = image + static_cast<std::ptrdiff_t>(y) * pitch;
    const bool edgeRow = y < edge || y >= area.height - edge;
    for (int x = 0; x < area.width; ++x) {
      row[x] = edgeRow || x < edge || x >= area.width - edge ? kMessageEdge : kMessagePaper;
    }
    const int dotRow = (y - top) / s;
    if (y < top || dotRow >= scanout::kCellHeight) continue;
    for (std::size_t i = 0; i < area.shown && i < text.size(); ++i) {
      const uint8_t dots = scanout::TextGlyph(Code(text[i])).at(static_cast<std::size_t>(dotRow));
      uint32_t* at = row + left + static_cast<int>(i) * scanout::kCellWidth * s;
      for (int dx = 0; dx < scanout::kCellWidth * s; ++dx) {
        if ((dots & (0x80 >> (dx / s))) != 0) at[dx] = kMessageInk;
      }
    }
  }
}

}  // namespace run
