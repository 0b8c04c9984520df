// What the window keeps for the player in the user's data folder
// (UserDataFolder): the screenshots taken with F12, and every game played
// in the window as its recording, so that it can be watched again
// (--watch-replay) or played back headless (--script). Names carry the local
// date and time; none overwrites an earlier file.
#pragma once

#include "hosts/hosts_side.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

namespace window {

// How many kept games stay; the oldest go first.
constexpr int kKeptGames = 40;

// UserDataFolder()/screenshots and UserDataFolder()/games.
std::optional<std::filesystem::path> ScreenshotFolder();
std::optional<std::filesystem::path> KeptGamesFolder();

// `folder`/PREFIXYYYYMMDD-HHMMSS.EXT for the local time `when`, or with -2,
// -3, ... before the extension when that file exists already.
std::filesystem::path NewFileName(const std::filesystem::path& folder, std::string_view prefix, std::time_t when,
                                  std::string_view extension);

// Removes the oldest kept games (by name, which is by date) so that at most
// `keep` are left. Only files named as kept games are touched.
void PruneKeptGames(const std::filesystem::path& folder, int keep);

// The file to record a new game in, in KeptGamesFolder() (made if need
// be). Nothing when there is no such folder or it cannot be made. Room is
// made with PruneKeptGames once the game has a window to be played in.
std::optional<std::filesystem::path> NewKeptGame(std::time_t when);

}  // namespace window
