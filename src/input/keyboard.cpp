// The keyboard handler of the match and the joystick screen: it takes every
// byte from the keyboard controller itself and keeps one held flag per scan
// code, so that two players can hold many keys at once without the BIOS's
// repeat or buffer in the way.
#include "input/keyboard.h"

#include "match/match_state.h"
#include "platform/pc/pc.h"

namespace {

pc::InterruptHandler savedKeyboardVector = nullptr;

constexpr uint16_t kBiosData = 0x40;
constexpr uint16_t kKeyboardHead = 0x1A, kKeyboardTail = 0x1C, kKeyboardBuffer = 0x1E;

}  // namespace

void InstallKeyboard() {
  match.KeyDown.fill(0);
  // Installing twice would save our own handler and lose the BIOS's for good.
  if (pc::GetVector(0x09) != KeyboardInterrupt) savedKeyboardVector = pc::GetVector(0x09);
  pc::SetVector(0x09, KeyboardInterrupt);
}

void RemoveKeyboard() {
  // Whatever was typed during the match must not reach the next screen.
  pc::PokeWord(kBiosData, kKeyboardTail, pc::PeekWord(kBiosData, kKeyboardHead));
  if (savedKeyboardVector != nullptr) pc::SetVector(0x09, savedKeyboardVector);
}

void KeyboardInterrupt() {
  // The timer tick may come in while the key is handled.
  pc::EnableInterrupts();
  uint8_t code = pc::InPort(0x60);
  // Acknowledge the byte to the keyboard by pulsing bit 7 of port 61h.
  const uint8_t control = pc::InPort(0x61);
  pc::OutPort(0x61, static_cast<uint8_t>(control | 0x80));
  pc::OutPort(0x61, control);
  // The code passes through the first buffer word; head and tail stay put,
  // so nothing is queued for the BIOS.
  pc::PokeWord(kBiosData, kKeyboardBuffer, code);
  code = static_cast<uint8_t>(pc::PeekWord(kBiosData, kKeyboardBuffer) & 0xFF);
  // Prefix bytes E0h and E1h are above 127 like releases: they clear flags
  // 96 and 97, and the code after them counts as the plain key.
  if (code > 127) {
    match.KeyDown[code - 128] = 0;
  } else {
    match.KeyDown[code] = 1;
  }
  pc::DisableInterrupts();
  pc::OutPort(0x20, 0x20);
}
