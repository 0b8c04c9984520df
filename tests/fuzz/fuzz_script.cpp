// The input-script reader on any text. A script it accepts gives events in
// delivery order that, written back as a recording and read again, are the
// same events; a script it refuses gives "NAME:LINE: reason" and no events.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hosts/run/input_script.h"
#include "machine/pc/machine.h"

namespace {

bool SameEvent(const pc::InputEvent& a, const pc::InputEvent& b) {
  return a.kind == b.kind && a.due == b.due && a.code == b.code && a.character == b.character && a.stick == b.stick &&
         a.button == b.button && a.down == b.down && a.x == b.x && a.y == b.y;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<pc::InputEvent> events;
  std::string error;
  if (!run::ParseInputScript(text, "fuzz", events, error)) {
    FUZZ_CHECK(events.empty(), "a refused script leaves no events");
    // "fuzz:LINE: reason", LINE a line of the text.
    std::size_t at = 5, line = 0;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') line = line * 10 + (error[at++] - '0');
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(error.rfind("fuzz:", 0) == 0 && at > 5 && error.compare(at, 2, ": ") == 0 && error.size() > at + 2,
               "the error names the script, the line and the reason");
    FUZZ_CHECK(line >= 1 && line <= lines, "the line named is one of the script's");
    return 0;
  }
  for (std::size_t i = 1; i < events.size(); ++i) {
    FUZZ_CHECK(events[i - 1].due <= events[i].due, "events come in delivery order");
  }

  const std::string recorded = run::FormatInputScript(events);
  std::vector<pc::InputEvent> again;
  if (!run::ParseInputScript(recorded, "recorded", again, error)) {
    std::fprintf(stderr, "%s\n--- recorded:\n%s", error.c_str(), recorded.c_str());
    FUZZ_CHECK(false, "a recording reads back");
  }
  FUZZ_CHECK(again.size() == events.size(), "a recording holds every event");
  for (std::size_t i = 0; i < events.size(); ++i) {
    FUZZ_CHECK(SameEvent(events[i], again[i]), "a recording plays back the same events");
  }
  return 0;
}
