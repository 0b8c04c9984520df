// fudbal: the options, the folder the game runs in, then the game in a
// window or headless. The same file makes the window program, which links
// SDL (FUDBAL_WINDOW_PROGRAM); fudbal itself hands a windowed run to it.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "match/match_loop.h"
#include "platform/host_headless/headless_host.h"
#include "platform/run/run_options.h"
#ifdef FUDBAL_WINDOW_PROGRAM
#include "platform/host_sdl/sdl_host.h"
#else
#include "window_program.h"
#endif
#include "platform/net/net_game.h"

namespace {

// Files named on the command line are where the user stands, not in the
// data folder the game changes to.
void MakeAbsolute(std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (!ec) path = absolute.string();
}

// The font file is looked for as DOS looks for files, whatever the case of
// its name.
bool HoldsFont(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "ZAMBRO.SFT") return true;
  }
  return false;
}

// Where an installed game keeps its data: beside the program (so that an
// installation moved elsewhere still finds its own), else where it was
// installed.
std::vector<std::filesystem::path> InstalledDataDirs() {
  std::vector<std::filesystem::path> dirs;
#ifdef FUDBAL_DATA_BESIDE_PROGRAM
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) dirs.push_back(program.parent_path() / FUDBAL_DATA_BESIDE_PROGRAM);
#endif
  dirs.emplace_back(FUDBAL_INSTALLED_DATA_DIR);
  return dirs;
}

}  // namespace

int main(int argc, char** argv) {
  run::RunOptions options;
  std::string error;
  if (!run::ParseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "fudbal: %s\n%s\n", error.c_str(), run::kUsageHint);
    return 2;
  }
  if (options.help) {
    std::fputs(run::RunUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("fudbal %s\n", FUDBAL_VERSION);
    return 0;
  }
#ifndef FUDBAL_WINDOW_PROGRAM
  if (!options.headless) return ExecWindowProgram(argv);
#endif
  for (std::string* path : {&options.scriptFile, &options.watchReplay, &options.recordFile, &options.traceFile, &options.snapDir,
                            &options.wavFile}) {
    MakeAbsolute(*path);
  }
  if (!options.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::current_path(options.dataDir, ec);
    if (ec) {
      std::fprintf(stderr, "fudbal: --data %s: %s\n", options.dataDir.c_str(), ec.message().c_str());
      return 2;
    }
  } else if (!HoldsFont(".")) {
    // Started from anywhere, as from a menu: the installed data. With the
    // font in the current folder the game stays there, as the DOS game did,
    // and with no installed data it fails there as that did.
    for (const std::filesystem::path& dir : InstalledDataDirs()) {
      std::error_code ec;
      if (HoldsFont(dir)) {
        std::filesystem::current_path(dir, ec);
        if (!ec) break;
      }
    }
  }
#ifdef FUDBAL_WINDOW_PROGRAM
  const net::HostRunner runner = options.headless ? host_headless::RunHeadless : host_sdl::RunWindowed;
#else
  const net::HostRunner runner = host_headless::RunHeadless;
#endif
  if (options.netHost || !options.netJoin.empty()) {
    return net::RunNetworkGame(options, Main, {FUDBAL_VERSION, FUDBAL_BUILD}, runner);
  }
  return runner(options, Main, nullptr);
}
