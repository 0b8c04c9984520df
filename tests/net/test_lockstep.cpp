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
  if (auto m = a.Outgoing(0)) b.AddRemote(*m);
  if (auto m = b.Outgoing(0)) a.AddRemote(*m);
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

// The host's messages reach one guest in order and another lost, repeated
// and overtaken; the second's replies are lost too. Both deliver the same
// events at the same moments once a message gets through.
TEST(Lockstep, LostRepeatedAndLateMessagesChangeNothing) {
  Lockstep host(Seat::Host, 110), clean(Seat::Guest, 110), rough(Seat::Guest, 110);
  std::vector<net::Message> sent;
  for (int i = 0; i < 12; ++i) {
    host.AddLocal(Key(static_cast<uint8_t>(0x10 + i), 1000 + 30 * i), true);
    if (i % 3 == 0) host.AddLocal(Key(0x48, 1000 + 30 * i), true);
    host.PromiseAt(pc::MsToClock(1000 + 30 * i));
    const auto m = host.Outgoing(0);
    ASSERT_TRUE(m);
    sent.push_back(*m);
    clean.AddRemote(*m);
    // Every other one lost, each arriving one late, and every third twice.
    if (i % 2 == 1) rough.AddRemote(*m);
    if (i % 3 == 0 && i > 0) rough.AddRemote(sent[static_cast<std::size_t>(i - 1)]);
    if (i % 4 == 0) {
      if (auto reply = rough.Outgoing(0, true)) host.AddRemote(*reply);
    }
  }
  rough.AddRemote(sent.back());
  for (Lockstep* guest : {&clean, &rough}) guest->PromiseAt(pc::MsToClock(5000));
  for (Lockstep* guest : {&clean, &rough}) {
    if (auto m = guest->Outgoing(0)) host.AddRemote(*m);
  }
  EXPECT_EQ(Moments(rough.TakeReady()), Moments(clean.TakeReady()));
  EXPECT_EQ(rough.PeerHorizonMs(), clean.PeerHorizonMs());
}

// The guest is gone partway: the host holds word of its own the guest had
// acknowledged, and word of the guest's, neither delivered yet. A new
// guest given what the host delivered and its own word as the host holds
// it delivers what one that never left does (a guest only listening
// here, its word being the other two's).
TEST(Lockstep, AGuestBackOnANewConnectionDeliversWhatOneThatStayedDoes) {
  Lockstep host(Seat::Host, 110), stayed(Seat::Guest, 110), gone(Seat::Guest, 110);
  const auto guests = [&](const pc::InputEvent& ev, int64_t presentMs) {
    for (Lockstep* g : {&stayed, &gone}) {
      g->AddLocal(ev, false);
      g->PromiseAt(pc::MsToClock(presentMs));
    }
  };
  host.AddLocal(Key(0x48, 1000), true);
  host.AddLocal(Key(0x50, 1200), true);
  host.PromiseAt(pc::MsToClock(1500));
  guests(Key(0x11, 1050), 1000);
  if (auto m = host.Outgoing(0)) {
    gone.AddRemote(*m);
    stayed.AddRemote(*m);
  }
  if (auto m = gone.Outgoing(0)) host.AddRemote(*m);
  const std::vector<pc::InputEvent> delivered = host.TakeReady();
  const int64_t deliveredMs = host.SafeMs();
  ASSERT_EQ(delivered.size(), 2u);
  guests(Key(0x12, 1200), 1300);
  if (auto m = gone.Outgoing(0)) host.AddRemote(*m);

  host.Rejoined(deliveredMs);
  Lockstep back(Seat::Guest, 110);
  back.Resume(host.PeerHorizonMs(), host.PeerPending());
  net::Message history;
  history.type = net::MessageType::Input;
  history.horizonMs = deliveredMs;
  history.events = delivered;
  back.AddRemote(history);
  for (Lockstep* g : {&stayed, &back}) g->PromiseAt(pc::MsToClock(1700));
  for (int i = 0; i < 2; ++i) {
    if (auto m = back.Outgoing(0)) host.AddRemote(*m);
    if (auto m = host.Outgoing(0, true)) {
      back.AddRemote(*m);
      stayed.AddRemote(*m);
    }
  }
  std::vector<pc::InputEvent> onHost = delivered;
  for (const pc::InputEvent& ev : host.TakeReady()) onHost.push_back(ev);
  EXPECT_EQ(onHost.size(), 4u) << "the host's two keys and the guest's two";
  std::vector<pc::InputEvent> onBack = back.TakeReady();
  EXPECT_EQ(Moments(onBack), Moments(onHost)) << "the history, then the rest";
  std::vector<pc::InputEvent> onStayed = stayed.TakeReady();
  EXPECT_EQ(Moments(onStayed), Moments(onHost));
}

TEST(Lockstep, WhatTheOtherSideAcknowledgesIsNotSentAgain) {
  Lockstep host(Seat::Host, 110), guest(Seat::Guest, 110);
  host.AddLocal(Key(0x48, 1000), true);
  host.PromiseAt(pc::MsToClock(1000));
  auto first = host.Outgoing(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->events.size(), 1u);
  host.AddLocal(Key(0x50, 1100), true);
  host.PromiseAt(pc::MsToClock(1100));
  auto second = host.Outgoing(0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->events.size(), 2u) << "the first may have been lost: it comes again";
  guest.AddRemote(*first);
  guest.PromiseAt(pc::MsToClock(1000));
  host.AddRemote(*guest.Outgoing(0));
  EXPECT_EQ(host.Unacknowledged(), 1u) << "the guest has the first";
  EXPECT_EQ(host.Outgoing(0, true)->events.size(), 1u);
  guest.AddRemote(*second);
  host.AddRemote(*guest.Outgoing(0, true));
  EXPECT_EQ(host.Unacknowledged(), 0u);
  EXPECT_FALSE(host.Outgoing(0, true)) << "all heard: nothing to say again";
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
  EXPECT_TRUE(host.Outgoing(0, true)) << "but the other side has not acknowledged it: it goes again when due";
}

TEST(Lockstep, TheDelayIsAFewTicksChosenFromTheRoundTrip) {
  struct Case {
    double roundTripMs, spreadMs;
    int ticks;
  };
  for (const Case& c : {Case{0.1, 0, 1}, Case{30, 0, 1}, Case{100, 0, 2}, Case{100, 30, 3}, Case{200, 0, 3},
                        Case{260, 0, 4}, Case{300, 100, 8}, Case{5000, 0, 9}}) {
    EXPECT_EQ(net::DelayTicks(c.roundTripMs, c.spreadMs), c.ticks) << c.roundTripMs << " +- " << c.spreadMs;
  }
  EXPECT_EQ(net::TicksToMs(2), 110);
  EXPECT_EQ(net::TicksToMs(3), 165);
}

}  // namespace
