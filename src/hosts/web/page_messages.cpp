/*
 * Keeps the two lines laid over the picture, and redraws one when its text changes or both when
 * the picture's box moves.
 */
#include "hosts/web/page_messages.h"

#include <utility>

#include "hosts/web/canvas_screen.h"
#include "hosts/web/page.h"

namespace web {

void PageMessages::Set(run::MessagePlace place, std::string text) {
  Line& line = lines_[place == run::MessagePlace::Foot ? 0 : 1];
  if (text == line.text) return;
  line.text = std::move(text);
  Draw(line);
}

void PageMessages::Place(const scanout::Box& box) {
  if (box == box_) return;
  box_ = box;
  for (const Line& line : lines_) Draw(line);
}

void PageMessages::Draw(const Line& line) {
  const int which = line.place == run::MessagePlace::Foot ? 0 : 1;
  const run::MessageArea area = run::PlaceMessage(line.text, box_, line.place);
  // Width 0 makes the page take down the line it showed before.
  if (area.Empty()) return PagePutMessage(which, nullptr, 0, 0, 0, 0);
  // Both lines share this buffer, so it is zeroed for each drawing; an area of 200 x 16 takes 3200
  // pixels.
  pixels_.assign(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height), 0);
  run::DrawMessage(line.text, area, pixels_.data(), area.width);
  ToRgba(pixels_, rgba_);
  PagePutMessage(which, rgba_.data(), area.x, area.y, area.width, area.height);
}

PageMessages& Messages() {
  static PageMessages messages;
  return messages;
}

}  // namespace web
