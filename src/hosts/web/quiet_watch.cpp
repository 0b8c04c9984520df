/*
 * Dates the last change seen or heard, and lets waits run longer once it is kQuietAfter old.
 */
#include "hosts/web/quiet_watch.h"

#include <algorithm>

namespace web {

void QuietWatch::Look(pc::Clock now) {
  const uint64_t generation = pc::Video().generation;
  if (!sounded_ && generation == generation_ && pc::SpeakerHz() == 0) return;
  generation_ = generation;
  sounded_ = false;
  since_ = now;
}

pc::Clock QuietWatch::Wake(pc::Clock now, pc::Clock until) const {
  if (now - since_ < kQuietAfter) return until;
  // An item due in 55 ms may wait 500 ms; one due in 800 ms keeps its time.
  return std::max(until, now + kLateBy);
}

}  // namespace web
