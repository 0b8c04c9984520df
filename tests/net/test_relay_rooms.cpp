// The relay's bookkeeping without sockets: who is paired with whom, what
// is forwarded where with which side header, and every bound.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "net/relay_rooms.h"

namespace {

using namespace std::chrono_literals;
using net::RelayRole;
using Bytes = std::vector<uint8_t>;

// Records what the rooms ask of their connections. Close does not call back into the rooms, so a
// test that wants a side to leave calls rooms.Closed itself.
struct FakeWire final : net::RelayWire {
  bool Send(Id to, std::vector<uint8_t> frame) override {
    // A deaf connection refuses the frame, and nothing is recorded for it.
    if (deaf.contains(to)) return false;
    sent[to].push_back(std::move(frame));
    return true;
  }
  void Close(Id id) override { closed.insert(id); }
  std::map<Id, std::vector<Bytes>> sent;
  std::set<Id> closed, deaf;
};

const std::string kId = "abcdefghjkmn";
const std::string kPath = "/relay/" + kId;

// `wire` and `log` are declared before `rooms`, which is given both, so they are built first and
// destroyed last. The logger captures `this`, so the object must stay where it was made.
struct Rooms {
  explicit Rooms(net::RelayBounds bounds = {})
      : rooms(bounds, wire, [this](const std::string& l) { log.push_back(l); }) {}
  // A connection from `address` that says `role`.
  bool Come(uint64_t id, RelayRole role, const std::string& address = "10.0.0.1", const std::string& path = kPath) {
    // False covers both refusals: Open turning the connection away, and the rooms closing it once
    // the role is read.
    if (!rooms.Open(id, address, path, now)) return false;
    Frame(id, {static_cast<uint8_t>(role)});
    return !wire.closed.contains(id);
  }
  // `true` marks the end of a message; the row with a frame in pieces passes false itself.
  void Frame(uint64_t id, const Bytes& bytes) { rooms.Received(id, bytes, true, now); }
  FakeWire wire;
  std::vector<std::string> log;
  net::RelayRooms rooms;
  // Time stands still unless a test moves it, so timeouts and rates are exact and need no waiting.
  net::RelayRooms::TimePoint now{};
};

TEST(RelayRooms, AGuestsAndAWatchersMessagesReachTheHostNamedByTheirSideAndBack) {
  Rooms r;
  ASSERT_TRUE(r.Come(1, RelayRole::Host));
  ASSERT_TRUE(r.Come(2, RelayRole::Guest));
  ASSERT_TRUE(r.Come(3, RelayRole::Watcher));
  // Sides are numbered in the order they join, apart from connection ids: connection 2 is side 1,
  // and connection 3 is side 2.
  EXPECT_EQ(r.wire.sent[1], (std::vector<Bytes>{{'J', 1, 'G'}, {'J', 2, 'W'}}));
  r.Frame(2, {9, 8, 7});
  EXPECT_EQ(r.wire.sent[1].back(), (Bytes{'D', 1, 9, 8, 7})) << "verbatim, behind the side's header";
  r.Frame(1, {'D', 2, 5, 5});
  r.Frame(1, {'D', 1, 6});
  EXPECT_EQ(r.wire.sent[3], (std::vector<Bytes>{{5, 5}}));
  EXPECT_EQ(r.wire.sent[2], (std::vector<Bytes>{{6}}));
  r.Frame(1, {'L', 2});  // the host lets the watcher go
  EXPECT_TRUE(r.wire.closed.contains(3));
  r.rooms.Closed(2, r.now);  // the guest leaves
  EXPECT_EQ(r.wire.sent[1].back(), (Bytes{'L', 1}));
  // The host's leaving ends the game. Connection 3 was never reported as closed, so the count of 0
  // shows that the rooms forget a connection when they close it themselves.
  r.rooms.Closed(1, r.now);
  EXPECT_EQ(r.rooms.Games(), 0u);
  EXPECT_EQ(r.rooms.Connections(), 0u);
  ASSERT_EQ(r.log.size(), 1u) << "one line a game";
  // The duration is zero because `now` was never moved, and the id is cut to its first four
  // characters.
  EXPECT_EQ(r.log[0], "relay: game abcd.. ended after 0:00:00, 14 bytes relayed: the host left");
}

// Each row: what a stranger or a broken side does, and who the relay
// closes for it.
struct Misdeed {
  // Used both to describe the row and, stripped to letters and digits, as the name of its test.
  const char* what;
  std::function<void(Rooms&)> act;
  std::set<uint64_t> closed;  // of the host 1 and the guest 2, and the stranger 9
  bool gameEnds;
};

class RelayBoundsHold : public testing::TestWithParam<Misdeed> {};

// Each row starts from the same game of host 1 and guest 2. The set of closed connections must
// match exactly, so a bystander closed along with the offender fails the row. A log line is
// expected just when the game ends.
TEST_P(RelayBoundsHold, AndTheRestGoesOn) {
  net::RelayBounds bounds;
  bounds.frameBytes = 100;
  bounds.bytesPerSecond = 1000;
  bounds.burstBytes = 2000;
  bounds.watchers = 1;
  bounds.idle = 10s;
  Rooms r(bounds);
  ASSERT_TRUE(r.Come(1, RelayRole::Host));
  ASSERT_TRUE(r.Come(2, RelayRole::Guest));
  GetParam().act(r);
  std::set<uint64_t> closed = r.wire.closed;
  EXPECT_EQ(closed, GetParam().closed);
  EXPECT_EQ(r.rooms.Games(), GetParam().gameEnds ? 0u : 1u);
  EXPECT_EQ(r.log.size(), GetParam().gameEnds ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Relay, RelayBoundsHold,
    testing::Values(
        Misdeed{"a second host for the same id", [](Rooms& r) { r.Come(9, RelayRole::Host); }, {9}, false},
        Misdeed{"a second guest", [](Rooms& r) { r.Come(9, RelayRole::Guest); }, {9}, false},
        Misdeed{"a watcher over the bound",
                [](Rooms& r) {
                  // The first watcher fills the bound of one, so 9 is the one turned away.
                  r.Come(8, RelayRole::Watcher);
                  r.Come(9, RelayRole::Watcher);
                },
                {9},
                false},
        Misdeed{"a guest to another game",
                [](Rooms& r) { r.Come(9, RelayRole::Guest, "10.0.0.1", "/relay/nnnnnnnnnnnn"); },
                {9},
                false},
        Misdeed{
            "a role that is none", [](Rooms& r) { r.rooms.Open(9, "a", kPath, r.now), r.Frame(9, {'X'}); }, {9}, false},
        Misdeed{"a role frame of two bytes",
                [](Rooms& r) {
                  // The first byte alone would be a sound role; it is the length that is wrong.
                  r.rooms.Open(9, "a", kPath, r.now), r.Frame(9, {'G', 'G'});
                },
                {9},
                false},
        Misdeed{"no role within the wait",
                [](Rooms& r) {
                  r.rooms.Open(9, "a", kPath, r.now);
                  // Longer than the wait for a role but shorter than the ten seconds of `idle`, so
                  // the stranger goes and the game stays.
                  r.now += 6s;
                  r.Frame(2, {1});  // the game itself is not idle
                  r.rooms.Tick(r.now);
                },
                {9},
                false},
        Misdeed{"a guest's frame too big, in pieces",
                [](Rooms& r) {
                  // No piece of 40 bytes is too big, but three make 120 against the bound of 100.
                  // None is marked as the last, so the size must be checked as the pieces gather.
                  for (int i = 0; i < 3; ++i) r.rooms.Received(2, Bytes(40, 1), false, r.now);
                },
                {2},
                false},
        Misdeed{"a host's frame too big", [](Rooms& r) { r.Frame(1, Bytes(101, 'D')); }, {1, 2}, true},
        Misdeed{"a guest over its bytes a second",
                [](Rooms& r) {
                  // With the clock still nothing is refilled, and 30 frames of 90 are 2700 bytes
                  // against a burst of 2000.
                  for (int i = 0; i < 30; ++i) r.Frame(2, Bytes(90, 1));
                },
                {2},
                false},
        Misdeed{"a guest at its rate for a minute",
                [](Rooms& r) {
                  // Each step of 100 ms refills 100 bytes and spends 90. Over 600 steps that is
                  // 54000 bytes, far beyond the burst, so the bound is on the rate and not on the
                  // sum.
                  for (int i = 0; i < 600; ++i) {
                    r.now += 100ms;
                    r.Frame(2, Bytes(90, 1));
                  }
                },
                {},
                false},
        Misdeed{"a host's frame not understood",
                [](Rooms& r) {
                  // 'J' is what the relay tells a host, not what a host may send. A fault of the
                  // host's costs the whole game, the guest included.
                  r.Frame(1, {'J', 1, 'G'});
                },
                {1, 2},
                true},
        Misdeed{"a guest's empty frame", [](Rooms& r) { r.Frame(2, {}); }, {2}, false},
        Misdeed{"a guest that does not read",
                [](Rooms& r) {
                  r.wire.deaf.insert(2);
                  // The host's frame is sound but cannot be delivered, and it is the receiver that
                  // is closed for it.
                  r.Frame(1, {'D', 1, 7});
                },
                {2},
                false},
        Misdeed{"a game quiet for longer than the bound",
                [](Rooms& r) {
                  r.now += 11s;
                  // Moving the clock does nothing by itself; the quiet is noticed in Tick.
                  r.rooms.Tick(r.now);
                },
                {1, 2},
                true},
        Misdeed{"the relay stopping", [](Rooms& r) { r.rooms.EndAll(r.now, "the relay stopped"); }, {1, 2}, true}),
    [](const testing::TestParamInfo<Misdeed>& row) {
      // googletest takes no spaces or apostrophes in a test's name, and names must differ, so two
      // rows must not have descriptions alike in letters and digits.
      std::string name;
      for (const char* c = row.param.what; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// The refused fourth does not count: three from "a" and one each from "b", "c" and "d" make the
// six. Connection 8 is then refused for the total, although its own address has none.
TEST(RelayRooms, ConnectionsAreBoundedInAllAndByAddressAndGamesInNumber) {
  net::RelayBounds bounds;
  bounds.connections = 6;
  bounds.perAddress = 3;
  bounds.games = 2;
  Rooms r(bounds);
  EXPECT_TRUE(r.rooms.Open(1, "a", kPath, r.now));
  EXPECT_TRUE(r.rooms.Open(2, "a", kPath, r.now));
  EXPECT_TRUE(r.rooms.Open(3, "a", kPath, r.now));
  EXPECT_FALSE(r.rooms.Open(4, "a", kPath, r.now)) << "a fourth from one address";
  EXPECT_TRUE(r.rooms.Open(5, "b", "/relay/222222222222", r.now));
  EXPECT_TRUE(r.rooms.Open(6, "c", "/relay/333333333333", r.now));
  EXPECT_TRUE(r.rooms.Open(7, "d", "/relay/444444444444", r.now));
  EXPECT_FALSE(r.rooms.Open(8, "e", kPath, r.now)) << "a seventh in all";
  // A game begins with the host's role frame and not with the connection, so 7 could be opened and
  // is closed here instead.
  r.Frame(5, {'H'});
  r.Frame(6, {'H'});
  r.Frame(7, {'H'});
  EXPECT_EQ(r.rooms.Games(), 2u);
  EXPECT_TRUE(r.wire.closed.contains(7)) << "a third game";
  // Closing 7 left a place free and "f" is a new address, so these are refused for their paths.
  // One has 12 characters, but the last is a 1, which an id may not contain.
  for (const char* path : {"/relay/short", "/play", "/relay/abcdefghjkm1", "/relay/../../etc", ""})
    EXPECT_FALSE(r.rooms.Open(20, "f", path, r.now)) << path;
}

TEST(RelayWire, SideFramesAndRelayedCodesReadBackAndNothingElseReads) {
  const Bytes data = net::EncodeSideFrame(net::SideKind::Data, 7, Bytes{1, 2, 3});
  const auto f = net::DecodeSideFrame(data);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->side, 7);
  EXPECT_EQ(Bytes(f->bytes.begin(), f->bytes.end()), (Bytes{1, 2, 3}));
  // Among these, data without a payload is refused, so is a leaving with too few or too many
  // bytes, and so is a joining as host, since the sides that join are guests and watchers.
  for (const Bytes& bad :
       std::vector<Bytes>{{}, {'D', 1}, {'L'}, {'L', 1, 2}, {'K', 0}, {'J', 1, 'H'}, {'J', 1}, {'Z', 1, 1}})
    EXPECT_FALSE(net::DecodeSideFrame(bad)) << bad.size();
  const std::string id = net::MakeGameId();
  EXPECT_TRUE(net::IsGameId(id));
  // Capitals are accepted on reading, and the code is told again in small letters.
  const auto code = net::ReadRelayedCode(id + ".ABCDE-FGHJK");
  ASSERT_TRUE(code);
  EXPECT_EQ(net::TellRelayedCode(*code), id + ".abcde-fghjk");
  for (const char* bad :
       {"abcde-fghjk", ".abcde-fghjk", "abcdefghjkmn.", "abcdefghjkm.abcde-fghjk", "abcdefghjkmn.abcde"})
    EXPECT_FALSE(net::ReadRelayedCode(bad)) << bad;
}

}  // namespace
