/*
 * Names, sorts, lists and removes the files kept for the player, with the file name as the record
 * of when a game was made and how it ended. NewFileName and WithResult build such names and
 * ReadName takes them apart again, so a change to the form on one side needs the same change on
 * the other. Pruning and listing both start from KeptGamesIn, which puts the oldest first. Only a
 * game's length is read from inside the file. NewKeptGame also creates its file, since a name
 * merely found free could be lost to another run.
 */
#include "hosts/window/user_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "hosts/run/os_files.h"
#include "hosts/run/user_folders.h"
#include "hosts/window/window_settings.h"

namespace window {
namespace {

constexpr std::string_view kGamePrefix = "game-";
constexpr std::string_view kGameExtension = ".txt";
// How many names a new kept game tries while other runs take them first.
constexpr int kClaimTries = 64;

// Prefix and extension alone decide, whatever stands between them. PruneKeptGames deletes from
// what passes here, so loosening this test widens what can be removed.
bool IsKeptGame(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return name.starts_with(kGamePrefix) && name.ends_with(kGameExtension);
}

// What follows a kept game's date and time in its name, split at the
// dashes: nothing, the number that keeps it apart from another game of the
// same second, the result (four parts), or both.
struct NameParts {
  std::string stamp;  // YYYYMMDD-HHMMSS
  // A name without a number counts as 1, which sorts it ahead of the -2 that NewFileName tries
  // next.
  int number = 1;
  std::optional<run::MatchResult> result;
};

// Expects a name that passed IsKeptGame, as the prefix is cut off unchecked. From
// game-20270102-162530-2-PARTIZAN-2-1-C.ZVEZDA.txt it takes the stamp 20270102-162530, the number
// 2 and the result PARTIZAN-2-1-C.ZVEZDA. Only the last extension goes with stem(), so the dot
// within a team's name survives.
NameParts ReadName(const std::filesystem::path& file) {
  constexpr std::size_t kStamp = 15;
  const std::string name = file.stem().string().substr(kGamePrefix.size());
  NameParts parts;
  parts.stamp = name.substr(0, kStamp);
  if (name.size() <= kStamp + 1 || name[kStamp] != '-') return parts;
  std::string rest = name.substr(kStamp + 1);
  const auto dashes = std::count(rest.begin(), rest.end(), '-');
  // The dashes tell the forms apart: "2" has none and is a number alone, "PARTIZAN-2-1-C.ZVEZDA"
  // has three and is a result alone, and with a number in front it has four. The number is cut off
  // here so that only the result is left to parse.
  if (dashes == 0 || dashes == 4) {
    parts.number = std::atoi(rest.c_str());
    rest = dashes == 0 ? "" : rest.substr(rest.find('-') + 1);
  }
  if (!rest.empty()) parts.result = run::ResultFromFileName(rest);
  return parts;
}

// Kept games in the order they were made: by the date and time in the
// name, then by the number after them (none is the first).
std::pair<std::string, int> Age(const std::filesystem::path& file) {
  // The stamp has a fixed width with the year first, so comparing it as text gives the order in
  // time. The number is compared as an integer, which puts -10 after -2.
  const NameParts parts = ReadName(file);
  return {parts.stamp, parts.number};
}

std::vector<std::filesystem::path> KeptGamesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> games;
  std::error_code ec;
  // A folder that is missing or cannot be read sets ec and ends the loop, so the caller gets an
  // empty list. Subfolders are not entered.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && IsKeptGame(it->path())) games.push_back(it->path());
  }
  std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return Age(a) < Age(b); });
  return games;
}

// The time of a recording's last line, in whole seconds; its lines begin
// with their milliseconds.
int64_t LengthSeconds(const std::filesystem::path& file) {
  // Only the last 512 bytes are read, so listing many long recordings stays quick. Line ends at
  // the tail are dropped first, or the search for the last line would find an empty one. A last
  // line beginning with 125300 gives 125 seconds; an empty or unreadable file gives 0.
  std::ifstream in(file, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(std::max<std::streamoff>(0, size - 512));
  std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  const std::size_t start = tail.rfind('\n');
  const std::string last = start == std::string::npos ? tail : tail.substr(start + 1);
  return std::atoll(last.c_str()) / 1000;
}

std::string ListLine(const std::filesystem::path& game) {
  const NameParts parts = ReadName(game);
  const std::string& t = parts.stamp;
  // Turns 20270102-162530 into 2027-01-02 16:25:30, the 19 characters the first column is wide. A
  // stamp of another length is shown as it stands, since the fixed cuts would not fit it.
  const std::string when = t.size() == 15 ? t.substr(0, 4) + "-" + t.substr(4, 2) + "-" + t.substr(6, 2) + " " +
                                                t.substr(9, 2) + ":" + t.substr(11, 2) + ":" + t.substr(13, 2)
                                          : t;
  const std::string match = parts.result ? run::ResultText(*parts.result) : "no match to full time";
  const int64_t seconds = LengthSeconds(game);
  char line[512];
  std::snprintf(line, sizeof line, "%-19s  %-36s %4lld:%02lld  %s\n", when.c_str(), match.c_str(),
                static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60),
                game.filename().string().c_str());
  return line;
}

