#include "hosts/run/run_files.h"

#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "hosts/run/file_path.h"
#include "hosts/run/quoted.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// One file or folder of the options, and what it is on the disk.
struct Named {
  std::string option;
  std::string path;
  os::FileId id;
  std::string canonical;  // where it leads, through links
};

// Where a path leads: through its links, also a link to a file not made yet.
std::string Canonical(const fs::path& path) {
  std::error_code ec;
  const fs::path p = os::FollowLinks(path);
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p, ec).lexically_normal().string() : canonical.string();
}

Named Look(const std::string& option, const std::string& path) {
  return Named{option, path, os::IdOfPath(path), Canonical(PathOf(path))};
}

// One file: the same one on the disk, or the same place for two not made
// yet. Devices (/dev/null, a terminal) take any number of writers.
bool Same(const Named& a, const Named& b) {
  if (a.id.known && b.id.known) return os::SameFile(a.id, b.id) && !a.id.streamy;
  return !a.id.known && !b.id.known && a.canonical == b.canonical;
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

// The font's and the pitches' names, as the game finds them in any case.
bool DataFileName(const std::string& name) {
  const std::string upper = Upper(name);
  return upper == "ZAMBRO.SFT" || (upper.size() > 4 && upper.ends_with(".TER"));
}

// The folder a file is in.
Named FolderOf(const Named& file) { return Look(file.option, PathOf(file.canonical).parent_path().string()); }

bool WritableFolder(const Named& dir, const std::string& forPath, std::string& error) {
  if (!dir.id.known) return Fail(error, Printable(forPath) + ": cannot write: no folder " + Printable(dir.path));
  if (!dir.id.folder) {
    return Fail(error, Printable(forPath) + ": cannot write: " + Printable(dir.path) + " is not a folder");
  }
  std::string reason;
  if (!os::Writable(dir.path, reason)) return Fail(error, Printable(forPath) + ": cannot write: " + reason);
  return true;
}

// A file in the snapshot folder is checked with the folder.
bool CheckOutputFile(const Named& f, const Named* snap, std::string& error) {
  if (!f.id.known) {
    const Named folder = FolderOf(f);
    return (snap && Same(folder, *snap)) || WritableFolder(folder, f.path, error);
  }
  if (f.id.folder) return Fail(error, f.option + " " + Printable(f.path) + ": a folder, not a file");
  std::string reason;
  if (!os::Writable(f.path, reason)) return Fail(error, Printable(f.path) + ": cannot write: " + reason);
  return true;
}

// The first entry of `dir` with a snapshot's name, or "".
std::string SnapshotIn(const std::string& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (SnapshotName(it->path().filename().string())) return it->path().filename().string();
  }
  return {};
}

// The folders a snapshot folder still needs, read as the system reads the
// name: the part that exists, then plain names to make in it. False with
// `error` for a name that goes on from a missing folder with "." or "..".
bool PlanSnapFolder(const std::string& dir, std::string& existing, std::vector<std::string>& toMake,
                    std::string& error) {
  fs::path at;
  bool missing = false;
  for (const fs::path& part : PathOf(dir)) {
    if (part.empty()) continue;
    const fs::path next = at / part;
    if (missing && (part == "." || part == "..")) {
      return Fail(error, Printable(dir) + ": cannot write: no folder " + Printable(at.string()));
    }
    if (!missing && os::IdOfPath(next.string()).known) {
      at = next;
      continue;
    }
    if (!missing) existing = at.empty() ? "." : at.string();
    missing = true;
    toMake.push_back(next.string());
    at = next;
  }
  if (!missing) existing = at.string();
  return true;
}

// The snapshot folder, or the nearest folder above it that exists, must
// take new files.
bool CheckSnapFolder(const Named& d, std::string& error) {
  if (d.id.known) {
    if (!d.id.folder) return Fail(error, "--snap " + Printable(d.path) + ": not a folder");
    if (const std::string old = SnapshotIn(d.path); !old.empty()) {
      return Fail(error, "--snap " + Printable(d.path) + ": " + Printable(old) +
                             " is there already, and snapshots are written only as new files");
    }
    return WritableFolder(d, d.path, error);
  }
  std::string existing;
  std::vector<std::string> toMake;
  if (!PlanSnapFolder(d.path, existing, toMake, error)) return false;
  return WritableFolder(Look("--snap", existing), d.path, error);
}

