#include "program/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "program/program_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowProgram = "fudbal-window";
constexpr const char* kHeadlessHint = "run with --headless for a run without a window";

// Where the window program may be, in the order tried.
std::vector<fs::path> WindowProgramPlaces() {
  std::error_code ec;
  const fs::path here = ProgramFile(ec).parent_path();
  if (ec) return {};
  return {here / kWindowProgram, here / FUDBAL_WINDOW_FROM_PROGRAM / kWindowProgram};
}

}  // namespace

int ExecWindowProgram(char** argv) {
  // The desktop matches a window to its menu entry by the window's class,
  // which SDL would take from the name of the program that opens it.
  setenv("SDL_VIDEO_X11_WMCLASS", "fudbal", 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "fudbal", 0);
  const std::vector<fs::path> places = WindowProgramPlaces();
  for (const fs::path& place : places) {
    execv(place.c_str(), argv);
    if (errno != ENOENT) {
      std::fprintf(stderr, "fudbal: cannot start the window program %s (%s); %s\n", place.c_str(), std::strerror(errno),
                   kHeadlessHint);
      return 1;
    }
  }
  std::string looked;
  for (const fs::path& place : places) looked += (looked.empty() ? "" : " and ") + place.string();
  std::fprintf(stderr, "fudbal: the window program %s is missing (looked for %s); %s\n", kWindowProgram,
               looked.empty() ? "nowhere" : looked.c_str(), kHeadlessHint);
  return 1;
}