// Only joins the path; making the folder is left to the caller that is about to write in it.
std::optional<std::filesystem::path> Below(std::string_view name) {
  auto folder = UserDataFolder();
  if (!folder) return std::nullopt;
  return *folder / name;
}

}  // namespace

std::optional<std::filesystem::path> ScreenshotFolder() { return Below("screenshots"); }
std::optional<std::filesystem::path> KeptGamesFolder() { return Below("games"); }

// Finds a free name but does not take it: another run may make the file before the caller does. A
// caller that must own the name creates it exclusively, as NewKeptGame does.
std::filesystem::path NewFileName(const std::filesystem::path& folder, std::string_view prefix, std::time_t when,
                                  std::string_view extension) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string(prefix) + stamp;
  std::filesystem::path name = folder / (base + std::string(extension));
  std::error_code ec;
  // Numbering starts at 2 because the plain name is the first. An error from exists() reads as
  // "not there" and ends the search.
  for (int n = 2; std::filesystem::exists(name, ec); ++n) {
    name = folder / (base + "-" + std::to_string(n) + std::string(extension));
  }
  return name;
}

void PruneKeptGames(const std::filesystem::path& folder, int keep) {
  const std::vector<std::filesystem::path> games = KeptGamesIn(folder);
  std::error_code ec;
  // With 43 games and 40 to keep, i runs over 0, 1 and 2, the three oldest. Adding keep to i,
  // rather than taking it from the unsigned size, avoids a wrap when there are fewer games than
  // keep. A file that cannot be removed is passed over.
  for (std::size_t i = 0; i + keep < games.size(); ++i) std::filesystem::remove(games[i], ec);
}

std::optional<std::filesystem::path> NewKeptGame(std::time_t when) {
  const auto folder = KeptGamesFolder();
  if (!folder) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  // The folder itself is tested, not the error of making it, so one that was already there will
  // do.
  if (!std::filesystem::is_directory(*folder, ec)) return std::nullopt;
  // Two windows opened in one second would both find the same name free:
  // the name is taken by making the file, and the next one tried when
  // another run made it first.
  for (int tries = 0; tries < kClaimTries; ++tries) {
    const std::filesystem::path name = NewFileName(*folder, kGamePrefix, when, kGameExtension);
    std::string reason;
    const int fd = run::os::CreateNew(name.string(), reason);
    if (fd >= 0) {
      run::os::Close(fd);
      return name;
    }
    // Nothing at that name means that creating failed for some other reason, such as a folder that
    // cannot be written in, and another try would not help. symlink_status does not follow links,
    // so a dangling link also counts as a name already taken.
    if (!std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace window

namespace window {

// Only composes the new path; the file on disk keeps its name until the caller renames it. The
// result goes after any number, the order ReadName expects.
std::filesystem::path WithResult(const std::filesystem::path& game, const run::MatchResult& result) {
  return game.parent_path() / (game.stem().string() + "-" + run::ResultFileName(result) + game.extension().string());
}

std::string ListKeptGames(const std::filesystem::path& folder) {
  const std::vector<std::filesystem::path> games = KeptGamesIn(folder);
  if (games.empty()) return "No kept games in " + folder.string() + "\n";
  std::string list = "Kept games in " + folder.string() + ", the newest last:\n";
  for (const std::filesystem::path& game : games) list += ListLine(game);
  return list;
}

int PrintKeptGames() {
  const auto folder = KeptGamesFolder();
  if (!folder) {
    std::fputs("fudbal: no folder for kept games: HOME is not set\n", stderr);
    return 1;
  }
  std::fputs(ListKeptGames(*folder).c_str(), stdout);
  return 0;
}

std::optional<std::filesystem::path> ComposeCacheFolder() {
#ifdef _WIN32
  return std::nullopt;
#else
  const char* home = std::getenv("HOME");
  if (std::getenv("XCOMPOSECACHE") != nullptr || home == nullptr) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(home) / ".compose-cache", ec)) return std::nullopt;
  const auto cache = run::UserCacheFolder();
  if (!cache) return std::nullopt;
  const std::filesystem::path folder = *cache / "compose";
  // A folder that exists already is no error here, and its permissions are set again below on each
  // call.
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::nullopt;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  if (ec) return std::nullopt;
  return folder;
#endif
}

}  // namespace window
