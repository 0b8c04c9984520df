#include "hosts/run/message_overlay.h"

#include <algorithm>
#include <vector>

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

// The lines `text` is broken into at its spaces, each at most `columns`
// long (a longer word is cut), kMessageLines at the most.
std::vector<std::string> Wrap(const std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size() && lines.size() < static_cast<std::size_t>(kMessageLines)) {
    std::size_t end = std::min(text.size(), at + columns);
    if (end < text.size()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
  return lines;
}

int Longest(const std::vector<std::string>& lines) {
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  return static_cast<int>(longest);
}

}  // namespace

MessageArea PlaceMessage(std::string_view message, const scanout::Box& box, MessagePlace place) {
  MessageArea area;
  const std::string text = Shown(message);
  if (text.empty()) return area;
  area.scale = ScaleFor(box);
  const int s = area.scale;
  const int frameX = (kPadX + kEdge) * 2 * s, frameY = (kPadY + kEdge) * 2 * s;
  area.columns = (box.width - frameX) / (scanout::kCellWidth * s);
  if (area.columns <= 0 || box.height < scanout::kCellHeight * s + frameY) return {};
  const std::vector<std::string> lines = Wrap(text, static_cast<std::size_t>(area.columns));
  const int rows = std::min(static_cast<int>(lines.size()), (box.height - frameY) / (scanout::kCellHeight * s));
  area.width = Longest(lines) * scanout::kCellWidth * s + frameX;
  area.height = rows * scanout::kCellHeight * s + frameY;
  area.x = box.x + (box.width - area.width) / 2;
  // Clear of the picture's edge by a twentieth of its height.
  const int margin = box.height / 20;
  area.y = place == MessagePlace::Head ? box.y + margin : box.y + box.height - margin - area.height;
  area.y = std::max(area.y, box.y);
  return area;
}

void DrawMessage(std::string_view message, const MessageArea& area, uint32_t* image, int pitch) {
  const std::vector<std::string> lines = Wrap(Shown(message), static_cast<std::size_t>(std::max(area.columns, 1)));
  const int s = area.scale;
  const int left = (kPadX + kEdge) * s, top = (kPadY + kEdge) * s, edge = kEdge * s;
  const int cellWidth = scanout::kCellWidth * s, cellHeight = scanout::kCellHeight * s;
  for (int y = 0; y < area.height; ++y) {
    uint32_t* row = image + static_cast<std::ptrdiff_t>(y) * pitch;
    const bool edgeRow = y < edge || y >= area.height - edge;
    for (int x = 0; x < area.width; ++x) {
      row[x] = edgeRow || x < edge || x >= area.width - edge ? kMessageEdge : kMessagePaper;
    }
    const int line = (y - top) / cellHeight;
    if (y < top || y >= area.height - top || line >= static_cast<int>(lines.size())) continue;
    const auto dotRow = static_cast<std::size_t>((y - top) % cellHeight / s);
    const std::string& text = lines[static_cast<std::size_t>(line)];
    // Each line centred in the band.
    const int start = left + (area.width - 2 * left - static_cast<int>(text.size()) * cellWidth) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const uint8_t dots = scanout::TextGlyph(Code(text[i])).at(dotRow);
      uint32_t* at = row + start + static_cast<int>(i) * cellWidth;
      for (int dx = 0; dx < cellWidth; ++dx) {
        if ((dots & (0x80 >> (dx / s))) != 0) at[dx] = kMessageInk;
      }
    }
  }
}

}  // namespace run
