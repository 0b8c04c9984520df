/*
 * Admits watchers to the host's game and passes them the input its machine is given. A newcomer
 * gets the delay first, then the history, and after that shares in what Forward sends to all
 * watchers.
 */
#include "net/watchers.h"

#include <algorithm>
#include <cstdio>

#include "hosts/run/input_script.h"

namespace net {

bool Watchers::Take(Link::Caller caller, const Message& watch) {
  if (watch.magic != kProtocolMagic || watch.version != version_ || watch.build != build_) {
    Message refuse;
    refuse.type = MessageType::Refuse;
    link_.SendTo(caller, refuse);
    return false;
  }
  if (count_ >= kMaxWatchers) return false;
  ++count_;
  Message start;
  start.type = MessageType::Start;
  start.number = static_cast<uint64_t>(input_.Step().DelayMs());
  link_.SendTo(caller, start);
  SendHistory(caller);
  std::fprintf(stderr, "fudbal: a watcher follows the game\n");
  return true;
}

// The events so far in messages of at most kMaxEventsPerMessage, each cut
// between two moments, the last one promising what has been delivered.
void Watchers::SendHistory(Link::Caller caller) {
  const std::vector<pc::InputEvent>& delivered = input_.Delivered();
  std::size_t from = 0;
  // Runs at least once, so an empty history still tells how far the game has come.
  for (;;) {
    Message m;
    m.type = MessageType::Input;
    // If the limit falls between two events of one moment, the cut moves back before both; at
    // least one event stays, so the loop advances.
    std::size_t to = std::min(delivered.size(), from + kMaxEventsPerMessage);
    while (to < delivered.size() && to > from + 1 && delivered[to].due == delivered[to - 1].due) --to;
    m.events.assign(delivered.begin() + static_cast<std::ptrdiff_t>(from),
                    delivered.begin() + static_cast<std::ptrdiff_t>(to));
    // When the next event is due at 500 ms, only 499 can be promised.
    m.horizonMs = to < delivered.size() ? run::ClockToWholeMs(delivered[to].due) - 1 : input_.ReleasedMs();
    link_.SendTo(caller, m);
    if (to >= delivered.size()) return;
    from = to;
  }
}

void Watchers::Forward(std::vector<pc::InputEvent> ready, bool force) {
  if (!link_.HasWatchers()) return;
  const int64_t released = input_.ReleasedMs();
  // Without events, a message goes out only once the moment has moved by kPromiseStepMs; force
  // waives that, but not the need for some change.
  if (ready.empty() && !force && released - forwardedMs_ < kPromiseStepMs) return;
  if (ready.empty() && released == forwardedMs_) return;
  Message m;
  m.type = MessageType::Input;
  m.horizonMs = released;
  m.events = std::move(ready);
  link_.SendToWatchers(m);
  forwardedMs_ = released;
}

}  // namespace net
