// The keyboard handler of the match and the joystick screen: it takes every
// byte from the keyboard controller itself and keeps one held flag per scan
// code, so that two players can hold many keys at once without the BIOS's
// repeat or buffer in the way.
#include "game/input/keyboard.h"

#include "game/match/match_state.h"
#include "machine/pc/pc.h"

namespace game {

namespace {

pc::InterruptHandler savedKeyboardVector = nullptr;

}  // namespace

void InstallKeyboard() {
  match.KeyDown.fill(0);
  // Installing twice would save our own handler and lose the BIOS's for good.
  if (pc::GetVector(pc::kVectorKeyboard) != KeyboardInterrupt) savedKeyboardVector = pc::GetVector(pc::kVectorKeyboard);
  pc::SetVector(pc::kVectorKeyboard, KeyboardInterrupt);
}

void RemoveKeyboard() {
  // Whatever was typed during the match must not reach the next screen.
  pc::PokeWord(pc::kBiosDataSegment, pc::kBiosKeyboardTail, pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardHead));
  if (savedKeyboardVector != nullptr) pc::SetVector(pc::kVectorKeyboard, savedKeyboardVector);
}

void KeyboardInterrupt() {
  // The timer tick may come in while the key is handled.
  pc::EnableInterrupts();
  uint8_t code = pc::InPort(pc::kPortKeyboardData);
  // Acknowledge the byte to the keyboard by pulsing bit 7 of port 61h.
  const uint8_t control = pc::InPort(pc::kPortKeyboardControl);
  pc::OutPort(pc::kPortKeyboardControl, static_cast<uint8_t>(control | 0x80));
  pc::OutPort(pc::kPortKeyboardControl, control);
  // The code passes through the first buffer word; head and tail stay put,
  // so nothing is queued for the BIOS.
  pc::PokeWord(pc::kBiosDataSegment, pc::kBiosKeyboardBuffer, code);
  code = static_cast<uint8_t>(pc::PeekWord(pc::kBiosDataSegment, pc::kBiosKeyboardBuffer) & 0xFF);
  // Prefix bytes E0h and E1h are above 127 like releases: they clear flags
  // 96 and 97, and the code after them counts as the plain key.
  if (code > 127) {
    match.KeyDown[code - 128] = 0;
  } else {
    match.KeyDown[code] = 1;
  }
  pc::DisableInterrupts();
  pc::OutPort(pc::kPortInterruptController, pc::kEndOfInterrupt);
}

}  // namespace game
