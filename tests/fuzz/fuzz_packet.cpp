// The packet decoder on any bytes, as a network game takes them from
// anyone: it never crashes, and a packet it accepts is sound (events in
// order within their horizon, deflections within -1..1) and is the one
// spelling of its message, so that nothing read can be read two ways.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<net::Message> m = net::Decode(bytes);
  if (!m) return 0;
  pc::Clock last = 0;
  for (const pc::InputEvent& ev : m->events) {
    FUZZ_CHECK(ev.due >= last && ev.due <= pc::MsToClock(m->horizonMs), "events in order, within the horizon");
    FUZZ_CHECK(ev.x >= -1.0 && ev.x <= 1.0 && ev.y >= -1.0 && ev.y <= 1.0, "deflections within -1..1");
    FUZZ_CHECK(ev.stick < 2 && ev.button < 2, "sticks A and B, buttons 1 and 2");
    last = ev.due;
  }
  FUZZ_CHECK(m->version.size() <= net::kMaxNameBytes && m->build.size() <= net::kMaxNameBytes, "short names");
  const std::vector<uint8_t> again = net::Encode(*m);
  FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data), "one message, one spelling");
  return 0;
}
