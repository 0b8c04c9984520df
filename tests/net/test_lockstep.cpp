// Two sides' input meeting: both machines get the same events at the same
// moments in the same order, and neither runs past the other's word.
#include <gtest/gtest.h>

#include <vector>

#include "net/lockstep.h"

namespace {

using net::Lockstep;
using net::Seat;

pc::InputEvent Key(uint8_t code, int64_t ms) {
  pc::InputEvent ev;
  ev.kind = pc::InputEvent::Kind::ScanCode;
  ev.code = code;
  ev.due = pc::MsToClock(ms);
  return ev;
}

// Hands each side's outgoing message to the other.
void Swap(Lockstep& a, Lockstep& b) {
  if (auto m = a.Outgoing(0)) {
    ASSERT_TRUE(b.AddRemote(*m));
  }
  if (auto m = b.Outgoing(0)) {
    ASSERT_TRUE(a.AddRemote(*m));
  }
}

std::vector<std::pair<int64_t, uint8_t>> Moments(const std::vector<pc::InputEvent>& events) {
  std::vector<std::pair<int64_t, uint8_t>> out;
  for (const pc::InputEvent& ev : events) out.emplace_back(ev.due, ev.code);
  return out;
}

TEST(Lockstep, BothMachinesDeliverTheSameEventsInTheSameOrder) {
  Lockstep host(Seat::Host, 110), guest(Seat::Guest, 110);
  // Both press at the same moment, each learning of its own key first; the
  // host's comes first on both machines.
  host.AddLocal(Key(0x48, 1000), true);
  guest.AddLocal(Key(0x11, 1000), true);
  guest.AddLocal(Key(0x12, 900), false);  // a script's, at its own moment
  host.PromiseAt(pc::MsToClock(1200));
  guest.PromiseAt(pc::MsToClock(1200));
  Swap(host, guest);
  const auto onHost = Moments(host.TakeReady());
  const auto onGuest = Moments(guest.TakeReady());
  EXPECT_EQ(onHost, onGuest);
  ASSERT_EQ(onHost.size(), 3u);
  EXPECT_EQ(onHost[0], std::make_pair(pc::MsToClock(900), uint8_t{0x12}));
  EXPECT_EQ(onHost[1], std::make_pair(pc::MsToClock(1110), uint8_t{0x48})) << "live input takes effect the delay later";
  EXPECT_EQ(onHost[2], std::make_pair(pc::MsToClock(1110), uint8_t{0x11}));
  EXPECT_TRUE(host.TakeReady().empty()) << "each event is handed out once";
}

TEST(Lockstep, NoMachineRunsPastTheOtherSidesWord) {
  Lockstep host(Seat::Host, 110), guest(Seat::Guest, 110);
  EXPECT_LT(host.SafeUntil(), 0) << "nothing is covered before the first word";
  host.PromiseAt(pc::MsToClock(5000));
  guest.PromiseAt(pc::MsToClock(300));
  Swap(host, guest);
  EXPECT_EQ(host.SafeUntil(), pc::MsToClock(411) - 1) << "the guest's 300 ms and its delay";
  EXPECT_EQ(guest.SafeUntil(), pc::MsToClock(411) - 1) << "its own word binds the guest too";
  // An event of the guest's at 411 ms is beyond its word so far; once sent,
  // the word covers it.
  guest.AddLocal(Key(0x1E, 411), false);
  EXPECT_TRUE(guest.TakeReady().empty());
  Swap(host, guest);
  EXPECT_EQ(host.TakeReady().size(), 1u);
  EXPECT_EQ(guest.TakeReady().size(), 1u);
}

TEST(Lockstep, AnEventIsNeverDueInsideWhatWasPromised) {
  Lockstep host(Seat::Host, 110);
  host.PromiseAt(pc::MsToClock(2000));
  host.AddLocal(Key(0x1C, 1500), false);  // read too late for its moment
  const auto m = host.Outgoing(0);
  ASSERT_TRUE(m);
  ASSERT_EQ(m->events.size(), 1u);
  EXPECT_EQ(m->events[0].due, pc::MsToClock(2111));
  EXPECT_GE(m->horizonMs, 2111) << "a message's horizon covers its events";
}

TEST(Lockstep, ABrokenWordIsRefused) {
  Lockstep guest(Seat::Guest, 110);
  net::Message m;
  m.type = net::MessageType::Input;
  m.horizonMs = 1000;
  ASSERT_TRUE(guest.AddRemote(m));
  m.events = {Key(0x1C, 900)};
  m.horizonMs = 1200;
  EXPECT_FALSE(guest.AddRemote(m)) << "an event inside the horizon already promised";
  m.events.clear();
  m.horizonMs = 800;
  EXPECT_FALSE(guest.AddRemote(m)) << "a horizon that goes back";
}

TEST(Lockstep, PromisesGoOutInStepsUnlessThereAreEvents) {
  Lockstep host(Seat::Host, 110);
  host.PromiseAt(pc::MsToClock(1000));
  ASSERT_TRUE(host.Outgoing(net::kPromiseStepMs));
  host.PromiseAt(pc::MsToClock(1010));
  EXPECT_FALSE(host.Outgoing(net::kPromiseStepMs)) << "10 ms more is not worth a packet";
  EXPECT_TRUE(host.Outgoing(1)) << "while waiting itself, every step goes";
  host.AddLocal(Key(0x1C, 1011), true);
  EXPECT_TRUE(host.Outgoing(net::kPromiseStepMs)) << "an event goes at once";
  EXPECT_FALSE(host.Outgoing(0)) << "nothing new";
}

TEST(Lockstep, TheDelayIsAFewTicksChosenFromTheRoundTrip) {
  struct Case {
    double roundTripMs;
    int ticks;
  };
  for (const Case& c : {Case{0.1, 2}, Case{100, 2}, Case{200, 3}, Case{260, 4}, Case{5000, 9}}) {
    EXPECT_EQ(net::DelayTicks(c.roundTripMs), c.ticks) << c.roundTripMs;
  }
  EXPECT_EQ(net::TicksToMs(2), 110);
  EXPECT_EQ(net::TicksToMs(3), 165);
}

}  // namespace
