// The relay's bookkeeping as strangers and broken sides drive it: upgrades
// to any path from a few addresses, frames of any bytes in any pieces,
// closes and the clock in any order. The bounds always hold; what goes out
// is a side frame a host can read or bytes a host sent for a side, never
// anything else; nothing is ever sent to a connection after it was closed,
// and nothing is kept after the relay ends its games.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "net/relay_rooms.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Wire final : net::RelayWire {
  bool Send(Id to, std::vector<uint8_t> frame) override {
    FUZZ_CHECK(!closed.contains(to), "nothing goes to a closed connection");
    FUZZ_CHECK(!frame.empty() && frame.size() <= net::kRelayMaxFrame, "a frame sent is within the bounds");
    const auto side = net::DecodeSideFrame(frame);
    FUZZ_CHECK((side && side->kind != net::SideKind::Keep) || forSides.contains(frame),
               "what goes out is a side frame or what a host sent for a side");
    sent[to].push_back(std::move(frame));
    return deaf.count(to) == 0;
  }
  void Close(Id id) override {
    FUZZ_CHECK(!closed.contains(id), "a connection is closed once");
    closed.insert(id);
  }
  std::map<Id, std::vector<Bytes>> sent;
  std::set<Id> closed, deaf;
  std::set<Bytes> forSides;  // every whole frame's bytes behind a 'D' and a side
};

const char* const kPaths[] = {"/relay/abcdefghjkmn", "/relay/222222222222", "/relay/abc", "/x", "/relay/abcdefghjkmn/"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(std::span<const uint8_t>(data, size));
  net::RelayBounds bounds;
  bounds.connections = 12;
  bounds.perAddress = 6;
  bounds.games = 2;
  bounds.watchers = 2;
  bounds.frameBytes = 64;
  bounds.bytesPerSecond = 200;
  bounds.burstBytes = 400;
  Wire wire;
  std::size_t lines = 0;
  net::RelayRooms rooms(bounds, wire, [&lines](const std::string&) { ++lines; });
  net::RelayRooms::TimePoint now{};
  std::set<uint64_t> open;
  std::map<uint64_t, Bytes> partial;
  uint64_t next = 1;
  while (!in.Empty()) {
    const uint8_t op = in.Byte();
    if (op % 5 == 0 || open.empty()) {
      const uint64_t id = next++;
      const std::string address(1, static_cast<char>('a' + in.Byte() % 3));
      if (rooms.Open(id, address, kPaths[in.Byte() % 5], now)) open.insert(id);
    } else {
      const uint64_t id = *std::next(open.begin(), in.Byte() % open.size());
      if (op % 5 == 1 || op % 5 == 2) {
        const Bytes piece = in.Take(in.Byte() % 24);
        Bytes& whole = partial[id];
        whole.insert(whole.end(), piece.begin(), piece.end());
        if (op % 5 == 1) {
          if (whole.size() > 2 && whole[0] == 'D') wire.forSides.emplace(whole.begin() + 2, whole.end());
          whole.clear();
        }
        rooms.Received(id, piece, op % 5 == 1, now);
      } else if (op % 5 == 3) {
        if (!wire.closed.contains(id)) rooms.Closed(id, now);
        open.erase(id);
      } else {
        now += std::chrono::milliseconds(in.Byte() * 50);
        if (in.Byte() % 8 == 0) wire.deaf.insert(id);
        rooms.Tick(now);
      }
    }
    std::erase_if(open, [&wire](uint64_t id) { return wire.closed.contains(id); });
    FUZZ_CHECK(rooms.Connections() <= bounds.connections, "connections within their bound");
    FUZZ_CHECK(rooms.Games() <= bounds.games, "games within their bound");
  }
  rooms.EndAll(now, "the end");
  FUZZ_CHECK(rooms.Connections() == 0 && rooms.Games() == 0, "nothing is kept after the end");
  return 0;
}
