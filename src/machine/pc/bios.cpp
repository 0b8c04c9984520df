// The BIOS: video mode set, teletype output on the text screen, the
// keyboard routine behind vector 9 with its buffer in the data area, and the
// CRT-unit ReadKey / KeyPressed over it.
#include <algorithm>
#include <cstring>

#include "machine/pc/machine_state.h"

namespace pc {
namespace detail {
namespace {

constexpr int kTextColumns = 80, kTextRows = 25;
constexpr uint8_t kTextAttribute = 0x07;

// Shift-state bits at 40:17h.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kNumLock = 0x20, kCapsLock = 0x40;
constexpr uint8_t kLastWasE0 = 0x02;  // at 40:96h

// US layout, scan codes 00h..39h; 0 = no character (modifiers, or keys that
// give only their scan code).
// clang-format off
constexpr char kUsPlain[] =
    "\0\x1b" "1234567890-=\b\t" "qwertyuiop[]\r" "\0" "asdfghjkl;'`" "\0" "\\zxcvbnm,./" "\0" "*" "\0" " ";
constexpr char kUsShifted[] =
    "\0\x1b" "!@#$%^&*()_+\b\0" "QWERTYUIOP{}\r" "\0" "ASDFGHJKL:\"~" "\0" "|ZXCVBNM<>?" "\0" "*" "\0" " ";
// clang-format on
static_assert(sizeof kUsPlain - 1 == 0x3A && sizeof kUsShifted - 1 == 0x3A);

// The keypad 47h..53h: digits with Num Lock (or Shift), cursor keys without.
constexpr char kKeypadDigits[] = "789-456+1230.";
static_assert(sizeof kKeypadDigits - 1 == 0x53 - 0x47 + 1);

uint8_t& Bda(uint16_t offset) { return machine.bda[offset]; }

uint16_t BdaWord(uint16_t offset) { return static_cast<uint16_t>(Bda(offset) | (Bda(offset + 1) << 8)); }
void SetBdaWord(uint16_t offset, uint16_t value) {
  Bda(offset) = static_cast<uint8_t>(value & 0xFF);
  Bda(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// A head or tail that does not point into the buffer (a program wrote
// nonsense there) empties the buffer rather than reading outside it.
bool ValidPointer(uint16_t p) { return p >= kBiosKeyboardBuffer && p < kKbdBufferEnd && (p & 1) == 0; }
void CheckPointers() {
  if (!ValidPointer(BdaWord(kBiosKeyboardHead)) || !ValidPointer(BdaWord(kBiosKeyboardTail))) {
    SetBdaWord(kBiosKeyboardHead, kBiosKeyboardBuffer);
    SetBdaWord(kBiosKeyboardTail, kBiosKeyboardBuffer);
  }
}

uint16_t NextSlot(uint16_t p) {
  p = static_cast<uint16_t>(p + 2);
  return p >= kKbdBufferEnd ? kBiosKeyboardBuffer : p;
}

// A full buffer drops the key (the real BIOS beeps as well).
void QueueKey(uint8_t scan, uint8_t character) {
  CheckPointers();
  const uint16_t tail = BdaWord(kBiosKeyboardTail);
  const uint16_t next = NextSlot(tail);
  if (next == BdaWord(kBiosKeyboardHead)) return;
  SetBdaWord(tail, static_cast<uint16_t>(character | (scan << 8)));
  SetBdaWord(kBiosKeyboardTail, next);
}

void ClearTextMemory() {
  auto& b = machine.video.b800;
  for (std::size_t i = 0; i < b.size(); i += 2) {
    b[i] = ' ';
    b[i + 1] = kTextAttribute;
  }
}

void ScrollUp() {
  auto& b = machine.video.b800;
  constexpr std::size_t row = 2 * kTextColumns;
  std::memmove(b.data(), b.data() + row, row * (kTextRows - 1));
  for (std::size_t i = row * (kTextRows - 1); i < row * kTextRows; i += 2) {
    b[i] = ' ';
    b[i + 1] = kTextAttribute;
  }
}

void StoreCursor() {
  Bda(kBdaCursor) = machine.video.cursorColumn;
  Bda(kBdaCursor + 1) = machine.video.cursorRow;
}

void ResetEgaRegisters() {
  Machine& m = machine;
  m.seq.fill(0);
  m.seq[2] = 0x0F;
  m.gc.fill(0);
  m.gc[7] = 0x0F;
  m.gc[8] = 0xFF;
  m.latch.fill(0);
}

// Make code `code` after an E0h prefix: the separate cursor block and the
// second Enter and slash.
void ExtendedMake(uint8_t code) {
  uint8_t& flags = Bda(kKbdFlags);
  switch (code) {
    case 0x1D: flags |= kCtrl; return;
    case 0x38: flags |= kAlt; return;
    case 0x1C: QueueKey(0x1C, '\r'); return;
    case 0x35: QueueKey(0x35, '/'); return;
    default: break;
  }
  if (code >= 0x47 && code <= 0x53 && code != 0x4A && code != 0x4C && code != 0x4E) {
    QueueKey(code, 0xE0);
  }
  // Anything else after E0h (the fake shifts, the Windows keys, Print
  // Screen) types nothing.
}

void PlainMake(uint8_t code, uint8_t hostCharacter) {
  uint8_t& flags = Bda(kKbdFlags);
  switch (code) {
    case 0x2A: flags |= kLeftShift; return;
    case 0x36: flags |= kRightShift; return;
    case 0x1D: flags |= kCtrl; return;
    case 0x38: flags |= kAlt; return;
    case 0x3A: flags ^= kCapsLock; return;
    case 0x45: flags ^= kNumLock; return;
    case 0x46: return;  // Scroll Lock
    default: break;
  }
  const bool shift = flags & (kLeftShift | kRightShift);
  if (hostCharacter != 0) {
    // The user's layout has already chosen the character. A typed E0h is a
    // character, not the mark of a cursor key: it goes in without a scan code.
    QueueKey(hostCharacter == 0xE0 ? 0 : code, hostCharacter);
    return;
  }
  if (code < 0x3A) {
    uint8_t ch = static_cast<uint8_t>(shift ? kUsShifted[code] : kUsPlain[code]);
    if (ch >= 'a' && ch <= 'z' && (flags & kCapsLock))
      ch = static_cast<uint8_t>(ch - 'a' + 'A');
    else if (ch >= 'A' && ch <= 'Z' && (flags & kCapsLock))
      ch = static_cast<uint8_t>(ch - 'A' + 'a');
    if (flags & kAlt) {
      QueueKey(code, 0);
    } else if (flags & kCtrl) {
      if (ch >= 'a' && ch <= 'z')
        QueueKey(code, static_cast<uint8_t>(ch - 'a' + 1));
      else if (ch >= 'A' && ch <= 'Z')
        QueueKey(code, static_cast<uint8_t>(ch - 'A' + 1));
      else if (ch == '\r')
        QueueKey(code, '\n');
      else if (ch != 0)
        QueueKey(code, ch);
    } else if (ch != 0 || code == 0x0F) {
      QueueKey(code, ch);  // shift+Tab is the one key of this range that gives only its scan code
    }
    return;
  }
  if (code >= 0x3B && code <= 0x44) {  // F1..F10
    QueueKey(code, 0);
    return;
  }
  if (code == 0x57 || code == 0x58) {  // F11, F12 get the enhanced keyboard's codes
    QueueKey(static_cast<uint8_t>(code == 0x57 ? 0x85 : 0x86), 0);
    return;
  }
  if (code >= 0x47 && code <= 0x53) {
    const char digit = kKeypadDigits[code - 0x47];
    const bool digits = ((flags & kNumLock) != 0) != shift;
    if (code == 0x4A || code == 0x4E || digits) {
      QueueKey(code, static_cast<uint8_t>(digit));
    } else if (code != 0x4C) {  // keypad 5 without Num Lock types nothing
      QueueKey(code, 0);
    }
  }
}

void Release(uint8_t code, bool extended) {
  uint8_t& flags = Bda(kKbdFlags);
  switch (code) {
    case 0x2A:
      if (!extended) flags &= static_cast<uint8_t>(~kLeftShift);
      break;
    case 0x36:
      if (!extended) flags &= static_cast<uint8_t>(~kRightShift);
      break;
    case 0x1D: flags &= static_cast<uint8_t>(~kCtrl); break;
    case 0x38: flags &= static_cast<uint8_t>(~kAlt); break;
    default: break;
  }
}

}  // namespace

void BiosTimerUser() {}

void BiosKeyboard() {
  Machine& m = machine;
  const uint8_t code = InPort(kPortKeyboardData);
  uint8_t& flags3 = Bda(kKbdFlags3);
  if (m.pauseBytesLeft > 0) {
    --m.pauseBytesLeft;
  } else if (code == 0xE0) {
    flags3 |= kLastWasE0;
  } else if (code == 0xE1) {
    m.pauseBytesLeft = 2;  // Pause: E1h 1Dh 45h, then E1h 9Dh C5h
  } else {
    const bool extended = flags3 & kLastWasE0;
    flags3 &= static_cast<uint8_t>(~kLastWasE0);
    if (code & 0x80) {
      Release(static_cast<uint8_t>(code & 0x7F), extended);
    } else if (extended) {
      ExtendedMake(code);
    } else {
      PlainMake(code, m.port60Character);
    }
  }
  OutPort(kPortInterruptController, kEndOfInterrupt);
}

void ResetBios() {
  SetBdaWord(kBiosKeyboardHead, kBiosKeyboardBuffer);
  SetBdaWord(kBiosKeyboardTail, kBiosKeyboardBuffer);
  SetBdaWord(kBdaKbdStart, kBiosKeyboardBuffer);
  SetBdaWord(kBdaKbdEnd, kKbdBufferEnd);
  machine.pauseBytesLeft = 0;
  SetBiosVideoMode(0x03);
}

}  // namespace detail

using detail::machine;

void SetBiosVideoMode(uint8_t mode) {
  detail::Machine& m = machine;
  switch (mode) {
    case 0x03:
      m.video.mode = DisplayMode::Text;
      detail::ClearTextMemory();
      break;
    case 0x04:
      m.video.mode = DisplayMode::Cga;
      m.video.b800.fill(0);
      break;
    case 0x0D:
      m.video.mode = DisplayMode::Ega;
      for (auto& plane : m.video.planes) plane.fill(0);
      break;
    case 0x13:
      m.video.mode = DisplayMode::Vga;
      m.video.vga.fill(0);
      break;
    default: return;  // a mode the card does not have changes nothing
  }
  m.herculesMode = 0;
  m.herculesConfig = 0;
  detail::ResetEgaRegisters();
  m.video.cursorRow = 0;
  m.video.cursorColumn = 0;
  detail::StoreCursor();
  detail::Bda(detail::kBdaVideoMode) = mode;
  detail::BumpVideo();
}

void Teletype(uint8_t character) {
  detail::Machine& m = machine;
  // Text in the graphics modes is not drawn: the game writes to the console
  // only before it leaves text mode.
  if (m.video.mode != DisplayMode::Text) return;
  VideoState& v = m.video;
  auto lineFeed = [] {
    VideoState& screen = machine.video;
    if (screen.cursorRow + 1 >= detail::kTextRows) {
      detail::ScrollUp();
    } else {
      ++screen.cursorRow;
    }
  };
  switch (character) {
    case '\r': v.cursorColumn = 0; break;
    case '\n': lineFeed(); break;
    case '\b':
      if (v.cursorColumn > 0) --v.cursorColumn;
      break;
    case '\a': break;  // the bell is not sounded
    default: {
      const std::size_t at = 2 * (static_cast<std::size_t>(v.cursorRow) * detail::kTextColumns + v.cursorColumn);
      v.b800[at] = character;
      v.b800[at + 1] = detail::kTextAttribute;
      if (++v.cursorColumn >= detail::kTextColumns) {
        v.cursorColumn = 0;
        lineFeed();
      }
      break;
    }
  }
  detail::StoreCursor();
  detail::BumpVideo();
}

void ConsoleWrite(std::string_view text) {
  for (char c : text) {
    if (c == '\n') Teletype('\r');
    Teletype(static_cast<uint8_t>(c));
  }
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  Teletype('\r');
  Teletype('\n');
}

uint8_t ReadKey() {
  detail::Machine& m = machine;
  if (m.readKeyPending != 0) {
    const uint8_t scan = static_cast<uint8_t>(m.readKeyPending & 0xFF);
    m.readKeyPending = 0;
    return scan;
  }
  for (;;) {
    detail::CheckPointers();
    if (detail::BdaWord(kBiosKeyboardHead) != detail::BdaWord(kBiosKeyboardTail)) break;
    WaitForInterrupt();
  }
  const uint16_t head = detail::BdaWord(kBiosKeyboardHead);
  const uint16_t word = detail::BdaWord(head);
  detail::SetBdaWord(kBiosKeyboardHead, detail::NextSlot(head));
  const uint8_t character = static_cast<uint8_t>(word & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(word >> 8);
  // int 16h function 00h gives the cursor block's E0h as 0, like any other
  // key without a character.
  if (character == 0 || (character == 0xE0 && scan != 0)) {
    m.readKeyPending = static_cast<uint16_t>(0x100 | scan);
    return 0;
  }
  return character;
}

bool KeyPressed() {
  if (machine.readKeyPending != 0) return true;
  detail::CheckPointers();
  return detail::BdaWord(kBiosKeyboardHead) != detail::BdaWord(kBiosKeyboardTail);
}

}  // namespace pc
