#include "net/net_clock.h"

#include <algorithm>

namespace net {
namespace {

// A wait on the network at most this long at a time, so that the window
// keeps answering.
constexpr std::chrono::milliseconds kWaitSlice(4);
// A late one further behind than this runs fast to catch up, until it is
// within the second.
constexpr pc::Clock kCatchUpFrom = pc::MsToClock(5000);
constexpr pc::Clock kCaughtUp = pc::MsToClock(1000);

}  // namespace

pc::Clock NetClock::Now() { return std::max(pc::CurrentTime(), std::min(next_->Now(), pace_.Limit())); }

void NetClock::Sleep(pc::Clock until) {
  const pc::Clock limit = pace_.Limit();
  if (until <= limit || next_->Now() < limit) {
    pace_.Waited(false);
    next_->Sleep(std::min(until, limit));
    return;
  }
  pace_.Waited(true);
  // A stop signal ends the run as it would without the network.
  if (std::optional<int> code = session_.EndNow()) throw pc::ProgramExit{*code};
  pace_.Exchange(kWaitSlice);
}

void NetClock::PollInput() {
  next_->PollInput();
  pace_.Exchange(std::chrono::milliseconds(0));
  if (late_) CatchUp();
}

void NetClock::CatchUp() {
  const pc::Clock behind = pace_.Limit() - next_->Now();
  if (!fast_ && behind > kCatchUpFrom) front_.CatchUp(fast_ = true);
  if (fast_ && behind < kCaughtUp) front_.CatchUp(fast_ = false);
}

}  // namespace net
