// The game holds file names as strings of UTF-8, as the command line gives
// them (on Windows through the program's manifest, which makes UTF-8 its
// code page). A std::filesystem::path made straight from a std::string
// reads it, on Windows, a character per byte ("č" becomes two): a name
// becomes a path here, which reads it as UTF-8 everywhere (on POSIX the
// bytes are taken as they are). path::string() gives the UTF-8 back.
#pragma once

#include "hosts/hosts_side.h"

#include <filesystem>
#include <string_view>

namespace run {

inline std::filesystem::path PathOf(std::string_view name) {
  return std::u8string_view(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

}  // namespace run
