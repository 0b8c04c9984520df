// A layer between a host and the machine: the network game. It sees the
// host's input before the machine does and holds the machine's time back
// until the other machine's word has come; the host stays what it is (the
// window's real time, or the headless run's virtual time).
#pragma once

#include "hosts/hosts_side.h"

#include <string_view>

#include "machine/pc/machine.h"

namespace run {

class RunSession;

// What a host's front end offers the layer.
class HostFront {
 public:
  virtual ~HostFront() = default;
  // A line for the person: the window's title. Empty: the usual title.
  virtual void ShowStatus(std::string_view /*text*/) {}
  // The speaker falls silent while the game waits for the other machine.
  virtual void Silence(bool /*silent*/) {}
  // Called often while the layer waits before the game starts (for the
  // other player to join): the window answers its system. False when the
  // person has closed it.
  virtual bool KeepWaiting() { return true; }
  // The wait is over and the game powers on: a real-time host's clock
  // starts from 0 here.
  virtual void GameStarts() {}
  // The machine stood still for want of the other machine's word and goes
  // on from `at`: a real-time host's clock goes on from there too, so that
  // the frames of the wait are not drawn at once.
  virtual void Resume(pc::Clock /*at*/) {}
  // A watcher of a network game that came in late runs its clock fast (and
  // silent) to catch up with the game, or at its own pace again.
  virtual void CatchUp(bool /*fast*/) {}
};

class HostLayer {
 public:
  virtual ~HostLayer() = default;
  // The host attaches what this returns in place of itself, for the run.
  virtual pc::Host& Wrap(pc::Host& inner, RunSession& session, HostFront& front) = 0;
};

}  // namespace run
