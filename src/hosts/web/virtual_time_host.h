// A run on the page in virtual time (--headless), as the headless run's:
// scripted input only, straight from one wake-up to the next, silent. It
// still draws on the canvas, hands its snapshots to the page and lets the
// page run now and then, so that a test in the browser can watch it.
#pragma once

#include <chrono>

#include "hosts/hosts_side.h"
#include "hosts/web/page_host.h"

namespace web {

class VirtualTimeHost final : public PageHost {
 public:
  using PageHost::PageHost;

  pc::Clock Now() override { return now_; }
  void Sleep(pc::Clock until) override;
  void PollInput() override;
  // The run ends where its clock stands, which a time limit may have
  // carried past the last thing delivered.
  pc::Clock EndTime() const override;

 private:
  void SnapUntil(pc::Clock t);
  void GiveThePageATurn();

  pc::Clock now_ = 0;
  std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();
};

}  // namespace web
