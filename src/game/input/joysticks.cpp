// Analogue joysticks on the game port: the detection screen at start-up,
// the calibration of the rest position, the axis counts and the buttons.
#include "game/input/joysticks.h"

#include "game/input/keyboard.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"

namespace game {

namespace {

// An empty socket's timer never runs out, so the reading stops after this
// many passes; an axis still running then keeps this count. A stick's own
// counts stay far below it (at most 200 on this machine).
constexpr int kMaxAxisPasses = 1000;

}  // namespace

int16_t JoystickButton(int16_t n) {
  if (n < 0 || n > 3) return 0;
  const uint8_t v = pc::InPort(pc::kPortGame);
  return static_cast<int16_t>(((v >> (n + 4)) & 1) ^ 1);
}

void ReadJoystickAxes() {
  match.joyRaw.fill(0);
  // The counts are loop passes: nothing may interrupt the timing.
  pc::DisableInterrupts();
  pc::OutPort(pc::kPortGame, 0);
  for (int pass = 0; pass < kMaxAxisPasses; ++pass) {
    const uint8_t v = pc::InPort(pc::kPortGame);
    for (int k = 0; k < 4; ++k) match.joyRaw[k] = static_cast<int16_t>(match.joyRaw[k] + ((v >> k) & 1));
    if ((v & 0x0F) == 0) break;
  }
  pc::EnableInterrupts();
}

void CalibrateJoysticks() {
  ReadJoystickAxes();
  for (int k = 0; k < 4; ++k) {
    match.joyCentre[k] = match.joyRaw[k];
    match.joyScale[k] = static_cast<int16_t>(match.joyRaw[k] / 2);
  }
}

void DetectJoysticks() {
  pc::ScreenBegins(pc::Screen::Joystick);
  InstallKeyboard();
  pc::ConsoleWriteLine("");
  pc::ConsoleWriteLine("   Ako imate palice za igru, pritisnite tastere na palicama i centrirajte ih.");
  pc::ConsoleWriteLine("");
  // C4h D9h draw the Enter key's arrow in the text font.
  pc::ConsoleWriteLine("   Pritisnite <\xC4\xD9 {enter} za start igre;");
  pc::ConsoleWriteLine("");
  match.joystick1Present = false;
  match.joystick2Present = false;
  // The buttons are looked at before Enter in every pass, so a button
  // pressed together with Enter still counts.
  for (;;) {
    if (JoystickButton(1) + JoystickButton(0) > 0) {
      if (!match.joystick1Present) pc::ConsoleWriteLine("Palica 1 prikljucena.");
      match.joystick1Present = true;
    }
    if (JoystickButton(3) + JoystickButton(2) > 0) {
      if (!match.joystick2Present) pc::ConsoleWriteLine("Palica 2 prikljucena.");
      match.joystick2Present = true;
    }
    if (match.KeyDown[28]) break;
    pc::WaitForInterrupt();
  }
  // The sticks are left centred now: this is their rest position.
  if (match.joystick1Present || match.joystick2Present) CalibrateJoysticks();
  RemoveKeyboard();
}

}  // namespace game
