/*
 * Lists candidate folders without checking that they exist; with no program path, only the
 * configured one remains.
 */
#include "program/site_folder.h"

#include <filesystem>
#include <system_error>

#include "program/program_file.h"

std::vector<std::string> SiteFolders() {
  namespace fs = std::filesystem;
  std::vector<std::string> dirs;
  std::error_code ec;
  const fs::path program = ProgramFile(ec);
  if (!ec) {
    // Two levels up: /src/build/fudbal gives /src/build-web/site.
    dirs.push_back((program.parent_path().parent_path() / "build-web" / "site").string());
#ifdef FUDBAL_DATA_BESIDE_PROGRAM
    // Folds any ".." by text alone, without touching the disk.
    dirs.push_back((program.parent_path() / FUDBAL_DATA_BESIDE_PROGRAM / "site").lexically_normal().string());
#endif
  }
  dirs.push_back((fs::path(FUDBAL_INSTALLED_DATA_DIR) / "site").string());
  return dirs;
}
