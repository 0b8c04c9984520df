// Every test program keeps the user's files away from the home of whoever
// runs it: the settings, kept games and screenshots of the windows it
// opens, and the caches the libraries it loads write (the GL driver's
// shaders, the window manager's session), all go to a folder of the build.
// Set before main, so that every window and every program a test starts
// inherits it, whether the tests run under ctest or by hand.
#include <stdlib.h>

#include <string>

namespace {

const bool kTestHome = [] {
  const std::string home = std::string(FUDBAL_BUILD_DIR) + "/test-home";
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  return true;
}();

}  // namespace
