// The files and the folder a run's options name, so that a refused run
// changes nothing and no file serves two purposes. Before anything is
// opened, the names are checked (CheckRunFiles): each output can be
// written, the snapshot folder can be made or written in, no name is used
// twice (also through a link), none is where a snapshot would go, one of
// the game's data files or a file the host keeps (the window's settings).
// Then every output is opened without emptying it, and the files opened
// are compared by what they are on the disk (CheckOpenedFiles): a hard
// link, a bind mount or /dev/fd/N naming one of the others is caught
// there. Only when both pass are the outputs emptied.
#pragma once

#include "hosts/hosts_side.h"

#include <span>
#include <string>
#include <vector>

#include "hosts/run/os_files.h"
#include "hosts/run/run_options.h"

namespace run {

// A file of the run, or one it must not write: what it is called in a
// message ("--trace", "the window's settings file"), its path, and, once
// opened or looked at, which file it is.
struct RunFile {
  std::string role;
  std::string path;
  os::FileId id;
};

// The option that names the script: --watch-replay when that gave it.
std::string ScriptOption(const RunOptions& options);

// False with a one-line `error` naming the option (both options for a
// file named twice); the program then exits with 2. Paths are absolute,
// and the current folder is the data folder. `kept` are files no output
// may be (their ids need not be known).
bool CheckRunFiles(const RunOptions& options, std::span<const RunFile> kept, std::string& error);

// The outputs as opened, against each other, the script, the game's data
// files in the current folder and `kept`: false with `error` when one of
// them is another. Devices (a terminal, /dev/null) take any number.
bool CheckOpenedFiles(std::span<const RunFile> outputs, const RunFile* script, std::span<const RunFile> kept,
                      std::string& error);

// Makes the snapshot folder and the folders above it that are missing,
// each a plain name (nothing is made for a name that goes up with ".."):
// `made` gets those made, deepest last. False with `error` when it cannot.
bool MakeSnapFolder(const std::string& dir, std::vector<std::string>& made, std::string& error);
// Removes folders MakeSnapFolder made, if they are still empty.
void RemoveMadeFolders(const std::vector<std::string>& made);

}  // namespace run
