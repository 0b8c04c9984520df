// A live host's poll: the keys it gathered reach the machine a millisecond
// apart, so that a key pressed and let go between two polls is seen held.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/run/input_events.h"
#include "hosts/run/key_names.h"
#include "hosts/run/live_input.h"
#include "machine/pc/machine.h"

namespace {

using Kind = pc::InputEvent::Kind;

constexpr int64_t kPollMs = 5000;

// One event of a batch: a scan code byte ('k'), an E0h prefix ('e'), a
// stick ('s'); due at the poll unless a later due time is given.
struct Item {
  char what;
  int64_t ownMs = 0;
};

pc::InputEvent Make(const Item& item) {
  pc::InputEvent ev;
  if (item.what == 's') ev = run::StickMoved(0, 0.5, 0, 0);
  if (item.what == 'k') ev.code = 0x1E;
  if (item.what == 'e') ev.code = run::keys::kExtendedPrefix;
  ev.due = item.ownMs == 0 ? 0 : pc::MsToClock(item.ownMs);
  return ev;
}

TEST(LiveInput, KeysGatheredAtOnePollAreSpreadAMillisecondApart) {
  struct Case {
    const char* name;
    std::vector<Item> batch;
    std::vector<int64_t> msAfterPoll;
  };
  const Case cases[] = {
      {"one key", {{'k'}}, {0}},
      {"a press and its release", {{'k'}, {'k'}}, {0, 1}},
      {"three keys", {{'k'}, {'k'}, {'k'}}, {0, 1, 2}},
      {"an extended key's two bytes stay together", {{'e'}, {'k'}, {'e'}, {'k'}}, {0, 0, 1, 1}},
      {"a stick keeps its place after the key before it", {{'k'}, {'s'}, {'k'}, {'s'}}, {0, 0, 1, 1}},
      {"a stick before any key is due at the poll", {{'s'}, {'k'}, {'k'}}, {0, 0, 1}},
      {"an event due later keeps its own time", {{'k'}, {'k', kPollMs + 7}, {'k'}}, {0, 7, 2}},
      {"nothing gathered", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<pc::InputEvent> batch;
    for (const Item& item : c.batch) batch.push_back(Make(item));
    EXPECT_EQ(run::SpreadLiveKeys(batch, pc::MsToClock(kPollMs), run::kNoLiveKey),
              c.msAfterPoll.empty() ? run::kNoLiveKey : pc::MsToClock(kPollMs + c.msAfterPoll.back()))
        << c.name;
    ASSERT_EQ(batch.size(), c.msAfterPoll.size()) << c.name;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      EXPECT_EQ(batch[i].due, pc::MsToClock(kPollMs + c.msAfterPoll[i])) << c.name << ", event " << i;
      EXPECT_EQ(batch[i].kind, c.batch[i].what == 's' ? Kind::Stick : Kind::ScanCode) << c.name;
    }
  }
}

// A browser sends a release within a millisecond of its press, each in a
// poll of its own, before the machine has reached the press: the release
// still comes a millisecond after it.
TEST(LiveInput, AKeyOfTheNextPollComesAMillisecondAfterTheLastOne) {
  struct Case {
    const char* name;
    int64_t lastKeyMs;
    std::vector<Item> batch;
    std::vector<int64_t> msAfterPoll;
  };
  const Case cases[] = {
      {"a release in the same millisecond as its press", 0, {{'k'}}, {1}},
      {"an extended release after its press", 0, {{'e'}, {'k'}}, {1, 1}},
      {"the last poll's key three milliseconds ahead", 3, {{'k'}, {'k'}}, {4, 5}},
      {"a stick needs no room", 0, {{'s'}, {'k'}}, {0, 1}},
      {"a key long delivered changes nothing", -40, {{'k'}, {'k'}}, {0, 1}},
  };
  for (const Case& c : cases) {
    std::vector<pc::InputEvent> batch;
    for (const Item& item : c.batch) batch.push_back(Make(item));
    const pc::Clock last = run::SpreadLiveKeys(batch, pc::MsToClock(kPollMs), pc::MsToClock(kPollMs + c.lastKeyMs));
    EXPECT_EQ(last, pc::MsToClock(kPollMs + c.msAfterPoll.back())) << c.name;
    for (std::size_t i = 0; i < batch.size(); ++i)
      EXPECT_EQ(batch[i].due, pc::MsToClock(kPollMs + c.msAfterPoll[i])) << c.name << ", event " << i;
  }
}

TEST(LiveInput, WhatAPollGathersIsDueAtTheNextWholeMillisecond) {
  pc::ResetMachine();
  struct Case {
    pc::Clock now;
    int64_t dueMs;
  };
  const Case cases[] = {{0, 1}, {pc::MsToClock(7), 8}, {pc::MsToClock(7) + 1, 8}, {pc::MsToClock(8) - 1, 8}};
  for (const Case& c : cases) EXPECT_EQ(run::LiveDue(c.now), pc::MsToClock(c.dueMs)) << c.now;
  // Never before what the machine has delivered already.
  pc::Delay(20);
  EXPECT_EQ(run::LiveDue(pc::MsToClock(3)), pc::MsToClock(21));
  pc::ResetMachine();
}

}  // namespace