// The font and the pitches in the folder the game reads them from.
bool DataFile(const Named& f) {
  std::error_code ec;
  return DataFileName(PathOf(f.canonical).filename().string()) &&
         fs::equivalent(PathOf(f.canonical).parent_path(), fs::current_path(), ec);
}

bool CheckPurposes(const std::vector<Named>& files, std::size_t outputsFrom, const Named* snap, std::string& error) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = std::max(i + 1, outputsFrom); j < files.size(); ++j) {
      if (Same(files[i], files[j])) {
        return Fail(error,
                    files[i].option + " and " + files[j].option + " name the same file: " + Printable(files[j].path));
      }
    }
    if (i < outputsFrom) continue;
    if (snap && Same(files[i], *snap)) {
      return Fail(error, files[i].option + " and --snap name the same place: " + Printable(files[i].path));
    }
    if (snap && Same(FolderOf(files[i]), *snap) && SnapshotName(PathOf(files[i].canonical).filename().string())) {
      return Fail(error, files[i].option + " " + Printable(files[i].path) + " is where --snap would put a snapshot");
    }
    if (DataFile(files[i])) {
      return Fail(error, files[i].option + " " + Printable(files[i].path) + " is one of the game's data files");
    }
  }
  return true;
}

// The font and the pitches of the current folder, by what they are.
std::vector<RunFile> DataFiles() {
  std::vector<RunFile> found;
  std::error_code ec;
  for (fs::directory_iterator it(fs::current_path(ec), ec), end; !ec && it != end; it.increment(ec)) {
    if (!DataFileName(it->path().filename().string())) continue;
    RunFile f{"", it->path().string(), os::IdOfPath(it->path().string())};
    if (f.id.known) found.push_back(f);
  }
  return found;
}

bool Clash(const RunFile& a, const RunFile& b) { return os::SameFile(a.id, b.id) && !a.id.streamy; }

}  // namespace

std::string ScriptOption(const RunOptions& options) {
  return !options.watchReplay.empty() && options.watchReplay == options.scriptFile ? "--watch-replay" : "--script";
}

bool CheckRunFiles(const RunOptions& options, std::span<const RunFile> kept, std::string& error) {
  // The files no output may be come first; the outputs after them.
  std::vector<Named> files;
  if (!options.scriptFile.empty()) files.push_back(Look(ScriptOption(options), options.scriptFile));
  for (const RunFile& k : kept) files.push_back(Look(k.role, k.path));
  const std::size_t outputsFrom = files.size();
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
  if (!CheckPurposes(files, outputsFrom, snap, error)) return false;
  for (std::size_t i = outputsFrom; i < files.size(); ++i) {
    if (!CheckOutputFile(files[i], snap, error)) return false;
  }
  return !snap || CheckSnapFolder(*snap, error);
}

bool CheckOpenedFiles(std::span<const RunFile> outputs, const RunFile* script, std::span<const RunFile> kept,
                      std::string& error) {
  std::vector<RunFile> others;
  if (script) others.push_back(*script);
  others.insert(others.end(), kept.begin(), kept.end());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const RunFile& out = outputs[i];
    for (const RunFile& other : others) {
      if (Clash(out, other)) {
        return Fail(error, other.role + " and " + out.role + " name the same file: " + Printable(out.path));
      }
    }
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (Clash(out, outputs[j])) {
        return Fail(error, out.role + " and " + outputs[j].role + " name the same file: " + Printable(outputs[j].path));
      }
    }
    for (const RunFile& data : DataFiles()) {
      if (Clash(out, data))
        return Fail(error, out.role + " " + Printable(out.path) + " is one of the game's data files");
    }
  }
  return true;
}

bool MakeSnapFolder(const std::string& dir, std::vector<std::string>& made, std::string& error) {
  std::string existing, reason;
  std::vector<std::string> toMake;
  if (!PlanSnapFolder(dir, existing, toMake, error)) return false;
  for (const std::string& folder : toMake) {
    if (!os::MakeFolder(folder, reason)) {
      RemoveMadeFolders(made);
      made.clear();
      return Fail(error, Printable(dir) + ": cannot make the snapshot folder: " + reason);
    }
    made.push_back(folder);
  }
  if (!os::IdOfPath(dir).folder) return Fail(error, Printable(dir) + ": cannot make the snapshot folder: not a folder");
  return true;
}

void RemoveMadeFolders(const std::vector<std::string>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) os::RemoveEmptyFolder(*it);
}

}  // namespace run
