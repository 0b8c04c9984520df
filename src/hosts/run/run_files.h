// The files and the folder a run's options name, checked before the run
// makes or opens any of them, so that a refused run changes nothing: each
// output can be written, the snapshot folder can be made or written in,
// and no file serves two purposes (the same file for two options, also
// through a link; a file that a snapshot would overwrite; one of the
// game's own data files).
#pragma once

#include "hosts/hosts_side.h"

#include <string>

#include "hosts/run/run_options.h"

namespace run {

// False with a one-line `error` naming the option (both options for a
// file named twice); the program then exits with 2. Paths are absolute,
// and the current folder is the data folder.
bool CheckRunFiles(const RunOptions& options, std::string& error);

}  // namespace run
