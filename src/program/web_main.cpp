// fudbal on a web page: the page starts the program with the options of its
// address (or a test's), the data packed with the page in /data; a link to
// a native host's game (--join or --watch) plays it over the network.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/match/match_loop.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "hosts/run/run_options.h"
#ifdef FUDBAL_WEB_NETWORK
#include "build_identity.h"
#include "net/net_game.h"
#endif

namespace {

constexpr const char* kPackedData = "/data";

int Run(int argc, char** argv) {
  run::RunOptions options;
  int exitCode = 0;
  if (!run::ReadCommandLine(argc, argv, FUDBAL_VERSION, options, exitCode)) return exitCode;
  const std::string data = options.dataDir.empty() ? kPackedData : options.dataDir;
  if (chdir(data.c_str()) != 0) {
    std::fprintf(stderr, "fudbal: no data folder %s\n", data.c_str());
    return 2;
  }
  // A page joins or watches a native host (the page's WebSocket); it is
  // the same game as the native program of its source, and says so.
  if (!options.netJoin.empty() || options.netHost) {
#ifdef FUDBAL_WEB_NETWORK
    return net::RunNetworkGame(options, game::Main, {FUDBAL_VERSION, FUDBAL_BUILD}, web::RunInBrowser);
#else
    std::fprintf(stderr, "fudbal: this build has no network game (make web builds the page with one)\n");
    return 2;
#endif
  }
  return web::RunInBrowser(options, game::Main);
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  web::PageFinished(code);
  return code;
}
