#include "hosts/window/user_files.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/window/window_settings.h"

namespace window {
namespace {

constexpr std::string_view kGamePrefix = "game-";
constexpr std::string_view kGameExtension = ".txt";

bool IsKeptGame(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return name.starts_with(kGamePrefix) && name.ends_with(kGameExtension);
}

// Kept games in the order they were made: by the date and time in the
// name, then by the number after them (none is the first).
std::pair<std::string, int> Age(const std::filesystem::path& file) {
  std::string name = file.stem().string().substr(kGamePrefix.size());
  constexpr std::size_t kStamp = 15;  // YYYYMMDD-HHMMSS
  int n = 1;
  if (name.size() > kStamp + 1 && name[kStamp] == '-') n = std::atoi(name.c_str() + kStamp + 1);
  name.resize(std::min(name.size(), kStamp));
  return {name, n};
}

std::optional<std::filesystem::path> Below(std::string_view name) {
  auto folder = UserDataFolder();
  if (!folder) return std::nullopt;
  return *folder / name;
}

}  // namespace

std::optional<std::filesystem::path> ScreenshotFolder() { return Below("screenshots"); }
std::optional<std::filesystem::path> KeptGamesFolder() { return Below("games"); }

std::filesystem::path NewFileName(const std::filesystem::path& folder, std::string_view prefix, std::time_t when,
                                  std::string_view extension) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string(prefix) + stamp;
  std::filesystem::path name = folder / (base + std::string(extension));
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(name, ec); ++n) {
    name = folder / (base + "-" + std::to_string(n) + std::string(extension));
  }
  return name;
}

void PruneKeptGames(const std::filesystem::path& folder, int keep) {
  std::vector<std::filesystem::path> games;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && IsKeptGame(it->path())) games.push_back(it->path());
  }
  if (static_cast<int>(games.size()) <= keep) return;
  std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return Age(a) < Age(b); });
  for (std::size_t i = 0; i + keep < games.size(); ++i) std::filesystem::remove(games[i], ec);
}

std::optional<std::filesystem::path> NewKeptGame(std::time_t when) {
  const auto folder = KeptGamesFolder();
  if (!folder) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  if (!std::filesystem::is_directory(*folder, ec)) return std::nullopt;
  return NewFileName(*folder, kGamePrefix, when, kGameExtension);
}

}  // namespace window
