// What the window keeps for the player in the user's data folder
// (UserDataFolder): the screenshots taken with F12, and every game played
// in the window as its recording, so that it can be watched again
// (--watch-replay) or played back headless (--script). Names carry the local
// date and time; none overwrites an earlier file. A kept game whose match
// went to full time also carries the teams and the score:
// game-20270102-162530-PARTIZAN-2-1-C.ZVEZDA.txt.
#pragma once

#include "hosts/hosts_side.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/run/match_result.h"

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
// be), made there empty so that no other run takes its name. Nothing when
// there is no such folder or it cannot be made. Room is
// made with PruneKeptGames once the game has a window to be played in.
std::optional<std::filesystem::path> NewKeptGame(std::time_t when);

// The kept game `game` named after `result` as well, in the same folder.
std::filesystem::path WithResult(const std::filesystem::path& game, const run::MatchResult& result);

// The folder for libX11's compiled Compose table, made private (libX11
// takes no folder others may write in): UserCacheFolder()/compose. Nothing
// when the player has a cache of their own (XCOMPOSECACHE set, or the
// ~/.compose-cache libX11 looks for itself), on Windows, or when it cannot
// be made.
std::optional<std::filesystem::path> ComposeCacheFolder();

// What --list-games prints: the kept games in `folder`, oldest first, each
// with its date and time, the teams and score of its last match (when one
// went to full time), its length and its file.
std::string ListKeptGames(const std::filesystem::path& folder);
// --list-games: that list of KeptGamesFolder() on stdout; the exit code.
int PrintKeptGames();

}  // namespace window
