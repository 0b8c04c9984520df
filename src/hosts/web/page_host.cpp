/*
 * Links a run to the page: a drawn frame may become a snapshot, and a new screen is told to the
 * page before the base host.
 */
#include "hosts/web/page_host.h"

#include <vector>

#include "hosts/web/page.h"

namespace web {

void PageHost::FrameDrawn() {
  if (snapshots_.FrameDrawn()) Snapshot();
}

void PageHost::ScreenBegins(pc::Screen screen) {
  PageScreen(std::string(pc::ScreenName(screen)));
  SessionHost::ScreenBegins(screen);
}

// All calls share one buffer, so the samples hold only until the next call.
const int16_t* Silence(int count) {
  static std::vector<int16_t> silence;
  silence.assign(static_cast<std::size_t>(count), 0);
  return silence.data();
}

const int16_t* PageHost::Audio(int count) { return Silence(count); }

void PageHost::AskPaintIfStale() const {
  if (screen_.Stale()) PageAskPaint();
}

void PageHost::Snapshot() {
  // The page stores the canvas as it stands, so the latest picture must be on it first.
  screen_.Show();
  PageTakeSnapshot(options_.snapDir + "/" + snapshots_.NextName());
}

}  // namespace web
