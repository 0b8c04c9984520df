// Game controllers as the game port's two analogue sticks: the first two
// plugged in are sticks A and B. A controller SDL knows gives its left stick
// and its A and B buttons; any other joystick gives its first two axes and
// buttons 0 and 1. Plugging in and pulling out connect and disconnect the
// stick.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <array>
#include <vector>

#include "machine/pc/machine.h"

namespace window {

// An axis reading (-32768..32767) as a deflection in -1..1.
double Deflection(Sint16 value);

class GameControllers {
 public:
  GameControllers() = default;
  GameControllers(const GameControllers&) = delete;
  GameControllers& operator=(const GameControllers&) = delete;
  ~GameControllers() { CloseAll(); }

  // A device, axis or button event; anything else is ignored.
  void Handle(const SDL_Event& event, pc::Clock due, std::vector<pc::InputEvent>& out);
  // The end of a batch of events: the sticks that moved, once each.
  void Flush(pc::Clock due, std::vector<pc::InputEvent>& out);
  void CloseAll();

 private:
  struct Slot {
    SDL_GameController* controller = nullptr;  // or null for a plain joystick
    SDL_Joystick* joystick = nullptr;          // null: the socket is empty
    SDL_JoystickID id = -1;
    double x = 0, y = 0;
    long postedX = 0, postedY = 0;  // what the game last got, in game-port counts from rest
  };

  void Open(int deviceIndex, pc::Clock due, std::vector<pc::InputEvent>& out);
  void Removed(SDL_JoystickID id, pc::Clock due, std::vector<pc::InputEvent>& out);
  void Moved(Slot& slot, int axis, Sint16 value);
  void Button(Slot& slot, int button, bool down, pc::Clock due, std::vector<pc::InputEvent>& out);
  void FlushSlot(Slot& slot, pc::Clock due, std::vector<pc::InputEvent>& out);
  Slot* Find(SDL_JoystickID id);
  uint8_t Index(const Slot& slot) const { return static_cast<uint8_t>(&slot - slots_.data()); }

  std::array<Slot, 2> slots_{};
};

}  // namespace window
