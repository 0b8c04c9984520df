/*
 * Turns a Message into the bytes of one packet and back. Encode writes the type byte and then the
 * fields that type carries through a Writer, which checks nothing; Decode reads them in the same
 * order through a Reader, which checks them. A failed read is remembered rather than returned, so
 * Decode runs its switch to the end and gives one verdict there. The two switches, and WriteInput
 * with ReadInput, have to change together, field by field.
 */
#include "net/protocol.h"

#include <cmath>
#include <cstring>

#include "hosts/run/input_script.h"

namespace net {
namespace {

using Kind = pc::InputEvent::Kind;

// A value's bits as another type's of the same size (std::bit_cast, which
// the page's C++ library lacks).
template <typename To, typename From>
To BitsAs(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

class Writer {
 public:
  void Byte(uint8_t b) { out_.push_back(b); }
  // Low seven bits first, with the top bit set while more follow: 300 becomes 0xAC 0x02, and 0 is
  // still one byte.
  void Number(uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<uint8_t>(v));
  }
  void Fixed(uint64_t v) {
    for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Real(double v) { Fixed(BitsAs<uint64_t>(v)); }
  void Text(const std::string& s) {
    Number(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Reads fields until the first one that is not there or not sound; from
// then on every read fails and ok() is false.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return at_ == in_.size(); }

  uint8_t Byte() {
    if (!ok_ || at_ >= in_.size()) return Fail();
    return in_[at_++];
  }
  // At most 10 bytes, the last one's spare bits clear, no needless zero
  // bytes: one value has one spelling.
  uint64_t Number() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      if (!ok_) return 0;
      // The tenth byte has room for bit 63 alone; a larger one would lose bits or ask for an
      // eleventh byte.
      if (shift == 63 && b > 1) return Fail();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        // A closing zero adds nothing to the value: 0x80 0x00 would be a second spelling of 0.
        if (b == 0 && shift > 0) return Fail();
        return v;
      }
    }
    return Fail();
  }
  int64_t Moment() {
    const uint64_t v = Number();
    if (v > static_cast<uint64_t>(kMaxMoment)) return Fail();
    return static_cast<int64_t>(v);
  }
  uint64_t Fixed() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  // A deflection: finite and within -1..1.
  double Deflection() {
    const double v = BitsAs<double>(Fixed());
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(v >= -1.0 && v <= 1.0)) return Fail();
    return v;
  }
  bool Flag() {
    const uint8_t b = Byte();
    if (b > 1) return Fail();
    return b == 1;
  }
  uint8_t Below(uint8_t limit) {
    const uint8_t b = Byte();
    if (b >= limit) return Fail();
    return b;
  }
  std::string Text() {
    const uint64_t n = Number();
    // The length is held against the bytes left, not added to at_, so a huge n cannot overflow the
    // test.
    if (!ok_ || n > kMaxNameBytes || n > in_.size() - at_) return Fail();
    std::string s(reinterpret_cast<const char*>(in_.data() + at_), static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return s;
  }
  // Marks the message unsound; returns a zero of any type.
  struct Zero {
    template <typename T>
    operator T() const {
      return T{};
    }
  };
  Zero Fail() {
    ok_ = false;
    return {};
  }

 private:
  std::span<const uint8_t> in_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void WriteEvent(Writer& w, const pc::InputEvent& ev) {
  w.Byte(static_cast<uint8_t>(ev.kind));
  switch (ev.kind) {
    case Kind::ScanCode:
      w.Byte(ev.code);
      w.Byte(ev.character);
      break;
    case Kind::Stick:
      w.Byte(ev.stick);
      w.Real(ev.x);
      w.Real(ev.y);
      break;
    case Kind::Button:
      w.Byte(ev.stick);
      w.Byte(ev.button);
      w.Byte(ev.down ? 1 : 0);
      break;
    case Kind::StickConnected:
      w.Byte(ev.stick);
      w.Byte(ev.down ? 1 : 0);
      break;
    case Kind::Quit: break;
  }
}

pc::InputEvent ReadEvent(Reader& r) {
  pc::InputEvent ev;
  // Values up to Quit are taken, so a kind numbered above it would be refused. After a failure
  // this gives kind 0 and the reads below give zeros, so the switch needs no check of its own.
  const uint8_t kind = r.Below(static_cast<uint8_t>(Kind::Quit) + 1);
  ev.kind = static_cast<Kind>(kind);
  switch (ev.kind) {
    case Kind::ScanCode:
      ev.code = r.Byte();
      ev.character = r.Byte();
      break;
    case Kind::Stick:
      ev.stick = r.Below(2);
      ev.x = r.Deflection();
      ev.y = r.Deflection();
      break;
    case Kind::Button:
      ev.stick = r.Below(2);
      ev.button = r.Below(2);
      ev.down = r.Flag();
      break;
    case Kind::StickConnected:
      ev.stick = r.Below(2);
      ev.down = r.Flag();
      break;
    case Kind::Quit: break;
  }
  return ev;
}

// Moments go as the difference from the one before: a few bits each.
void WriteInput(Writer& w, const Message& m) {
  w.Number(static_cast<uint64_t>(m.horizonMs));
  // Shifted by one because the field is unsigned: -1, no word yet, goes as 0 and moment 0 as 1.
  w.Number(static_cast<uint64_t>(m.ackMs + 1));
  w.Number(m.events.size());
  int64_t last = 0;
  for (const pc::InputEvent& ev : m.events) {
    const int64_t ms = run::ClockToWholeMs(ev.due);
    // Events due at 1000, 1016 and 1016 ms go as 1000, 16 and 0. They must be in order of time: a
    // step back would wrap to a huge number, which ReadInput refuses.
    w.Number(static_cast<uint64_t>(ms - last));
    last = ms;
    WriteEvent(w, ev);
  }
}

void ReadInput(Reader& r, Message& m) {
  m.horizonMs = r.Moment();
  const uint64_t ack = r.Number();
  if (ack > static_cast<uint64_t>(kMaxMoment) + 1) {
    r.Fail();
    return;
  }
  m.ackMs = static_cast<int64_t>(ack) - 1;
  const uint64_t count = r.Number();
  if (count > kMaxEventsPerMessage) {
    r.Fail();
    return;
  }
  int64_t last = 0;
  for (uint64_t i = 0; i < count && r.ok(); ++i) {
    const uint64_t step = r.Number();
    // last never passes the horizon, so the difference is not negative: with a horizon of 1000 and
    // last at 990, a step of 10 is taken and 11 is refused.
    if (step > static_cast<uint64_t>(m.horizonMs - last)) {
      r.Fail();  // out of order, or beyond the horizon it comes with
      return;
    }
    last += static_cast<int64_t>(step);
    pc::InputEvent ev = ReadEvent(r);
    ev.due = pc::MsToClock(last);
    // An event cut short is still added; the loop then stops on ok(), and Decode gives the whole
    // message up.
    m.events.push_back(ev);
  }
}

}  // namespace

std::vector<uint8_t> Encode(const Message& m) {
  Writer w;
  w.Byte(static_cast<uint8_t>(m.type));
  switch (m.type) {
    case MessageType::Hello:
    case MessageType::Watch:
    case MessageType::Refuse:
    case MessageType::Rejoin:
      w.Fixed(m.magic);
      w.Text(m.version);
      w.Text(m.build);
      break;
    case MessageType::Ping:
    case MessageType::Pong:
    case MessageType::Start: w.Number(m.number); break;
    case MessageType::Input:
    case MessageType::Resume: WriteInput(w, m); break;
    case MessageType::Check:
      w.Number(m.number);
      w.Number(static_cast<uint64_t>(m.momentMs));
      w.Fixed(m.hash);
      break;
    case MessageType::Bye:
      w.Byte(static_cast<uint8_t>(m.reason));
      w.Number(static_cast<uint64_t>(m.momentMs));
      break;
    case MessageType::Delay:
      w.Byte(static_cast<uint8_t>(m.number));
      w.Number(static_cast<uint64_t>(m.momentMs));
      break;
  }
  return w.Take();
}

std::optional<Message> Decode(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  Message m;
  // An unknown byte, or the 0 that an empty packet yields, falls to the default case and fails.
  m.type = static_cast<MessageType>(r.Byte());
  switch (m.type) {
    case MessageType::Hello:
    case MessageType::Watch:
    case MessageType::Refuse:
    case MessageType::Rejoin: {
      const uint64_t magic = r.Fixed();
      m.magic = static_cast<uint32_t>(magic);
      // The field is written as 8 bytes but holds 32 bits, so the upper half must be zero. A
      // different magic within 32 bits still decodes; telling it apart is left to the caller.
      if (magic > UINT32_MAX) r.Fail();
      m.version = r.Text();
      m.build = r.Text();
      break;
    }
    case MessageType::Ping:
    case MessageType::Pong:
    case MessageType::Start: m.number = r.Number(); break;
    case MessageType::Input:
    case MessageType::Resume: ReadInput(r, m); break;
    case MessageType::Check:
      m.number = r.Number();
      m.momentMs = r.Moment();
      m.hash = r.Fixed();
      break;
    case MessageType::Bye: {
      const uint8_t reason = r.Byte();
      if (reason < static_cast<uint8_t>(ByeReason::Ended) || reason > static_cast<uint8_t>(ByeReason::Busy)) {
        r.Fail();
      }
      m.reason = static_cast<ByeReason>(reason);
      m.momentMs = r.Moment();
      break;
    }
    case MessageType::Delay:
      m.number = r.Below(10);
      // Below(10) with zero refused leaves 1 to 9 ticks.
      if (m.number == 0) r.Fail();
      m.momentMs = r.Moment();
      break;
    default: r.Fail(); break;
  }
  if (!r.ok() || !r.AtEnd()) return std::nullopt;
  return m;
}

}  // namespace net
