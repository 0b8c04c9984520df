// A scanned-out screen as a PNG file (8-bit RGB, at the picture's own size).
#pragma once

#include "hosts/hosts_side.h"

#include <string>

#include "machine/scanout/scanout.h"

namespace run {

// False with `error` when the file cannot be written.
bool WritePng(const std::string& path, const scanout::Picture& picture, std::string& error);

}  // namespace run
