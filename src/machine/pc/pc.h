// The PC as the game sees it: ports, memory, interrupt vectors, BIOS and DOS
// services, the speaker, the heap and the run-time error report.
//
// This is the only header of the machine that game code includes. Everything
// behind it is a small model of an IBM PC written for what the game uses.
// Interrupts (timer ticks, keyboard bytes, joystick changes) are delivered
// only inside WaitForInterrupt(), so the game runs on one thread and its
// handlers never race with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// ---------------------------------------------------------------- ports
// The ports the game uses and the model answers; other ports read FFh and
// ignore writes.
constexpr uint16_t kPortInterruptController = 0x20;  // kEndOfInterrupt written here ends a hardware interrupt
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kPortTimer0 = 0x40;  // channel 0's divisor: low byte, then high byte
constexpr uint16_t kPortTimerControl = 0x43;
constexpr uint8_t kTimer0SquareWave = 0x36;      // control byte: channel 0, both bytes, mode 3
constexpr uint16_t kPortKeyboardData = 0x60;     // the last byte from the keyboard
constexpr uint16_t kPortKeyboardControl = 0x61;  // bit 7 pulsed acknowledges that byte
constexpr uint16_t kPortGame = 0x201;            // a write starts the joystick timers
constexpr uint16_t kPortEgaSequencerIndex = 0x3C4, kPortEgaSequencerData = 0x3C5;
constexpr uint16_t kPortEgaGraphicsIndex = 0x3CE, kPortEgaGraphicsData = 0x3CF;
constexpr uint16_t kPortHgcCrtcIndex = 0x3B4, kPortHgcCrtcData = 0x3B5;
constexpr uint16_t kPortHgcMode = 0x3B8, kPortHgcConfig = 0x3BF;

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

// CLI / STI. Interrupts are delivered only in WaitForInterrupt anyway; the
// flag is kept so that a wait with interrupts disabled is caught as the bug
// it would be on the real machine.
void DisableInterrupts();
void EnableInterrupts();

// ---------------------------------------------------------------- memory
// Real-mode memory the game touches: the BIOS data area (segment 40h: the
// keyboard buffer head 1Ah, tail 1Ch, buffer 1Eh..3Dh), video memory at
// B800h (CGA and text), B000h (Hercules) and A000h (EGA planes in mode 0Dh,
// VGA bytes in mode 13h). In mode 0Dh, A000h is reached through the EGA's
// map mask, bit mask, read map select, function select and the four latches
// (write mode 0, no set/reset, no rotation: what the game's mode set leaves).
// A000h exists only in modes 0Dh and 13h; B8000h..BFFFFh is the Hercules
// page 1 while 3BFh bit 1 maps it, the CGA's 16 KiB (twice) otherwise.
// Other addresses read FFh and ignore writes.
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kBiosKeyboardHead = 0x1A, kBiosKeyboardTail = 0x1C, kBiosKeyboardBuffer = 0x1E;

uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);
// A string move (rep movsb) of n bytes into memory, with the same semantics
// as n single PokeByte calls.
void PokeBlock(uint16_t segment, uint16_t offset, const uint8_t* source, std::size_t n);
// `rows` such moves of n bytes each, the first at offset and each next one
// rowStride bytes further on, from source rows sourceStride bytes apart:
// the same as that many PokeBlock calls, one row after another.
void PokeRows(uint16_t segment, uint16_t offset, std::size_t rowStride, const uint8_t* source, std::size_t sourceStride,
              std::size_t n, std::size_t rows);

// ---------------------------------------------------------------- interrupts
// A handler stands for a far code address in the interrupt vector table.
// Only vectors 1Ch (user timer tick) and 09h (keyboard) are modelled; behind
// them sit the BIOS defaults: an empty 1Ch routine and a keyboard routine
// that turns scan codes into characters in the BIOS keyboard buffer.
constexpr uint8_t kVectorKeyboard = 0x09;  // a byte from the keyboard (IRQ 1)
constexpr uint8_t kVectorUserTick = 0x1C;  // called by the BIOS at every timer tick

using InterruptHandler = void (*)();
InterruptHandler GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptHandler handler);

// HLT: wait until the next interrupt, then run every timer tick and input
// event that is due, in time order, with the installed handlers. Every wait
// loop of the game calls this.
void WaitForInterrupt();

