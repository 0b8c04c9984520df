/*
 * Turns SDL's device, axis and button events into input events for two stick slots. Handle takes
 * events one at a time; axis motion only changes the slot's x and y, and the position is posted
 * later, by Flush or just ahead of a button change. A run of motions therefore becomes one event,
 * and a caller that never calls Flush would see sticks move only when a button does. A slot with a
 * null joystick is free, and its place in slots_ is the stick number posted.
 */
#include "hosts/window/game_controllers.h"

#include <algorithm>

#include "hosts/run/input_events.h"

namespace window {

// The negative side reaches one step further than the positive: -32768 / 32767 is about -1.00003,
// which the clamp brings back to -1.
double Deflection(Sint16 value) { return std::clamp(static_cast<double>(value) / 32767.0, -1.0, 1.0); }

GameControllers::Slot* GameControllers::Find(SDL_JoystickID id) {
  for (Slot& s : slots_) {
    if (s.joystick != nullptr && s.id == id) return &s;
  }
  return nullptr;
}

void GameControllers::Open(int deviceIndex, pc::Clock due, std::vector<pc::InputEvent>& out) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A device that already has a slot is not opened again, so a repeated added event posts nothing.
  if (id < 0 || Find(id) != nullptr) return;
  auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.joystick == nullptr; });
  // With both slots taken the device is left unopened; Removed looks for it when a slot comes
  // free.
  if (free == slots_.end()) return;
  Slot slot;
  if (SDL_IsGameController(deviceIndex)) {
    slot.controller = SDL_GameControllerOpen(deviceIndex);
    // This joystick belongs to the controller and is closed with it, which is why Removed and
    // CloseAll close one or the other, never both.
    if (slot.controller != nullptr) slot.joystick = SDL_GameControllerGetJoystick(slot.controller);
  }
  // Also reached when SDL knows the controller but could not open it: it then serves as a plain
  // joystick.
  if (slot.joystick == nullptr) slot.joystick = SDL_JoystickOpen(deviceIndex);
  if (slot.joystick == nullptr) return;
  slot.id = SDL_JoystickInstanceID(slot.joystick);
  *free = slot;

  out.push_back(run::StickPlugged(Index(*free), true, due));
  // A stick plugged in starts at rest; one that is held over already says so.
  if (free->controller != nullptr) {
    Moved(*free, 0, SDL_GameControllerGetAxis(free->controller, SDL_CONTROLLER_AXIS_LEFTX));
    Moved(*free, 1, SDL_GameControllerGetAxis(free->controller, SDL_CONTROLLER_AXIS_LEFTY));
  } else if (SDL_JoystickNumAxes(free->joystick) >= 2) {
    Moved(*free, 0, SDL_JoystickGetAxis(free->joystick, 0));
    Moved(*free, 1, SDL_JoystickGetAxis(free->joystick, 1));
  }
  // A new slot's posted counts are 0, so a stick at rest adds no move after the plug event.
  FlushSlot(*free, due, out);
}

void GameControllers::Removed(SDL_JoystickID id, pc::Clock due, std::vector<pc::InputEvent>& out) {
  Slot* slot = Find(id);
  if (slot == nullptr) return;
  if (slot->controller != nullptr) {
    SDL_GameControllerClose(slot->controller);
  } else {
    SDL_JoystickClose(slot->joystick);
  }
  *slot = Slot{};
  // Index goes by the slot's address, so it still gives the right stick after the slot was
  // cleared.
  out.push_back(run::StickPlugged(Index(*slot), false, due));
  // A third device waiting takes the free socket.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (Find(SDL_JoystickGetDeviceInstanceID(i)) == nullptr) {
      Open(i, due, out);
      break;
    }
  }
}

void GameControllers::Moved(Slot& slot, int axis, Sint16 value) { (axis == 0 ? slot.x : slot.y) = Deflection(value); }

void GameControllers::FlushSlot(Slot& slot, pc::Clock due, std::vector<pc::InputEvent>& out) {
  if (slot.joystick == nullptr) return;
  // Compared in port counts, not deflections: a movement too small to change either count posts
  // nothing.
  if (run::PortCounts(slot.x) == slot.postedX && run::PortCounts(slot.y) == slot.postedY) return;
  slot.postedX = run::PortCounts(slot.x);
  slot.postedY = run::PortCounts(slot.y);
  out.push_back(run::StickMoved(Index(slot), slot.x, slot.y, due));
}

void GameControllers::Button(Slot& slot, int button, bool down, pc::Clock due, std::vector<pc::InputEvent>& out) {
  // Checked ahead of the flush, so a button the port lacks does not post the position either.
  if (button > 1) return;
  // The stick's position comes first, as it was when the button went.
  FlushSlot(slot, due, out);
  out.push_back(run::ButtonChanged(Index(slot), static_cast<uint8_t>(button), down, due));
}

void GameControllers::Handle(const SDL_Event& event, pc::Clock due, std::vector<pc::InputEvent>& out) {
  switch (event.type) {
    // In an added event `which` is a device index, in a removed one an instance id, hence the
    // different parameters of Open and Removed.
    case SDL_JOYDEVICEADDED: Open(event.jdevice.which, due, out); break;
    case SDL_JOYDEVICEREMOVED: Removed(event.jdevice.which, due, out); break;
    case SDL_CONTROLLERAXISMOTION:
      if (Slot* s = Find(event.caxis.which); s != nullptr && s->controller != nullptr) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Moved(*s, 0, event.caxis.value);
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Moved(*s, 1, event.caxis.value);
      }
      break;
    case SDL_JOYAXISMOTION:
      // A controller reports its raw axes too; only its mapped ones count.
      if (Slot* s = Find(event.jaxis.which); s != nullptr && s->controller == nullptr && event.jaxis.axis < 2) {
        Moved(*s, event.jaxis.axis, event.jaxis.value);
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Slot* s = Find(event.cbutton.which); s != nullptr && s->controller != nullptr) {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A) Button(*s, 0, down, due, out);
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) Button(*s, 1, down, due, out);
      }
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // A controller's buttons arrive raw as well; skipping them here keeps one press from being
      // posted twice.
      if (Slot* s = Find(event.jbutton.which); s != nullptr && s->controller == nullptr) {
        Button(*s, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN, due, out);
      }
      break;
    default: break;
  }
}

void GameControllers::Flush(pc::Clock due, std::vector<pc::InputEvent>& out) {
  for (Slot& s : slots_) FlushSlot(s, due, out);
}

// Posts no unplug events, unlike Removed. The slots are reset, so the destructor finds nothing
// left to close after an earlier call.
void GameControllers::CloseAll() {
  for (Slot& s : slots_) {
    if (s.controller != nullptr) {
      SDL_GameControllerClose(s.controller);
    } else if (s.joystick != nullptr) {
      SDL_JoystickClose(s.joystick);
    }
    s = Slot{};
  }
}

}  // namespace window
