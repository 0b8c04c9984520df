// The settings and the player's files where the XDG base directories put
// them, under $HOME by default.
#include "hosts/run/user_folders.h"

#include <cstdlib>

namespace run {
namespace {

std::optional<std::filesystem::path> FromEnvironment(const char* variable, const char* underHome) {
  if (const char* v = std::getenv(variable); v != nullptr && v[0] == '/') return std::filesystem::path(v) / "fudbal";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / underHome / "fudbal";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> SettingsFile() {
  auto folder = FromEnvironment("XDG_CONFIG_HOME", ".config");
  if (!folder) return std::nullopt;
  return *folder / "fudbal.conf";
}

std::optional<std::filesystem::path> UserDataFolder() { return FromEnvironment("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> UserCacheFolder() { return FromEnvironment("XDG_CACHE_HOME", ".cache"); }

}  // namespace run
