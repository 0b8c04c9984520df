#include "hosts/window/quiet_alsa.h"

#include <dlfcn.h>

namespace window {
namespace {

// alsa-lib's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void Unsaid(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAlsa() {
  // SDL loads the library itself when it tries ALSA; it is opened here
  // first and kept, so that SDL's load finds it with the handler set.
  static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (library == nullptr) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"))) set(&Unsaid);
}

}  // namespace window
