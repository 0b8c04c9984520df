// The machine's clock: timer ticks from the divisor history, the queue of
// input events, Delay's wake-ups, and their delivery inside WaitForInterrupt.
// Also the interrupt vectors, the speaker and the monitor hooks.
#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "math/decimal.h"
#include "math/json.h"
#include "machine/pc/machine_state.h"

namespace pc {
namespace detail {

Machine machine;

namespace {

uint64_t nextWakeUpId = 0;

enum class ItemKind : uint8_t { Tick, Input, WakeUp };
struct DueItem {
  ItemKind kind;
  Clock at;
};

// At equal times the tick comes first, then the input in the order posted,
// then the wake-ups (strict comparisons keep that order).
DueItem Earliest() {
  Machine& m = machine;
  DueItem d{ItemKind::Tick, m.nextTick};
  if (!m.input.empty() && m.input.front().due < d.at) d = {ItemKind::Input, m.input.front().due};
  if (!m.wakeUps.empty() && m.wakeUps.begin()->first < d.at) d = {ItemKind::WakeUp, m.wakeUps.begin()->first};
  return d;
}

// What the CPU does on an interrupt: flags saved, IF cleared, the vector
// called; IRET restores the flags, whatever the handler did with them.
struct InterruptEntry {
  bool savedFlag;
  InterruptEntry() : savedFlag(machine.interruptsEnabled) {
    machine.interruptsEnabled = false;
    ++machine.handlerDepth;
  }
  ~InterruptEntry() {
    --machine.handlerDepth;
    machine.interruptsEnabled = savedFlag;
  }
  InterruptEntry(const InterruptEntry&) = delete;
  InterruptEntry& operator=(const InterruptEntry&) = delete;
};

void RunVector(uint8_t number) {
  InterruptEntry entry;
  // An empty vector would crash the real machine; here the interrupt is lost.
  if (InterruptHandler h = machine.vectors[number]) h();
}

void DeliverInput(const InputEvent& ev) {
  Machine& m = machine;
  switch (ev.kind) {
    case InputEvent::Kind::ScanCode:
      m.port60 = ev.code;
      m.port60Character = ev.character;
      RunVector(kVectorKeyboard);
      break;
    case InputEvent::Kind::Stick:
      if (ev.stick < 2) {
        m.sticks[ev.stick].x = std::clamp(ev.x, -1.0, 1.0);
        m.sticks[ev.stick].y = std::clamp(ev.y, -1.0, 1.0);
      }
      break;
    case InputEvent::Kind::Button:
      if (ev.stick < 2 && ev.button < 2) m.sticks[ev.stick].button[ev.button] = ev.down;
      break;
    case InputEvent::Kind::StickConnected:
      // A stick plugged in or pulled out starts at rest with its buttons up.
      if (ev.stick < 2) m.sticks[ev.stick] = Stick{ev.down, 0, 0, {}};
      break;
    case InputEvent::Kind::Quit: throw ProgramExit{0};
  }
}

void Deliver(const DueItem& d) {
  Machine& m = machine;
  m.now = std::max(m.now, d.at);
  switch (d.kind) {
    case ItemKind::Tick:
      // The next tick is due one divisor later, unless the handler
      // reprograms the chip, which then counts from the moment of writing.
      m.nextTick = d.at + m.divisor;
      RunVector(kVectorUserTick);
      break;
    case ItemKind::Input: {
      InputEvent ev = m.input.front();
      m.input.pop_front();
      DeliverInput(ev);
      break;
    }
    case ItemKind::WakeUp: m.wakeUps.erase(m.wakeUps.begin()); break;
  }
}

// Everything due at the earliest moment that has come. Later moments, even
// when they are overdue too, wait for the next call: the game sees the same
// sequence of waits whether the clock is virtual or real, which is what lets a
// recording of a windowed run play back headless to the same trace.
void DeliverDue(Clock present) {
  const Clock moment = Earliest().at;
  if (moment > present) return;
  for (;;) {
    DueItem d = Earliest();
    if (d.at != moment) return;
    Deliver(d);
  }
}

// Lets the host's time (or the virtual clock) reach `target` without
// delivering anything: a busy wait with interrupts disabled.
void AdvanceWithoutDelivery(Clock target) {
  Machine& m = machine;
  while (HostNow() < target) {
    if (m.host) {
      m.host->PollInput();
      m.host->Sleep(target);
    } else {
      if (target > m.virtualLimit) throw ProgramExit{-1};
      m.virtualNow = target;
    }
  }
  m.now = std::max(m.now, target);
}

void EmitTrace(std::string_view ev, std::string_view first, std::string_view fields) {
  std::string line;
  line.reserve(32 + first.size() + fields.size());
  line += "{\"ev\":";
  json::AppendString(line, ev);
  line += ",\"ms\":";
  decimal::AppendShortest(line, ClockToMs(CurrentTime()));
  if (!first.empty()) {
    line += ',';
    line += first;
  }
  if (!fields.empty()) {
    line += ',';
    line += fields;
  }
  line += '}';
  machine.host->TraceLine(line);
}

// The machine is at power-on before main runs.
[[maybe_unused]] const bool poweredOn = [] {
  ResetMachine();
  return true;
}();

}  // namespace

Clock HostNow() { return machine.host ? machine.host->Now() : machine.virtualNow; }

}  // namespace detail

using detail::machine;

// ---------------------------------------------------------------- host side

void AttachHost(Host* host) { machine.host = host; }

void ResetMachine() {
  detail::CloseFiles();
  // Rebuilt in place: the record holds the video memory, too large for a
  // temporary on the stack.
  Host* const host = machine.host;
  // A host compares generations to skip unchanged scan-outs; they go on
  // from where they were, the cleared memory being a change.
  const uint64_t generation = machine.video.generation + 1;
  std::destroy_at(&machine);
  std::construct_at(&machine);
  machine.host = host;
  machine.video.generation = generation;
  detail::ResetBios();
}

// The machine's time moves only when something is delivered, so that what
// the game stamps with it (trace lines, tone changes, the end of a Delay) is
// the same in a real-time run as in its headless replay.
Clock CurrentTime() { return machine.now; }

void SetVirtualTimeLimit(Clock limit) { machine.virtualLimit = limit; }

void PostInput(const InputEvent& event) {
  auto& q = machine.input;
  auto at = std::upper_bound(q.begin(), q.end(), event.due, [](Clock due, const InputEvent& e) { return due < e.due; });
  q.insert(at, event);
}

Clock NextTickTime() { return machine.nextTick; }
uint32_t TimerDivisor() { return machine.divisor; }
uint16_t SpeakerHz() { return machine.speakerHz; }
bool InterruptsEnabled() { return machine.interruptsEnabled; }

// ---------------------------------------------------------------- interrupts

void DisableInterrupts() { machine.interruptsEnabled = false; }
void EnableInterrupts() { machine.interruptsEnabled = true; }

InterruptHandler GetVector(uint8_t number) { return machine.vectors[number]; }
void SetVector(uint8_t number, InterruptHandler handler) { machine.vectors[number] = handler; }

void WaitForInterrupt() {
  detail::Machine& m = machine;
  if (!m.interruptsEnabled) {
    // HLT with IF clear never wakes up on the real machine.
    std::fputs("fudbal: WaitForInterrupt with interrupts disabled\n", stderr);
    std::abort();
  }
  for (;;) {
    if (m.host) m.host->PollInput();
    detail::DueItem d = detail::Earliest();
    Clock present = detail::HostNow();
    if (d.at <= present) {
      detail::DeliverDue(present);
      return;
    }
    if (m.host) {
      m.host->Sleep(d.at);
    } else {
      if (d.at > m.virtualLimit) throw ProgramExit{-1};
      m.virtualNow = d.at;
    }
  }
}

void Delay(uint16_t ms) {
  detail::Machine& m = machine;
  const Clock target = CurrentTime() + MsToClock(ms);
  if (!m.interruptsEnabled) {
    detail::AdvanceWithoutDelivery(target);
    return;
  }
  // A wake-up of its own makes the wait end at the exact moment, not at the
  // next tick after it.
  const std::pair<Clock, uint64_t> key{target, detail::nextWakeUpId++};
  m.wakeUps.insert(key);
  struct Forget {
    std::pair<Clock, uint64_t> key;
    ~Forget() {
      auto it = machine.wakeUps.find(key);
      if (it != machine.wakeUps.end()) machine.wakeUps.erase(it);
    }
  } forget{key};
  while (CurrentTime() < target) WaitForInterrupt();
}

// ---------------------------------------------------------------- speaker

void Tone(uint16_t hz) {
  if (hz == 0) {
    NoSound();
    return;
  }
  machine.speakerHz = hz;
  if (machine.host) machine.host->SpeakerChanged(CurrentTime(), hz);
}

void NoSound() {
  machine.speakerHz = 0;
  if (machine.host) machine.host->SpeakerChanged(CurrentTime(), 0);
}

// ---------------------------------------------------------------- monitor

bool TraceOn() { return machine.host != nullptr && machine.host->Tracing(); }

void TraceEvent(std::string_view ev, std::string_view fields) {
  if (!TraceOn()) return;
  detail::EmitTrace(ev, {}, fields);
}

std::string_view ScreenName(Screen screen) {
  switch (screen) {
    case Screen::Joystick: return "joystick";
    case Screen::Adapter: return "adapter";
    case Screen::Setup: return "setup";
    case Screen::Match: return "match";
  }
  return "unknown";
}

void ScreenBegins(Screen screen, std::string_view fields) {
  if (!machine.host) return;
  if (machine.host->Tracing()) {
    std::string first = "\"name\":";
    json::AppendString(first, ScreenName(screen));
    detail::EmitTrace("screen", first, fields);
  }
  machine.host->ScreenBegins(screen);
}

void FrameDrawn() {
  if (machine.host) machine.host->FrameDrawn();
}

}  // namespace pc
