// The messages' bytes: every kind reads back as it was written, and a
// packet with anything wrong is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "net/protocol.h"

namespace {

using net::Message;
using net::MessageType;
using Kind = pc::InputEvent::Kind;

// `ms` is a moment in milliseconds, turned into the clock's type by pc::MsToClock. Fields not set
// here keep their defaults, so a test sets just what its kind carries.
pc::InputEvent Event(Kind kind, int64_t ms) {
  pc::InputEvent ev;
  ev.kind = kind;
  ev.due = pc::MsToClock(ms);
  return ev;
}

// The events stand in order of time. Two share 1200 ms, and the last falls at 5000 ms, right on
// the horizon: an event may be due at the horizon itself, but not after it, as the malformed cases
// show.
Message InputWithEveryKind() {
  Message m;
  m.type = MessageType::Input;
  m.horizonMs = 5000;
  m.ackMs = 4321;
  pc::InputEvent key = Event(Kind::ScanCode, 1200);
  key.code = 0x9E;
  key.character = 'a';
  pc::InputEvent stick = Event(Kind::Stick, 1200);
  stick.stick = 1;
  // More digits than a float holds, so a narrowing on the way would show in SameEvent's exact
  // comparison.
  stick.x = -0.123456789012345;
  stick.y = 1.0;
  pc::InputEvent button = Event(Kind::Button, 1300);
  button.stick = 1;
  button.button = 1;
  button.down = true;
  pc::InputEvent plugged = Event(Kind::StickConnected, 4000);
  plugged.down = true;
  m.events = {key, stick, button, plugged, Event(Kind::Quit, 5000)};
  return m;
}

// Doubles are compared with ==, without a tolerance, because the bytes must carry x and y without
// loss. Fields a kind does not use are compared too, so they must come back as their defaults.
bool SameEvent(const pc::InputEvent& a, const pc::InputEvent& b) {
  return a.kind == b.kind && a.due == b.due && a.code == b.code && a.character == b.character && a.stick == b.stick &&
         a.button == b.button && a.down == b.down && a.x == b.x && a.y == b.y;
}

TEST(Protocol, EveryMessageReadsBackAsWritten) {
  std::vector<Message> messages;
  Message hello;
  hello.type = MessageType::Hello;
  hello.version = "1.0.0";
  hello.build = "abc123-dirty";
  messages.push_back(hello);
  Message ping;
  ping.type = MessageType::Ping;
  // Numbers go seven bits to a byte, low bits first, so 300 needs two bytes: 0xAC 0x02.
  ping.number = 300;
  messages.push_back(ping);
  Message check;
  check.type = MessageType::Check;
  check.number = 123456;
  check.momentMs = 99999;
  check.hash = 0xFEDCBA9876543210ULL;
  messages.push_back(check);
  Message bye;
  bye.type = MessageType::Bye;
  bye.reason = net::ByeReason::Desync;
  bye.momentMs = 7777;
  messages.push_back(bye);
  Message delay;
  delay.type = MessageType::Delay;
  delay.number = 9;
  delay.momentMs = 61000;
  messages.push_back(delay);
  messages.push_back(InputWithEveryKind());
  Message rejoin = hello;
  rejoin.type = MessageType::Rejoin;
  messages.push_back(rejoin);
  Message resume = InputWithEveryKind();
  resume.type = MessageType::Resume;
  messages.push_back(resume);

  for (const Message& m : messages) {
    const std::vector<uint8_t> bytes = net::Encode(m);
    const std::optional<Message> back = net::Decode(bytes);
    ASSERT_TRUE(back) << static_cast<char>(m.type);
    EXPECT_EQ(back->type, m.type);
    EXPECT_EQ(back->version, m.version);
    EXPECT_EQ(back->build, m.build);
    EXPECT_EQ(back->number, m.number);
    EXPECT_EQ(back->momentMs, m.momentMs);
    EXPECT_EQ(back->hash, m.hash);
    EXPECT_EQ(back->reason, m.reason);
    EXPECT_EQ(back->horizonMs, m.horizonMs);
    EXPECT_EQ(back->ackMs, m.ackMs);
    // This must stop the test on a mismatch, since the loop below indexes both lists by the size
    // of one.
    ASSERT_EQ(back->events.size(), m.events.size());
    for (std::size_t i = 0; i < m.events.size(); ++i) EXPECT_TRUE(SameEvent(back->events[i], m.events[i])) << i;
    EXPECT_EQ(net::Encode(*back), bytes) << "one message, one spelling";
  }
}

// The bound is exact. At seven bits a byte each moment of about 3.6 million takes four bytes, as
// it lies between 2^21 and 2^28; with one byte for the type and one for the count of events that
// makes 1 + 4 + 4 + 1 = 10.
TEST(Protocol, APromiseWithoutEventsIsAFewBytes) {
  Message m;
  m.type = MessageType::Input;
  m.horizonMs = 3'600'000;
  m.ackMs = 3'599'900;
  EXPECT_LE(net::Encode(m).size(), 10u);
  m.ackMs = net::kMaxMoment;  // a side whose script has told everything
  EXPECT_TRUE(net::Decode(net::Encode(m)));
}

// Each case spoils a sound message in one way.
TEST(Protocol, MalformedPacketsAreRefused) {
  const std::vector<uint8_t> good = net::Encode(InputWithEveryKind());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // A number with a needless zero byte, 0x81 0x00, has the value of the single byte 0x01; refusing
  // it keeps one spelling for each value. A delay of 10 is refused while the 9 of the round trip
  // above is accepted.
  std::vector<Case> cases = {
      {"empty", {}},
      {"unknown type", {'Z', 0}},
      {"a byte too many", good},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"only the type", {'I'}},
      {"number of 11 bytes", {'P', 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}},
      {"number with a needless zero byte", {'P', 0x81, 0x00}},
      {"unknown bye reason", {'B', 9, 0}},
      {"text longer than the packet", {'H', 0x31, 0x44, 0x55, 0x46, 0, 0, 0, 0, 40, 'a'}},
      {"horizon beyond any match", {'I', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}},
      {"acknowledgement beyond any match", {'I', 10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0}},
      // 2^63: as a moment it would overflow before the packet is refused.
      {"acknowledgement of the top bit", {'I', 10, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0}},
      {"a delay of no ticks", {'D', 0, 5}},
      {"a delay of ten ticks", {'D', 10, 5}},
  };
  // Finishes the row "a byte too many" by its position, so a row put in before it must move this
  // index too.
  cases[2].bytes.push_back(0);
  // An event after the horizon it came with: horizon 10, one event 11 ms on.
  // (After the horizon, the acknowledgement: 0 for none.)
  cases.push_back({"event past its horizon", {'I', 10, 0, 1, 11, static_cast<uint8_t>(Kind::Quit)}});
  cases.push_back({"unknown event kind", {'I', 10, 0, 1, 5, 9}});
  // The sticks are numbered from 0, so index 2 would be a third one.
  cases.push_back({"stick C", {'I', 10, 0, 1, 5, static_cast<uint8_t>(Kind::StickConnected), 2, 1}});
  cases.push_back(
      {"button that is neither up nor down", {'I', 10, 0, 1, 5, static_cast<uint8_t>(Kind::Button), 0, 0, 2}});
  // NaN needs a row of its own: each ordered comparison with it is false, so a check written as
  // "below -1 or above 1" would let it through. Encode writes these values without objecting, and
  // Decode has to refuse them.
  for (double bad : {std::nan(""), 1.5, -std::numeric_limits<double>::infinity()}) {
    Message m;
    m.type = MessageType::Input;
    m.horizonMs = 10;
    pc::InputEvent ev = Event(Kind::Stick, 5);
    ev.x = bad;
    m.events = {ev};
    cases.push_back({"deflection out of range", net::Encode(m)});
  }
  for (const Case& c : cases) EXPECT_FALSE(net::Decode(c.bytes)) << c.what;
}

}  // namespace
