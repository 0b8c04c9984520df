#include "hosts/web/virtual_time_host.h"

#include <emscripten.h>

namespace web {
namespace {

// The page gets the processor back after this much work, so that it paints
// and answers.
constexpr auto kWorkBetweenTurns = std::chrono::milliseconds(20);

}  // namespace

void VirtualTimeHost::Sleep(pc::Clock until) {
  EndIfAsked();
  if (clock_.Sleep(session_, until, snapshots_, [this] { Snapshot(); })) GiveThePageATurn();
}

void VirtualTimeHost::PollInput() {
  EndIfAsked();
  session_.PostScriptInput(clock_.Now());
}

void VirtualTimeHost::GiveThePageATurn() {
  if (std::chrono::steady_clock::now() - lastTurn_ < kWorkBetweenTurns) return;
  AskPaintIfStale();
  emscripten_sleep(0);
  lastTurn_ = std::chrono::steady_clock::now();
}

}  // namespace web
