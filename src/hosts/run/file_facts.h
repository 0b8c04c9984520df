// What the run's checks of its files ask the system about a path: whether
// it is there, what it is, and which file it is, so that two names of one
// file are told. POSIX and Windows answer differently (file_facts.cpp,
// file_facts_windows.cpp).
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <string>

namespace run {

struct FileFacts {
  bool exists = false;
  bool folder = false;
  bool device = false;  // a terminal, /dev/null, NUL: any number of writers
  // One file has one pair: device and inode, or volume and file index.
  uint64_t volume = 0;
  uint64_t index = 0;
};

// Through links, as opening the path would.
FileFacts FactsOf(const std::string& path);
// 0 when this process may write the file, or make files in the folder;
// else the errno that says why not.
int WriteRefusal(const std::string& path, bool folder);

}  // namespace run
