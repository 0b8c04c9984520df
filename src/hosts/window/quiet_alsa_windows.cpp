#include "hosts/window/quiet_alsa.h"

namespace window {

// Windows has no ALSA.
void QuietAlsa() {}

}  // namespace window
