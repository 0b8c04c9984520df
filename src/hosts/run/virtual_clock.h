// A host's clock in virtual time (headless, or a scripted page): each wait
// jumps to its wake-up at once, and the snapshots due on the way are taken
// at their own times.
#pragma once

#include "hosts/hosts_side.h"

#include <algorithm>

#include "hosts/run/run_session.h"
#include "hosts/run/snapshot_plan.h"
#include "machine/pc/machine.h"

namespace run {

class VirtualClock {
 public:
  pc::Clock Now() const { return now_; }
  // The wait until `until`, as far as `session` lets it go; `snap()` takes
  // one snapshot, for each that falls due on the way. False when it was no
  // wait at all. At the time limit the run ends (ProgramExit 0).
  template <typename Snap>
  bool Sleep(const RunSession& session, pc::Clock until, SnapshotPlan& plan, Snap&& snap) {
    const VirtualWake wake = session.WakeVirtually(now_, until);
    if (wake.at <= now_ && !wake.ends) return false;
    while (plan.TakeDueBy(wake.at)) snap();
    now_ = std::max(now_, wake.at);
    if (wake.ends) throw pc::ProgramExit{0};
    return true;
  }
  // Where the run ends: where the clock stands, which a time limit may have
  // carried past the last thing delivered.
  pc::Clock EndTime() const { return std::max(pc::CurrentTime(), now_); }

 private:
  pc::Clock now_ = 0;
};

}  // namespace run
