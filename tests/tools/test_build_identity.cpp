// packaging/build_identity.cmake, run at every build: the header names the
// source's commit as it is at that build (a commit made after the last
// configure included), is left untouched while the name stays the same,
// and says "release" outside a checkout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/slurp.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

class BuildIdentity : public testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb::OnPath("git")) GTEST_SKIP() << "git is not installed";
    dir_ = fs::temp_directory_path() / ("fudbal_identity_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "source");
  }
  void TearDown() override { fs::remove_all(dir_); }

  int Git(const std::string& command) const {
    return xvfb::Sh("git -C '" + (dir_ / "source").string() +
                    "' -c user.name=t -c user.email=t@example.org -c commit.gpgsign=false " + command +
                    " >/dev/null 2>&1")
        .status;
  }
  std::string Describe() const {
    std::string d =
        xvfb::Sh("git -C '" + (dir_ / "source").string() + "' describe --always --dirty --abbrev=12").output;
    while (!d.empty() && d.back() == '\n') d.pop_back();
    return d;
  }
  // The script as the build runs it; the header it leaves.
  std::string Build() const {
    const int status =
        xvfb::Sh(std::string("'") + FUDBAL_CMAKE + "' -DSOURCE_DIR='" + (dir_ / "source").string() + "' -DOUTPUT='" +
                 Header().string() + "' -P '" + FUDBAL_SOURCE_DIR + "/packaging/build_identity.cmake'")
            .status;
    EXPECT_EQ(status, 0);
    return Slurp(Header());
  }
  fs::path Header() const { return dir_ / "build_identity.h"; }

  fs::path dir_;
};

TEST_F(BuildIdentity, EachBuildNamesTheCommitItIsBuiltFrom) {
  EXPECT_NE(Build().find("#define FUDBAL_BUILD \"release\"\n"), std::string::npos) << "outside a checkout";
  ASSERT_EQ(Git("init -q"), 0);
  std::ofstream(dir_ / "source/a.txt") << "1\n";
  ASSERT_EQ(Git("add a.txt"), 0);
  ASSERT_EQ(Git("commit -q -m first"), 0);
  const std::string first = Describe();
  ASSERT_EQ(first.size(), 12u) << first;
  EXPECT_NE(Build().find("#define FUDBAL_BUILD \"" + first + "\"\n"), std::string::npos);

  // The same name again: the header keeps its time, so nothing is compiled.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(Header(), old);
  Build();
  EXPECT_EQ(fs::last_write_time(Header()), old) << "an unchanged name rewrote the header";

  std::ofstream(dir_ / "source/a.txt") << "2\n";
  EXPECT_NE(Build().find("\"" + first + "-dirty\""), std::string::npos);
  ASSERT_EQ(Git("commit -q -a -m second"), 0);
  const std::string second = Describe();
  ASSERT_NE(second, first);
  EXPECT_NE(Build().find("#define FUDBAL_BUILD \"" + second + "\"\n"), std::string::npos)
      << "a commit since the last build is not the build's name";
}

}  // namespace
