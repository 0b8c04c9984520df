// Whether a host's picture still shows the adapter's memory: the scan-out
// is the costly part of showing it, so a host scans out only when the
// memory has changed since.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>

#include "machine/pc/machine.h"

namespace run {

class ShownPicture {
 public:
  // True when the memory has changed since Shown, or nothing was shown yet.
  bool Stale() const { return !shownAny_ || pc::Video().generation != generation_; }
  bool ShownAny() const { return shownAny_; }
  // The memory as it stands now is on the screen.
  void Shown() {
    generation_ = pc::Video().generation;
    shownAny_ = true;
  }

 private:
  uint64_t generation_ = 0;
  bool shownAny_ = false;
};

}  // namespace run
