// fudbal: the options, the folder the game runs in, then the game in a
// window or headless.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "match/match_loop.h"
#include "platform/host_headless/headless_host.h"
#include "platform/host_headless/run_options.h"
#include "platform/host_sdl/sdl_host.h"

namespace {

// Files named on the command line are where the user stands, not in the
// data folder the game changes to.
void MakeAbsolute(std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (!ec) path = absolute.string();
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "fudbal: %s\n%s\n", error.c_str(), kUsageHint);
    return 2;
  }
  if (options.help) {
    std::fputs(RunUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("fudbal %s\n", FUDBAL_VERSION);
    return 0;
  }
  for (std::string* path : {&options.scriptFile, &options.recordFile, &options.traceFile, &options.snapDir,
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
  }
  return options.headless ? host_headless::RunHeadless(options, Main) : host_sdl::RunWindowed(options, Main);
}
