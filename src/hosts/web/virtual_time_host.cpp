#include "hosts/web/virtual_time_host.h"

#include <emscripten.h>

#include <algorithm>

namespace web {
namespace {

// The page gets the processor back after this much work, so that it paints
// and answers.
constexpr auto kWorkBetweenTurns = std::chrono::milliseconds(20);

}  // namespace

void VirtualTimeHost::Sleep(pc::Clock until) {
  EndIfAsked();
  const run::VirtualWake wake = session_.WakeVirtually(now_, until);
  if (wake.at <= now_ && !wake.ends) return;
  SnapUntil(wake.at);
  now_ = std::max(now_, wake.at);
  if (wake.ends) throw pc::ProgramExit{0};
  GiveThePageATurn();
}

void VirtualTimeHost::PollInput() {
  EndIfAsked();
  session_.PostScriptInput(now_);
}

pc::Clock VirtualTimeHost::EndTime() const { return std::max(pc::CurrentTime(), now_); }

void VirtualTimeHost::SnapUntil(pc::Clock t) {
  while (snapshots_.TakeDueBy(t)) Snapshot();
}

void VirtualTimeHost::GiveThePageATurn() {
  if (std::chrono::steady_clock::now() - lastTurn_ < kWorkBetweenTurns) return;
  AskPaintIfStale();
  emscripten_sleep(0);
  lastTurn_ = std::chrono::steady_clock::now();
}

}  // namespace web
