// A scanned-out screen as a PNG file (8-bit RGB, at the picture's own size).
#pragma once

#include "hosts/hosts_side.h"

#include <string>

#include "machine/scanout/scanout.h"

namespace run {

// A new file at `path`, never over or through anything already there
// (then false, as when it cannot be written, with `error`); a failed
// write leaves nothing behind.
bool WritePng(const std::string& path, const scanout::Picture& picture, std::string& error);

}  // namespace run
