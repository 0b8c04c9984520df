#include "program/data_folder.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "machine/pc/pc.h"
#include "program/program_file.h"
#include "game/resources/font.h"
#include "game/setup/pitch_files.h"
#include "hosts/run/file_path.h"
#include "hosts/run/quoted.h"

namespace {

namespace fs = std::filesystem;

// Found as the game finds it: by its DOS name, whatever the case on disk.
bool Holds(std::string_view pattern) {
  pc::SearchRec rec;
  return pc::FindFirst(pattern, pc::kAnyFile, rec) == pc::kDosOk;
}

// Another folder, looked into without entering it.
bool HoldsFont(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == game::kFontFileName) return true;
  }
  return false;
}

// Where the data may be when the current folder has none, in the order tried.
std::vector<fs::path> DataFolders() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  const fs::path program = ProgramFile(ec);
  if (!ec) {
    dirs.push_back(program.parent_path() / "data");  // a build's
#ifdef FUDBAL_DATA_BESIDE_PROGRAM
    // An installation moved elsewhere still finds its own.
    dirs.push_back(program.parent_path() / FUDBAL_DATA_BESIDE_PROGRAM);
#endif
  }
  dirs.emplace_back(FUDBAL_INSTALLED_DATA_DIR);
  return dirs;
}

}  // namespace

bool EnterDataFolder(const std::string& named, std::string& error) {
  std::error_code ec;
  if (!named.empty()) {
    fs::current_path(run::PathOf(named), ec);
    if (ec) error = "--data " + run::Printable(named) + ": " + ec.message();
    return !ec;
  }
  if (Holds(game::kFontFileName)) return true;
  for (const fs::path& dir : DataFolders()) {
    if (HoldsFont(dir) && (fs::current_path(dir, ec), !ec)) return true;
  }
  return true;
}

std::string DataProblem() {
  const std::string font = std::string("font file ") + game::kFontFileName;
  pc::SearchRec rec;
  if (pc::FindFirst(game::kFontFileName, pc::kAnyFile, rec) != pc::kDosOk) return "no " + font;
  if ((rec.attributes & pc::kAttrDirectory) != 0) return font + " is a folder";
  // The game reads it whole and ends with a disk read error otherwise.
  if (rec.size < game::kFontFileBytes) {
    return font + " cut short (" + std::to_string(rec.size) + " of its " + std::to_string(game::kFontFileBytes) +
           " bytes)";
  }
  if (!Holds(game::kPitchPattern)) return std::string("no pitch file ") + game::kPitchPattern;
  return {};
}

std::string DataProblemLine(const std::string& problem) {
  std::error_code ec;
  const std::string folder = fs::current_path(ec).string();
  return "fudbal: " + problem + " in " + run::Printable(folder) + "; point the game at its data folder with --data DIR";
}
