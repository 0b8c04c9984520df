// The wait for the window's next event. SDL's own looks at every source of
// events before and after it sleeps, on X a dozen system calls each time
// (the display connection, the joystick watch); the game's thread waits
// once a tick, so on X this sleeps on the display's connection alone and
// looks once, when it wakes. A joystick plugged in meanwhile is seen then.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

namespace window {

class EventWait {
 public:
  // For the display `window` is on; SDL's own wait where that is not X.
  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Until an event comes in or `ms` have passed; true with the first event
  // in `event`, the others left in SDL's queue.
  bool Wait(SDL_Event& event, int ms);

 private:
  void* x11_ = nullptr;  // libX11, SDL's own, already loaded
  void* display_ = nullptr;
  int connection_ = -1;
  int (*eventsQueued_)(void*, int) = nullptr;
};

}  // namespace window
