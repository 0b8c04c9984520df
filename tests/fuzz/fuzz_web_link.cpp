// The host's WebSocket side as the server's thread hands it what callers
// send: connections opening and closing in any order, bytes of nobody's,
// and messages sealed with the game's key (the input's plain bytes sealed
// by each caller's own sealer), while the host waits for its player, sets
// a watcher aside, lets a caller go or takes watchers. Never a crash, and
// only whole messages reach the game.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/protocol.h"
#include "net/seal.h"
#include "net/web_link.h"

namespace {

const net::GameKeys& Keys() {
  static const net::GameKeys keys = net::DeriveGameKeys("abcde-fghjk");
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(std::span<const uint8_t>(data, size));
  net::WebLink link(Keys(), std::nullopt);
  std::map<uint64_t, net::Sealer> callers;
  std::vector<net::Message> taken;
  const auto take = [&taken](const net::Message& m) { taken.push_back(m); };
  while (!in.Empty()) {
    const uint8_t op = in.Byte();
    const uint64_t id = 1 + in.Byte() % 6;
    switch (op % 8) {
      case 0:
        if (callers.count(id) == 0) {
          callers.emplace(id, net::Sealer(Keys(), net::Direction::ToHost, 0));
          link.Opened(id, "192.0.2.1", net::kPlayPath);
        }
        break;
      case 1: link.Received(id, in.Take(in.Byte())); break;
      case 2:
        if (const auto c = callers.find(id); c != callers.end()) link.Received(id, c->second.Seal(in.Take(in.Byte())));
        break;
      case 3: link.Closed(id); break;
      case 4: link.AwaitPlayer(net::Link::TimePoint{}); break;
      case 5: (in.Byte() % 2 == 0) ? link.LetGo() : link.SetAsideWatcher(net::Message{}); break;
      case 6: link.OnCaller([&in](net::Link::Caller, const net::Message&) { return in.Byte() % 2 == 0; }); break;
      default: {
        const std::size_t before = taken.size();
        link.ServiceUntil(std::chrono::milliseconds(0), take, [] { return false; });
        for (std::size_t i = before; i < taken.size(); ++i) {
          FUZZ_CHECK(net::Decode(net::Encode(taken[i])).has_value(), "what reaches the game is a message");
        }
        link.Send(net::Message{});
        link.SendToWatchers(net::Message{});
        break;
      }
    }
    FUZZ_CHECK(!link.Connected() || link.PeerName() != "the other player", "the player is a caller");
  }
  return 0;
}
