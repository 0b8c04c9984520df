// Input flows one way, through a chain of sinks: the host's live input and
// the script go into the first, each layer (the network game) wraps the one
// after it, and the last records what reaches it and posts it to the
// machine. Nothing in the chain calls back up.
#pragma once

#include "hosts/hosts_side.h"

#include "machine/pc/machine.h"

namespace run {

class InputRecorder;

class InputSink {
 public:
  virtual ~InputSink() = default;
  // `live`: a person's input that has just happened (a window's key);
  // otherwise a script's, due at its own moment.
  virtual void Post(const pc::InputEvent& event, bool live) = 0;
};

// The end of the chain: what --record writes is exactly what the machine
// was given.
class RecordedInput final : public InputSink {
 public:
  explicit RecordedInput(InputRecorder& recorder) : recorder_(recorder) {}
  void Post(const pc::InputEvent& event, bool live) override;

 private:
  InputRecorder& recorder_;
};

}  // namespace run
