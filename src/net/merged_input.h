// The network game's link in the input chain: this side's input (the
// person's and the script's) goes in as its seat's keys, the other side's
// comes from the network, and what both sides' word covers goes on to the
// next sink (the recorder and the machine) in the same order on both
// machines (lockstep.h).
#pragma once

#include "net/net_side.h"

#include <optional>
#include <vector>

#include "hosts/run/input_sink.h"
#include "net/lockstep.h"
#include "net/protocol.h"
#include "net/seat_keys.h"

namespace net {

class MergedInput final : public run::InputSink {
 public:
  MergedInput(Seat seat, bool watching, run::InputSink& next)
      : seat_(seat), keys_(seat), watching_(watching), next_(next) {}

  // The game begins with the agreed input delay.
  void Start(int64_t delayMs);
  Lockstep& Step() { return *lockstep_; }
  const Lockstep& Step() const { return *lockstep_; }
  bool Started() const { return lockstep_.has_value(); }

  // This side's input, before it goes anywhere.
  void Post(const pc::InputEvent& event, bool live) override;
  // What the seat's keys become depends on the screen shown.
  void ScreenBegins(pc::Screen screen) { keys_.ScreenBegins(screen); }
  // The other side's input message.
  void Heard(const Message& m);
  // The other side is back on a new connection (the host's side): what
  // it is told of its own word, and this side's is said to it again.
  Message Rejoined();
  // This side is back (the guest's): the host's word on it, and the
  // game's history as a watcher is given it. Its own events due by then
  // are the host's already: they still pass the seat's keys, so that a
  // release later finds what its press became, and go no further.
  void Resume(const Message& own, const std::vector<Message>& history);
  // Passes on every event both sides' word covers; returns them.
  std::vector<pc::InputEvent> Release();

  // Everything passed on so far, and the moment it covers.
  const std::vector<pc::InputEvent>& Delivered() const { return delivered_; }
  int64_t ReleasedMs() const { return releasedMs_; }
  // When the other side's quit is due, if it sent one.
  std::optional<pc::Clock> PeerQuitDue() const { return peerQuitDue_; }

 private:
  Message GuestsOwn(Message m);

  Seat seat_;
  SeatKeys keys_;
  bool watching_;
  run::InputSink& next_;
  std::optional<Lockstep> lockstep_;
  std::vector<pc::InputEvent> translated_;
  std::vector<pc::InputEvent> delivered_;
  int64_t releasedMs_ = -1;
  std::optional<pc::Clock> peerQuitDue_;
  bool toldDropped_ = false;
  pc::Clock skipThrough_ = -1;
};

}  // namespace net
