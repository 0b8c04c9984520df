/*
 * Answers the questions about a path with POSIX stat and access.
 */
#include "hosts/run/file_facts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace run {

FileFacts FactsOf(const std::string& path) {
  struct stat st {};
  FileFacts facts;
  // Any failure of stat, not just a missing file, leaves exists false.
  if (::stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.folder = S_ISDIR(st.st_mode);
  facts.device = S_ISCHR(st.st_mode);
  facts.volume = static_cast<uint64_t>(st.st_dev);
  facts.index = static_cast<uint64_t>(st.st_ino);
  return facts;
}

int WriteRefusal(const std::string& path, bool folder) {
  // Making a file in a folder takes search permission besides write.
  return ::access(path.c_str(), folder ? W_OK | X_OK : W_OK) == 0 ? 0 : errno;
}

}  // namespace run