// ---------------------------------------------------------------- BIOS
// int 10h function 00h: 03h (80 x 25 text), 04h (CGA 320 x 200 x 4),
// 0Dh (EGA 320 x 200 x 16), 13h (VGA 320 x 200 x 256). Setting a mode clears
// its video memory and resets the EGA registers to the mode's defaults.
void SetBiosVideoMode(uint8_t mode);

// int 10h function 0Eh, teletype output on the text screen: CR, LF and
// backspace move the cursor, the screen scrolls at the bottom.
void Teletype(uint8_t character);
// Teletype for a whole string; "\n" gives CR LF, as a Pascal writeln does.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);

// The CRT-unit style ReadKey over int 16h: waits for a key in the BIOS
// buffer; a special key (character code 0 or E0h) gives 0, and the next call
// gives its scan code.
uint8_t ReadKey();
// True when ReadKey would not wait.
bool KeyPressed();

// ---------------------------------------------------------------- DOS files
// DOS error numbers as DOS returns them.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNoMoreFiles = 18,
  kDosReadFault = 30,
};

// File attributes for find first; kAnyFile matches every entry, hidden and
// system files and directories included.
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAnyFile = 0x3F;

// The search record (the DTA): the found entry and where the search stands.
struct SearchRec {
  std::string name;  // 8.3 name as stored, at most 12 characters
  uint8_t attributes = 0;
  uint32_t size = 0;
  // Search state, private to the PC model.
  std::string pattern;
  uint8_t searchAttributes = 0;
  std::size_t nextIndex = 0;
};

// Find first / next in the current directory. Names match the pattern
// (* and ?, DOS style) without regard to case; only names that DOS could
// hold (8.3) are seen, in capitals, as DOS stores them; a host name that
// starts with "." is a hidden file named by the rest. Entries come in name
// order. A pattern with a directory part gives kDosPathNotFound; no (more)
// matches give kDosNoMoreFiles.
uint16_t FindFirst(std::string_view pattern, uint8_t attributes, SearchRec& rec);
uint16_t FindNext(SearchRec& rec);

// Open for reading, read, close. Names are looked up without regard to case.
// Errors: kDosFileNotFound (also for an empty name or wildcards),
// kDosPathNotFound (a directory part), kDosAccessDenied (a directory, or
// the host refuses), kDosTooManyOpenFiles (15 files open),
// kDosInvalidHandle, kDosReadFault (the host failed to read).
uint16_t OpenFile(std::string_view name, uint16_t& handle);
// Reads up to count bytes; bytesRead tells how many came (fewer at the end).
uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& bytesRead);
uint16_t CloseFile(uint16_t handle);

// ---------------------------------------------------------------- heap
// Allocates from the program's heap, zero-filled. On failure ends the
// program with run-time error 203 (heap overflow) at the given place.
void* HeapAlloc(std::size_t size, uint16_t placeSegment, uint16_t placeOffset);

// ---------------------------------------------------------------- run-time errors
// Ends the program at once: "Runtime error N at SSSS:OOOO." on the console
// and on stderr, exit code N. The place is a fixed code for the call site.
// Numbers used: 2 file not found, 3 path not found, 5 access denied,
// 100 disk read error, 203 heap overflow.
[[noreturn]] void RunError(uint16_t code, uint16_t placeSegment, uint16_t placeOffset);

// ---------------------------------------------------------------- speaker
void Tone(uint16_t hz);
void NoSound();
// A busy wait of ms milliseconds (interrupts keep being delivered).
void Delay(uint16_t ms);

// ---------------------------------------------------------------- monitor
// What a developer's monitor card would show: hooks that let the run modes
// trace and snapshot the game. They change nothing the game can observe.
//
// TraceOn() is cheap; compose a trace line only when it is true. fields are
// JSON members without the braces, e.g. "\"half\":1,\"frames\":84"; the
// host adds "ev" and "ms".
bool TraceOn();
void TraceEvent(std::string_view ev, std::string_view fields);
// The game's screens, in the order a run first meets them.
enum class Screen : uint8_t { Joystick, Adapter, Setup, Match };
// Its name in the trace: "joystick", "adapter", "setup", "match".
std::string_view ScreenName(Screen screen);
// A screen of the game begins: traced as {"ev":"screen","name":...,fields}.
// The run modes count setup screens with it (--exit-at-setup).
void ScreenBegins(Screen screen, std::string_view fields = {});
// A whole frame has reached the screen (a match frame, a walk frame or a
// replay frame). Snapshots by frame number count these.
void FrameDrawn();

}  // namespace pc
