// The settings where Windows keeps a program's roaming settings
// (%APPDATA%\fudbal), the kept games and screenshots where it keeps the
// files of this machine alone (%LOCALAPPDATA%\fudbal).
#include "hosts/run/user_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace run {
namespace {

std::optional<std::filesystem::path> Known(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::filesystem::path> folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
    folder = std::filesystem::path(path) / L"fudbal";
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::optional<std::filesystem::path> SettingsFile() {
  auto folder = Known(FOLDERID_RoamingAppData);
  if (!folder) return std::nullopt;
  return *folder / "fudbal.conf";
}

std::optional<std::filesystem::path> UserDataFolder() { return Known(FOLDERID_LocalAppData); }

std::optional<std::filesystem::path> UserCacheFolder() {
  auto folder = Known(FOLDERID_LocalAppData);
  if (!folder) return std::nullopt;
  return *folder / "cache";
}

}  // namespace run
