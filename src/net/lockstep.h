// The heart of a network game: which input may reach the machine, and when.
//
// Each side promises a horizon: "no event of mine is due at or before this
// moment that I have not sent you". An event of a person takes effect the
// input delay after it happened, so each side can always promise that far
// ahead of its own present. A machine runs only up to the earlier of the two
// horizons, and there both sides' events are complete: both machines
// deliver them, at the same moments, in one order (by moment, then the
// host's before the guest's, then each side's in the order it made them).
// Every message carries the present horizon and every event of the
// sender's the other side has not acknowledged, so that messages may be
// lost, repeated and overtake one another: each side takes what is newer
// than what it has, and a lost message costs nothing once the next comes.
// Nothing here touches the network or the clock: the host driver feeds it.
#pragma once

#include "net/net_side.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "net/protocol.h"
#include "machine/pc/machine.h"

namespace net {

// The host's person plays team 1 and runs the game; the guest's plays team 2.
enum class Seat : uint8_t { Host = 0, Guest = 1 };

// A side sends its horizon when it has moved this far (or with events), so
// that promises cost a few packets a second.
constexpr int64_t kPromiseStepMs = 20;

// The input delay for a connection whose round trip is `roundTripMs` on
// the whole and strays from it by `spreadMs` (its mean deviation): whole
// timer ticks (at the game's usual 18.2 a second), at least 1, at most 9,
// enough that a promise reaches the other side before its machine needs
// it, but for a trip twice as slow as the usual spread.
int DelayTicks(double roundTripMs, double spreadMs = 0);
// Those ticks in whole milliseconds.
int64_t TicksToMs(int ticks);

class Lockstep {
 public:
  Lockstep(Seat me, int64_t delayMs) : me_(me), delayMs_(delayMs) {}

  Seat Me() const { return me_; }
  int64_t DelayMs() const { return delayMs_; }
  // The delay from now on. A shorter one takes effect as the present
  // catches up with what was promised under the longer one.
  void SetDelay(int64_t delayMs) { delayMs_ = delayMs; }

  // An event of this side. A live one (a person's key) happened at its due
  // time and takes effect the delay later; a scripted one is due at its
  // own moment. Either way it is moved to a whole millisecond after all
  // that this side has promised already.
  void AddLocal(pc::InputEvent event, bool live);
  // This side has taken every event due by `ms`: promise it.
  void Promise(int64_t ms);
  // This side's present is `now`: a person's next event is due the delay
  // after it at the earliest, and a script has been read up to ReadAhead:
  // promise so.
  void PromiseAt(pc::Clock now);
  // How far a script is to be read at `now` before PromiseAt(now).
  pc::Clock ReadAhead(pc::Clock now) const { return now + pc::MsToClock(delayMs_ + 1); }
  // The other side's input as it comes, again, late or out of order: what
  // it acknowledges is not sent again, and what is newer than its word so
  // far is taken.
  void AddRemote(const Message& input);

  // The other side is back on a new connection that has heard nothing of
  // this side's since `deliveredMs`, to which both have delivered: every
  // event of this side's not yet delivered is said again.
  void Rejoined(int64_t deliveredMs);
  // This side is back on a new connection: the other side holds its word
  // up to `horizonMs`, with `pending` not yet delivered there.
  void Resume(int64_t horizonMs, const std::vector<pc::InputEvent>& pending);
  // The other side's events this side holds and has not delivered yet.
  std::vector<pc::InputEvent> PeerPending() const { return {peer_.events.begin(), peer_.events.end()}; }

  int64_t OwnHorizonMs() const { return own_.horizonMs; }
  int64_t PeerHorizonMs() const { return peer_.horizonMs; }
  // The last machine moment both sides' word covers (-1 before any), and
  // that as whole milliseconds.
  pc::Clock SafeUntil() const;
  int64_t SafeMs() const { return std::min(own_.horizonMs, peer_.horizonMs); }

  // The events whose moment both sides' word covers, in delivery order;
  // each is handed out once.
  std::vector<pc::InputEvent> TakeReady();
  // What to send: the present horizon, the events the other side has not
  // acknowledged, and how far this side has the other's word. Nothing when
  // there are no new events and the horizon has moved less than
  // `minStepMs` since it was last sent, unless `repeat` (it is time to say
  // again what may have been lost) and something is unacknowledged.
  std::optional<Message> Outgoing(int64_t minStepMs, bool repeat = false);
  // Events sent and not yet acknowledged.
  std::size_t Unacknowledged() const { return unacked_.size(); }

 private:
  struct Queue {
    int64_t horizonMs = -1;
    std::deque<pc::InputEvent> events;  // due order, not yet handed to the machine
  };
  Queue& Of(Seat seat) { return seat == me_ ? own_ : peer_; }

  Seat me_;
  int64_t delayMs_;
  Queue own_, peer_;
  std::vector<pc::InputEvent> unacked_;  // due order
  bool newEvents_ = false;
  int64_t sentHorizonMs_ = -1;
  int64_t ackedMs_ = -1;  // the other side has this side's word this far
  int64_t sentAckMs_ = -1;
};

}  // namespace net
