/*
 * Waits for the next SDL event, sleeping in poll on the X connection where the window is on X and
 * in SDL_WaitEventTimeout elsewhere. The constructor settles which: connection_ stays -1 unless
 * each of its steps succeeds, and Wait goes by that.
 */
#include "hosts/window/event_wait.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#endif

namespace window {

EventWait::EventWait(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
  x11_ = SDL_LoadObject("libX11.so.6");
  if (x11_ == nullptr) return;
  using ConnectionNumber = int (*)(void*);
  const auto number = reinterpret_cast<ConnectionNumber>(SDL_LoadFunction(x11_, "XConnectionNumber"));
  eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(SDL_LoadFunction(x11_, "XEventsQueued"));
  if (number == nullptr || eventsQueued_ == nullptr) return;
  display_ = wm.info.x11.display;
  connection_ = number(display_);
#else
  (void)window;
#endif
}

EventWait::~EventWait() {
  if (x11_ != nullptr) SDL_UnloadObject(x11_);
}

bool EventWait::Wait(SDL_Event& event, int ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (connection_ >= 0) {
    // Looks in SDL's queue without pumping, so events left from an earlier pump are handed out one
    // a call before there is any sleep.
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    // Events already read off the connection (while a picture was handed
    // over) would not wake the poll. 0: QueuedAlready, no system call.
    if (eventsQueued_(display_, 0) == 0) {
      pollfd connection{connection_, POLLIN, 0};
      poll(&connection, 1, ms);
    }
    // poll reads nothing itself: this moves what arrived into SDL's queue, where the next line
    // looks.
    SDL_PumpEvents();
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
  }
#endif
  return SDL_WaitEventTimeout(&event, ms) == 1;
}

}  // namespace window
