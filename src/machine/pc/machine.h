// The PC model as the hosts (SDL window, headless run, tests) see it: the
// machine's clock, the input they post, what they are told about the
// speaker, the screen and the monitor hooks, and the state the scan-out reads.
//
// Game code never includes this header; it sees only pc.h.
#pragma once

#include "machine/machine_side.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/pc/pc.h"

namespace pc {

// Machine time in periods of the timer chip's input clock since power-on.
using Clock = int64_t;
constexpr Clock kPitHz = 1193182;

// Whole milliseconds to machine time, nearest clock period.
constexpr Clock MsToClock(int64_t ms) { return (ms * kPitHz + 500) / 1000; }
constexpr double ClockToMs(Clock t) { return static_cast<double>(t) * 1000.0 / static_cast<double>(kPitHz); }

// The run ends: thrown by RunError after its report, and by hosts (time
// limit, --exit-at-setup, a quit event, the window closed). main catches it.
struct ProgramExit {
  int code;
};

// One input event, due at a machine time. Events with the same due time are
// delivered in the order they were posted, after a timer tick due then.
struct InputEvent {
  enum class Kind : uint8_t {
    ScanCode,        // one byte from the keyboard controller (IRQ 1)
    Stick,           // stick deflection, x and y in -1..1
    Button,          // a stick button pressed or released
    StickConnected,  // a stick is plugged in or pulled out
    Quit,            // the run ends with exit code 0
  };
  Kind kind = Kind::ScanCode;
  Clock due = 0;
  uint8_t code = 0;       // ScanCode: the byte (set 1; E0h prefixes are bytes of their own)
  uint8_t character = 0;  // ScanCode make codes: the character the user's layout types, 0 = translate as a US keyboard
  uint8_t stick = 0;      // Stick, Button, StickConnected: 0 = stick A, 1 = stick B
  uint8_t button = 0;     // Button: 0 = first, 1 = second
  bool down = false;      // Button: pressed; StickConnected: connected
  double x = 0, y = 0;    // Stick
};

// What a host provides. The machine calls it from WaitForInterrupt and from
// the speaker and monitor services, always on the game's thread.
class Host {
 public:
  virtual ~Host() = default;
  // The host's present: virtual time, or real time since the run started.
  virtual Clock Now() = 0;
  // Wait until `until`, or less when input may have arrived. A virtual host
  // jumps there. May throw ProgramExit.
  virtual void Sleep(Clock until) = 0;
  // Post (PostInput) whatever input has arrived. Called at every wait.
  virtual void PollInput() {}
  // The speaker starts a tone (hz > 0) or falls silent (hz = 0) at `when`.
  virtual void SpeakerChanged(Clock /*when*/, uint16_t /*hz*/) {}
  // A complete trace line (JSON object, no newline).
  virtual bool Tracing() { return false; }
  virtual void TraceLine(std::string_view /*line*/) {}
  virtual void ScreenBegins(Screen /*screen*/) {}
  virtual void FrameDrawn() {}
};

// Attach the host for the run; nullptr attaches the built-in virtual clock,
// which jumps to the next due event (what unit tests use).
void AttachHost(Host* host);

// Power-on state: memory cleared, BIOS vectors, divisor 65536, text mode 03h,
// time 0, no input queued, the game port with no sticks, heap empty, files
// closed; the virtual time limit and the heap limit back at their defaults.
// The attached host stays attached. The machine is at power-on before main.
void ResetMachine();

// The machine's present: the time of the last item delivered (the one being
// delivered while a handler runs). It moves only at deliveries, so the same
// input gives the same times in a real-time run and in a virtual one.
Clock CurrentTime();

// The built-in virtual clock (no host attached) ends the run with
// ProgramExit{-1} instead of passing this time: tests cannot hang. Items due
// exactly at the limit are still delivered. Default: 24 hours.
void SetVirtualTimeLimit(Clock limit);

// Queue input. Events may be posted in any order of due time; they are
// delivered in due-time order.
void PostInput(const InputEvent& event);

// Time of the next timer tick, from the divisor history.
Clock NextTickTime();
uint32_t TimerDivisor();  // 1..65536

// The speaker's present tone in Hz, 0 = silent.
uint16_t SpeakerHz();
// The CPU's interrupt flag (set by EnableInterrupts, cleared while a
// handler runs unless it enables them itself).
bool InterruptsEnabled();

// The heap size the model offers (default 480 KiB).
void SetHeapLimit(std::size_t bytes);

// ---------------------------------------------------------------- display
enum class DisplayMode : uint8_t {
  Text,      // mode 03h, 80 x 25 at B800h
  Cga,       // mode 04h, 320 x 200, 4 colours, B800h in two banks
  Ega,       // mode 0Dh, 320 x 200, 16 colours, four planes at A000h
  Vga,       // mode 13h, 320 x 200, 256 colours, bytes at A000h
  Hercules,  // 720 x 348 graphics page 0 at B000h, programmed through the ports:
             // 3BFh bit 0 allows graphics, 3B8h bits 1 and 3 select them with the display on
};

struct VideoState {
  DisplayMode mode = DisplayMode::Text;
  std::array<uint8_t, 0x4000> b800{};                    // CGA / text memory
  std::array<uint8_t, 0x10000> b000{};                   // Hercules memory
  std::array<uint8_t, 0x10000> vga{};                    // mode 13h memory
  std::array<std::array<uint8_t, 0x10000>, 4> planes{};  // EGA planes
  uint8_t cursorRow = 0, cursorColumn = 0;               // text cursor
  uint64_t generation = 0;  // bumped by every change, so a host can skip unchanged scan-outs
};
const VideoState& Video();

}  // namespace pc
