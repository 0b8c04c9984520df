// Where the player's own files live. The window reads and writes them; every
// run, headless too, refuses them as an output, so that no --trace or
// --record can overwrite the player's settings.
#pragma once

#include "hosts/hosts_side.h"

#include <filesystem>
#include <optional>

namespace run {

// $XDG_CONFIG_HOME/fudbal/fudbal.conf, else ~/.config/fudbal/fudbal.conf;
// nothing when neither the variable nor HOME is set. On Windows
// %APPDATA%\fudbal\fudbal.conf (user_folders_windows.cpp).
std::optional<std::filesystem::path> SettingsFile();
// $XDG_DATA_HOME/fudbal, else ~/.local/share/fudbal: kept games, screenshots.
// On Windows %LOCALAPPDATA%\fudbal.
std::optional<std::filesystem::path> UserDataFolder();
// $XDG_CACHE_HOME/fudbal, else ~/.cache/fudbal: what can be made again.
// On Windows %LOCALAPPDATA%\fudbal\cache.
std::optional<std::filesystem::path> UserCacheFolder();

}  // namespace run
