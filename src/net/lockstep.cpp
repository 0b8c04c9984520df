#include "net/lockstep.h"

#include <algorithm>
#include <cmath>

#include "hosts/run/input_script.h"

namespace net {
namespace {

// The first whole millisecond at or after t.
int64_t MsAtOrAfter(pc::Clock t) {
  int64_t ms = run::ClockToWholeMs(t);
  if (pc::MsToClock(ms) < t) ++ms;
  return ms;
}

// The usual tick: the timer chip's divisor 65536.
constexpr double kTickMs = 65536.0 * 1000.0 / static_cast<double>(pc::kPitHz);
// Besides half a round trip and the wait for a promise to be sent, this
// much covers the jitter of the way.
constexpr double kJitterMs = 15;

}  // namespace

int DelayTicks(double roundTripMs, double spreadMs) {
  const double needed = roundTripMs / 2 + 2 * spreadMs + kPromiseStepMs + kJitterMs;
  return std::clamp(static_cast<int>(std::ceil(needed / kTickMs)), 1, 9);
}

int64_t TicksToMs(int ticks) { return std::llround(ticks * kTickMs); }

void Lockstep::AddLocal(pc::InputEvent event, bool live) {
  const int64_t ms = std::max(MsAtOrAfter(event.due) + (live ? delayMs_ : 0), own_.horizonMs + 1);
  event.due = pc::MsToClock(ms);
  // A script read ahead may come after a person's event due later; each
  // goes in at its moment, after those made before it at the same one.
  const auto later = [](const pc::InputEvent& a, const pc::InputEvent& b) { return a.due < b.due; };
  own_.events.insert(std::upper_bound(own_.events.begin(), own_.events.end(), event, later), event);
  unacked_.insert(std::upper_bound(unacked_.begin(), unacked_.end(), event, later), event);
  newEvents_ = true;
}

void Lockstep::Promise(int64_t ms) {
  // Events already made may lie beyond the present promise; never promise
  // past what is certain, never take a promise back.
  own_.horizonMs = std::max(own_.horizonMs, ms);
}

void Lockstep::PromiseAt(pc::Clock now) {
  // The last whole millisecond at or before the present.
  int64_t ms = run::ClockToWholeMs(now);
  if (pc::MsToClock(ms) > now) --ms;
  Promise(ms + delayMs_);
}

void Lockstep::AddRemote(const Message& input) {
  if (input.ackMs > ackedMs_) {
    ackedMs_ = std::min(input.ackMs, own_.horizonMs);
    const int64_t acked = ackedMs_;
    std::erase_if(unacked_, [acked](const pc::InputEvent& ev) { return run::ClockToWholeMs(ev.due) <= acked; });
  }
  // Old news: every event up to the word already had came with it.
  if (input.horizonMs <= peer_.horizonMs) return;
  for (const pc::InputEvent& ev : input.events) {
    if (run::ClockToWholeMs(ev.due) > peer_.horizonMs) peer_.events.push_back(ev);
  }
  peer_.horizonMs = input.horizonMs;
}

void Lockstep::Rejoined(int64_t deliveredMs) {
  unacked_.assign(own_.events.begin(), own_.events.end());
  ackedMs_ = deliveredMs;
  sentHorizonMs_ = sentAckMs_ = -1;
  newEvents_ = true;
}

void Lockstep::Resume(int64_t horizonMs, const std::vector<pc::InputEvent>& pending) {
  own_.events.assign(pending.begin(), pending.end());
  own_.horizonMs = ackedMs_ = horizonMs;
  sentHorizonMs_ = -1;
}

pc::Clock Lockstep::SafeUntil() const { return pc::MsToClock(SafeMs() + 1) - 1; }

std::vector<pc::InputEvent> Lockstep::TakeReady() {
  const pc::Clock until = SafeUntil();
  Queue& host = Of(Seat::Host);
  Queue& guest = Of(Seat::Guest);
  std::vector<pc::InputEvent> ready;
  for (;;) {
    const bool hostNext = !host.events.empty() && host.events.front().due <= until;
    const bool guestNext = !guest.events.empty() && guest.events.front().due <= until;
    if (!hostNext && !guestNext) return ready;
    const bool takeHost = hostNext && (!guestNext || host.events.front().due <= guest.events.front().due);
    Queue& from = takeHost ? host : guest;
    ready.push_back(from.events.front());
    from.events.pop_front();
  }
}

std::optional<Message> Lockstep::Outgoing(int64_t minStepMs, bool repeat) {
  // A live event made since the last promise may lie beyond it; the
  // horizon sent covers it, and from now on binds this side too.
  if (!unacked_.empty()) Promise(run::ClockToWholeMs(unacked_.back().due));
  const int64_t horizon = own_.horizonMs;
  const bool moved = horizon != sentHorizonMs_ && horizon - sentHorizonMs_ >= minStepMs;
  const bool unheard = !unacked_.empty() || horizon > ackedMs_ || peer_.horizonMs != sentAckMs_;
  if (!newEvents_ && !moved && !(repeat && unheard)) return std::nullopt;
  Message m;
  m.type = MessageType::Input;
  m.horizonMs = horizon;
  m.ackMs = peer_.horizonMs;
  m.events = unacked_;
  newEvents_ = false;
  sentHorizonMs_ = horizon;
  sentAckMs_ = peer_.horizonMs;
  return m;
}

}  // namespace net
