#include "hosts/run/run_files.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "hosts/run/file_facts.h"
#include "hosts/run/file_path.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// One file or folder of the options, and what it is on the disk.
struct Named {
  const char* option = "";
  std::string path;
  FileFacts facts;
  std::string canonical;  // where it leads, through links
};

// Where a path leads: through its links, also a link to a file not made yet.
std::string Canonical(fs::path p) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p, ec).lexically_normal().string() : canonical.string();
}

Named Look(const char* option, const std::string& path) {
  Named n;
  n.option = option;
  n.path = path;
  n.facts = FactsOf(path);
  n.canonical = Canonical(PathOf(path));
  return n;
}

// One file: the same one on the disk, or the same place for two not made
// yet. Devices (/dev/null, a terminal) take any number of writers.
bool Same(const Named& a, const Named& b) {
  const FileFacts &x = a.facts, &y = b.facts;
  if (x.exists && y.exists) return x.volume == y.volume && x.index == y.index && !x.device;
  return !x.exists && !y.exists && a.canonical == b.canonical;
}

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The names snapshots get: NNNNNN.png or NNNNNN-K.png.
bool SnapshotName(const std::string& name) {
  std::size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  if (digits < 6) return false;
  std::string rest = name.substr(digits);
  if (rest.size() > 1 && rest[0] == '-') {
    std::size_t k = 1;
    while (k < rest.size() && std::isdigit(static_cast<unsigned char>(rest[k]))) ++k;
    if (k == 1) return false;
    rest = rest.substr(k);
  }
  return rest == ".png";
}

// The folder a file is in.
Named FolderOf(const Named& file) { return Look(file.option, PathOf(file.canonical).parent_path().string()); }

bool WritableFolder(const Named& dir, const std::string& forPath, std::string& error) {
  if (!dir.facts.exists) return Fail(error, forPath + ": cannot write: no folder " + dir.path);
  if (!dir.facts.folder) return Fail(error, forPath + ": cannot write: " + dir.path + " is not a folder");
  if (const int refusal = WriteRefusal(dir.path, true)) return Fail(error, forPath + ": cannot write: " + std::strerror(refusal));
  return true;
}

// A file in the snapshot folder is checked with the folder.
bool CheckOutputFile(const Named& f, const Named* snap, std::string& error) {
  if (!f.facts.exists) {
    const Named folder = FolderOf(f);
    return (snap && Same(folder, *snap)) || WritableFolder(folder, f.path, error);
  }
  if (f.facts.folder) return Fail(error, std::string(f.option) + " " + f.path + ": a folder, not a file");
  if (const int refusal = WriteRefusal(f.path, false)) return Fail(error, f.path + ": cannot write: " + std::strerror(refusal));
  return true;
}

// The snapshot folder, or the nearest folder above it that exists, must
// take new files.
bool CheckSnapFolder(const Named& d, std::string& error) {
  if (d.facts.exists) {
    if (!d.facts.folder) return Fail(error, "--snap " + d.path + ": not a folder");
    return WritableFolder(d, d.path, error);
  }
  fs::path above = PathOf(d.canonical).parent_path();
  while (!above.empty() && !fs::exists(above) && above != above.root_path()) above = above.parent_path();
  return WritableFolder(Look("--snap", above.string()), d.path, error);
}

// The font and the pitches in the folder the game reads them from.
bool DataFile(const Named& f) {
  const std::string name = Upper(PathOf(f.canonical).filename().string());
  const bool dataName = name == "ZAMBRO.SFT" || (name.size() > 4 && name.ends_with(".TER"));
  std::error_code ec;
  return dataName && fs::equivalent(PathOf(f.canonical).parent_path(), fs::current_path(), ec);
}

bool CheckPurposes(const std::vector<Named>& files, const Named* snap, std::string& error) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (Same(files[i], files[j])) {
        return Fail(error, std::string(files[i].option) + " and " + files[j].option + " name the same file: " +
                               files[j].path);
      }
    }
    if (snap && Same(files[i], *snap)) {
      return Fail(error, std::string(files[i].option) + " and --snap name the same place: " + files[i].path);
    }
    if (snap && Same(FolderOf(files[i]), *snap) && SnapshotName(PathOf(files[i].canonical).filename().string())) {
      return Fail(error, std::string(files[i].option) + " " + files[i].path + " is where --snap would put a snapshot");
    }
    if (std::string(files[i].option) != "--script" && DataFile(files[i])) {
      return Fail(error, std::string(files[i].option) + " " + files[i].path + " is one of the game's data files");
    }
  }
  return true;
}

}  // namespace

bool CheckRunFiles(const RunOptions& options, std::string& error) {
  std::vector<Named> files;
  if (!options.scriptFile.empty()) files.push_back(Look("--script", options.scriptFile));
  for (auto [option, path] : {std::pair{"--record", &options.recordFile}, std::pair{"--trace", &options.traceFile},
                              std::pair{"--wav", &options.wavFile}}) {
    if (!path->empty()) files.push_back(Look(option, *path));
  }
  Named snapFolder;
  const Named* snap = nullptr;
  if (!options.snapDir.empty()) {
    snapFolder = Look("--snap", options.snapDir);
    snap = &snapFolder;
  }
  if (!CheckPurposes(files, snap, error)) return false;
  for (const Named& f : files) {
    if (std::string_view(f.option) != "--script" && !CheckOutputFile(f, snap, error)) return false;
  }
  return !snap || CheckSnapFolder(*snap, error);
}

}  // namespace run
