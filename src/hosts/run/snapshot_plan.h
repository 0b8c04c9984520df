// When a run's snapshots of the screen are due (--snap-every, --snap-at)
// and what each is called; the host takes the picture and stores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hosts/hosts_side.h"
#include "machine/pc/machine.h"
#include "hosts/run/run_options.h"

namespace run {

class SnapshotPlan {
 public:
  explicit SnapshotPlan(const RunOptions& options);

  // A whole frame has reached the screen: true when a snapshot of it is due.
  bool FrameDrawn();
  // True once for each --snap-at moment at or before `t`. The screen does
  // not change while the game sleeps, so a snapshot due before the wake-up
  // is the screen as it stands.
  bool TakeDueBy(pc::Clock t);
  // The name of a snapshot taken now: 000123.png by the number of frames
  // drawn; a second snapshot at the same frame (a screen that changes
  // without drawing frames, or two times between the same frames) gets -2,
  // -3, ... so that none is lost.
  std::string NextName();

 private:
  int64_t every_ = 0;
  int64_t frames_ = 0;
  std::vector<pc::Clock> at_;
  std::size_t nextAt_ = 0;
  std::map<int64_t, int> taken_;
};

}  // namespace run
