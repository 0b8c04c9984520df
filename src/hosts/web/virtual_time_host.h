// A run on the page in virtual time (--headless), as the headless run's:
// scripted input only, straight from one wake-up to the next, silent. It
// still draws on the canvas, hands its snapshots to the page and lets the
// page run now and then, so that a test in the browser can watch it.
#pragma once

#include <chrono>

#include "hosts/hosts_side.h"
#include "hosts/run/virtual_clock.h"
#include "hosts/web/page_host.h"

namespace web {

class VirtualTimeHost final : public PageHost {
 public:
  using PageHost::PageHost;

  pc::Clock Now() override { return clock_.Now(); }
  void Sleep(pc::Clock until) override;
  void PollInput() override;
  pc::Clock EndTime() const override { return clock_.EndTime(); }

 private:
  void GiveThePageATurn();

  run::VirtualClock clock_;
  std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();
};

}  // namespace web
