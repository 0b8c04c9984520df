// The folder the window gives libX11 for its compiled Compose table: made
// private (libX11 takes no folder others may write in), and never in place
// of a cache the player keeps.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "hosts/window/user_files.h"

namespace {

namespace fs = std::filesystem;

// An environment variable set (or unset) for the life of the object.
class ScopedVariable {
 public:
  // getenv points into the environment, which setenv may change, so the old value is copied into
  // old_ before anything is set. An empty value unsets the variable.
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    // An empty old_ means the variable was unset before, which is not the same as set to "", so it
    // is unset again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Held as a pointer, not copied: the name has to outlive the object, as the literals below do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ComposeCache, APrivateFolderInTheCacheUnlessThePlayerKeepsOne) {
  struct Case {
    const char* what;
    bool ownVariable, ownHomeFolder, madeOpenBefore;
    bool given;
  };
  const Case cases[] = {
      {"neither", false, false, false, true},
      {"the folder made before, open to others", false, false, true, true},
      {"XCOMPOSECACHE set", true, false, false, false},
      {"~/.compose-cache there", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string pattern = (fs::temp_directory_path() / "fudbal-compose-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    ScopedVariable home("HOME", (dir / "home").string());
    ScopedVariable cache("XDG_CACHE_HOME", (dir / "cache").string());
    // Without ownVariable this unsets an XCOMPOSECACHE from the tester's own environment, which
    // would otherwise decide the case.
    ScopedVariable own("XCOMPOSECACHE",
                       c.ownVariable ? std::optional<std::string>((dir / "own").string()) : std::nullopt);
    fs::create_directories(dir / "home");
    if (c.ownHomeFolder) fs::create_directories(dir / "home" / ".compose-cache");
    const fs::path expected = dir / "cache" / "fudbal" / "compose";
    if (c.madeOpenBefore) {
      fs::create_directories(expected);
      // Set outright to 0777, since the umask may have narrowed what create_directories made.
      fs::permissions(expected, fs::perms::all);
    }
    const std::optional<fs::path> folder = window::ComposeCacheFolder();
    EXPECT_EQ(folder.has_value(), c.given);
    if (folder) {
      EXPECT_EQ(*folder, expected);
      struct stat st {};
      ASSERT_EQ(stat(folder->c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      // The mask drops the file type bits; 0700 leaves the group and others nothing, even where
      // the folder began as 0777.
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    } else {
      EXPECT_FALSE(fs::exists(dir / "cache")) << "nothing made for a player's own cache";
    }
    fs::remove_all(dir);
  }
}

}  // namespace
