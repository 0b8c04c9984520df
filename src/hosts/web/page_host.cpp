#include "hosts/web/page_host.h"

#include <optional>
#include <vector>

#include "hosts/web/page.h"

namespace web {

void PageHost::FrameDrawn() {
  if (snapshots_.FrameDrawn()) Snapshot();
}

void PageHost::ScreenBegins(std::string_view name) {
  PageScreen(std::string(name));
  SessionHost::ScreenBegins(name);
}

const int16_t* Silence(int count) {
  static std::vector<int16_t> silence;
  silence.assign(static_cast<std::size_t>(count), 0);
  return silence.data();
}

const int16_t* PageHost::Audio(int count) { return Silence(count); }

void PageHost::AskPaintIfStale() const {
  if (screen_.Stale()) PageAskPaint();
}

void PageHost::EndIfAsked() const {
  // The setup screen counted by --exit-at-setup has been drawn by the time
  // the game waits; a failed write ends the run too.
  if (std::optional<int> code = session_.EndNow()) throw pc::ProgramExit{*code};
}

void PageHost::Snapshot() {
  screen_.Show();
  PageTakeSnapshot(options_.snapDir + "/" + snapshots_.NextName());
}

}  // namespace web
