// The state of the modelled PC, shared by the files of machine/pc and by
// nobody else: hosts and tests see machine.h, the game sees pc.h.
#pragma once

#include "machine/machine_side.h"

#ifndef FUDBAL_PC_MODEL
#error "machine_state.h belongs to the files of machine/pc; hosts and tests include machine.h"
#endif

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "machine/pc/machine.h"

namespace pc::detail {

constexpr uint32_t kBdaBase = kBiosDataSegment * 16u;
constexpr uint16_t kKbdBufferEnd = 0x3E;
constexpr uint16_t kKbdFlags = 0x17;   // shift state, as the BIOS keeps it
constexpr uint16_t kKbdFlags3 = 0x96;  // bit 1: the last byte was an E0h prefix
constexpr uint16_t kBdaVideoMode = 0x49;
constexpr uint16_t kBdaCursor = 0x50;  // column, row of page 0
constexpr uint16_t kBdaKbdStart = 0x80, kBdaKbdEnd = 0x82;

constexpr int kFirstFileHandle = 5;  // 0..4 belong to the standard devices
constexpr int kFileHandles = 15;     // FILES=20 less the five standard ones

// A day of machine time: far beyond any test, short enough that a test
// waiting for something that never comes fails quickly instead of hanging.
constexpr Clock kDefaultVirtualTimeLimit = 24LL * 3600 * kPitHz;

// The BIOS routines that sit behind the vectors at power-on.
void BiosTimerUser();
void BiosKeyboard();

constexpr std::array<InterruptHandler, 256> PowerOnVectors() {
  std::array<InterruptHandler, 256> v{};
  v[kVectorUserTick] = BiosTimerUser;
  v[kVectorKeyboard] = BiosKeyboard;
  return v;
}

struct Stick {
  bool connected = false;
  double x = 0, y = 0;
  std::array<bool, 2> button{};
};

// Every member starts at its power-on value, so that a power-on is a fresh
// Machine (the BIOS then sets its data area and the text mode).
struct Machine {
  // ---- clock and interrupts
  Host* host = nullptr;
  Clock now = 0;         // due time of the last item delivered
  Clock virtualNow = 0;  // the built-in virtual clock
  Clock virtualLimit = kDefaultVirtualTimeLimit;
  int handlerDepth = 0;
  bool interruptsEnabled = true;
  std::array<InterruptHandler, 256> vectors = PowerOnVectors();
  std::deque<InputEvent> input;                  // sorted by due time, stable
  std::set<std::pair<Clock, uint64_t>> wakeUps;  // Delay's ends, each with its own number

  // ---- timer chip, channel 0
  uint32_t divisor = 65536;
  Clock nextTick = 65536;
  uint8_t timerAccess = 3;     // 1 low byte only, 2 high byte only, 3 low then high
  bool timerWantHigh = false;  // the low byte has come, the high byte is awaited
  uint8_t timerLow = 0;

  // ---- keyboard controller, interrupt controller
  uint8_t port60 = 0;
  uint8_t port60Character = 0;  // the character the host's layout gives for port60
  uint8_t port61 = 0;
  uint16_t readKeyPending = 0;  // 100h + scan code once ReadKey has given the 0
  uint8_t pauseBytesLeft = 0;   // bytes of the Pause key's sequence still to come

  // ---- game port
  std::array<Stick, 2> sticks{};
  bool gamePortStarted = false;
  std::array<int32_t, 4> axisCount{};
  int32_t gamePortReads = 0;

  // ---- memory and video
  std::array<uint8_t, 0x100> bda{};
  VideoState video;
  uint8_t seqIndex = 0;
  std::array<uint8_t, 8> seq{};
  uint8_t gcIndex = 0;
  std::array<uint8_t, 16> gc{};
  std::array<uint8_t, 4> latch{};
  uint8_t crtcIndex = 0;
  std::array<uint8_t, 32> crtc{};
  uint8_t herculesMode = 0, herculesConfig = 0;

  // ---- speaker
  uint16_t speakerHz = 0;

  // ---- heap
  std::size_t heapLimit = 480 * 1024;
  std::size_t heapUsed = 0;
  std::vector<std::unique_ptr<uint8_t[]>> heapBlocks;

  // ---- files
  std::array<std::FILE*, kFileHandles> files{};
};

extern Machine machine;

// Power-on parts that are more than a member's value: the BIOS's data
// area and video mode; the files left open are closed.
void ResetBios();
void CloseFiles();

// The machine's present outside handlers: the later of the last delivery and
// the host's (or the virtual clock's) now.
Clock HostNow();

void BumpVideo(uint64_t writes = 1);

}  // namespace pc::detail
