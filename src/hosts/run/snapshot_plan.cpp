/*
 * Keeps the counts behind a run's snapshots: frames drawn, moments already used, and pictures
 * named at each frame.
 */
#include "hosts/run/snapshot_plan.h"

#include <cstdio>

namespace run {

SnapshotPlan::SnapshotPlan(const RunOptions& options) : every_(options.snapEvery) {
  for (int64_t ms : options.snapAtMs) at_.push_back(pc::MsToClock(ms));
}

bool SnapshotPlan::FrameDrawn() {
  ++frames_;
  return every_ > 0 && frames_ % every_ == 0;
}

bool SnapshotPlan::TakeDueBy(pc::Clock t) {
  // Each call uses up one moment, front to back, so a caller repeats it until it returns false.
  if (nextAt_ >= at_.size() || at_[nextAt_] > t) return false;
  ++nextAt_;
  return true;
}

std::string SnapshotPlan::NextName() {
  char name[40];
  // A new map entry starts at 0: at frame 123 the names run 000123.png, then 000123-2.png.
  const int taken = ++taken_[frames_];
  if (taken == 1) {
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frames_));
  } else {
    std::snprintf(name, sizeof name, "%06lld-%d.png", static_cast<long long>(frames_), taken);
  }
  return name;
}

}  // namespace run
