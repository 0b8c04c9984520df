// ALSA's library writes its own lines to stderr while SDL looks for a sound
// device (eight of them on a machine without a sound card), before SDL
// tells the game what it found. The game says in one line of its own that
// it plays silent, with SDL's reason; ALSA's lines are held back.
#pragma once

#include "hosts/hosts_side.h"

namespace window {

// Quiets ALSA's library for the rest of the process, where there is one.
void QuietAlsa();

}  // namespace window
