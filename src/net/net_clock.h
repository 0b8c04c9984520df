// The clock the machine sees in a network game: the host's own, held back
// where the two sides' word runs out. A wait there is spent talking with
// the other side; a watcher that came in late, or a guest come back, runs
// fast until it is near the game.
#pragma once

#include "net/net_side.h"

#include <chrono>

#include "hosts/run/host_layer.h"
#include "hosts/run/run_session.h"
#include "machine/pc/machine.h"

namespace net {

// A host that hands every call on to the next one; a link in the chain of
// hosts overrides only what it changes.
class PassingHost : public pc::Host {
 public:
  PassingHost() = default;
  explicit PassingHost(pc::Host& next) : next_(&next) {}
  pc::Clock Now() override { return next_->Now(); }
  void Sleep(pc::Clock until) override { next_->Sleep(until); }
  void PollInput() override { next_->PollInput(); }
  void SpeakerChanged(pc::Clock when, uint16_t hz) override { next_->SpeakerChanged(when, hz); }
  bool Tracing() override { return next_->Tracing(); }
  void TraceLine(std::string_view line) override { next_->TraceLine(line); }
  void ScreenBegins(pc::Screen screen) override { next_->ScreenBegins(screen); }
  void FrameDrawn() override { next_->FrameDrawn(); }

 protected:
  // For a link made before the host it wraps is known.
  void PassTo(pc::Host& next) { next_ = &next; }

  pc::Host* next_ = nullptr;
};

// What holds the clock back: the network game's word.
class Pace {
 public:
  virtual ~Pace() = default;
  // How far the machine may run.
  virtual pc::Clock Limit() const = 0;
  // Talks with the other side, waiting at most `wait` for its word.
  virtual void Exchange(std::chrono::milliseconds wait) = 0;
  // The machine stands still for want of the other side's word, or goes on.
  virtual void Waited(bool waiting) = 0;
};

class NetClock final : public PassingHost {
 public:
  NetClock(pc::Host& next, Pace& pace, run::RunSession& session, run::HostFront& front, bool late)
      : PassingHost(next), pace_(pace), session_(session), front_(front), late_(late) {}

  pc::Clock Now() override;
  void Sleep(pc::Clock until) override;
  void PollInput() override;

 private:
  void CatchUp();

  Pace& pace_;
  run::RunSession& session_;
  run::HostFront& front_;
  bool late_;  // it may start far behind the game
  bool fast_ = false;
};

}  // namespace net
