// fudbal: the options, the folder the game runs in, then the game in a
// window or headless. The same file makes the window program, which links
// SDL (FUDBAL_WINDOW_PROGRAM); fudbal itself hands a windowed run to it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "build_identity.h"
#include "program/data_folder.h"
#include "program/site_folder.h"
#include "game/match/match_loop.h"
#include "hosts/headless/headless_host.h"
#include "hosts/run/file_path.h"
#include "hosts/run/os_files.h"
#include "hosts/run/run_options.h"
#include "hosts/run/stop_signals.h"
#ifdef FUDBAL_WINDOW_PROGRAM
#include "hosts/window/sdl_host.h"
#include "hosts/window/user_files.h"
#else
#include "program/window_program.h"
#endif
#include "net/net_game.h"
#include "program/relay_program.h"

namespace {

// Files named on the command line are where the user stands, not in the
// data folder the game changes to.
void MakePathsAbsolute(run::RunOptions& options) {
  for (std::string* path : {&options.scriptFile, &options.watchReplay, &options.recordFile, &options.traceFile,
                            &options.snapDir, &options.wavFile, &options.netSite}) {
    if (path->empty()) continue;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(run::PathOf(*path), ec);
    if (!ec) *path = absolute.string();
  }
}

// The game on the host the options ask for, alone or in a network game.
int Play(const run::RunOptions& options) {
#ifdef FUDBAL_WINDOW_PROGRAM
  const net::HostRunner runner = options.headless ? headless::RunHeadless : window::RunWindowed;
#else
  const net::HostRunner runner = headless::RunHeadless;
#endif
  if (options.netHost || !options.netJoin.empty()) {
    return net::RunNetworkGame(options, game::Main, {FUDBAL_VERSION, FUDBAL_BUILD}, runner);
  }
  return runner(options, game::Main, nullptr);
}

int Run(int argc, char** argv) {
  // Before any file is opened: no file the run opens can take the place of
  // a closed standard output, and no stop is missed while they are opened.
  run::os::KeepStandardDescriptorsOpen();
  run::CatchStopSignals();
  run::RunOptions options;
  int exitCode = 0;
  if (!run::ReadCommandLine(argc, argv, FUDBAL_VERSION, options, exitCode)) return exitCode;
  if (options.relay) return RunRelayProgram(options);
#ifdef FUDBAL_WINDOW_PROGRAM
  if (options.listGames) return window::PrintKeptGames();
#else
  // The window's files are the window program's.
  if (!options.headless || options.listGames) return ExecWindowProgram(argv);
#endif
  MakePathsAbsolute(options);
  if (options.netHost) options.siteFolders = SiteFolders();
  std::string error;
  if (!EnterDataFolder(options.dataDir, error)) {
    std::fprintf(stderr, "fudbal: %s\n", error.c_str());
    return 2;
  }
  // A window says so before its first screen, rather than after the two
  // questions that come before the font and the pitches are read.
  if (const std::string problem = options.headless ? "" : DataProblem(); !problem.empty()) {
    std::fprintf(stderr, "%s\n", DataProblemLine(problem).c_str());
    return 1;
  }
  const int code = Play(options);
  // The run-time error report names no file: this line after it does.
  if (const std::string problem = DataProblem(); code != 0 && !problem.empty())
    std::fprintf(stderr, "%s\n", DataProblemLine(problem).c_str());
  return code;
}

}  // namespace

// Nothing escapes unannounced: what the run could not handle (memory running
// out) is told, and the program ends with 1. A run stopped by a signal ends
// by that signal once its files are whole.
int main(int argc, char** argv) {
  try {
    return run::ProcessExit(Run(argc, argv));
  } catch (const std::bad_alloc&) {
    std::fputs("fudbal: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fudbal: %s\n", e.what());
  } catch (...) {
    std::fputs("fudbal: an unexpected failure\n", stderr);
  }
  return 1;
}
