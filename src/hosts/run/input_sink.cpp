/*
 * Records each event, then posts it to the machine, ignoring `live`.
 */
#include "hosts/run/input_sink.h"

#include "hosts/run/input_script.h"

namespace run {

void RecordedInput::Post(const pc::InputEvent& event, bool /*live*/) {
  recorder_.Add(event);
  pc::PostInput(event);
}

}  // namespace run
