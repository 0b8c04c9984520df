// tools/make_video.sh, with stand-ins for the program and for ffmpeg: every
// snapshot time of the recording reaches the program, however long the
// recording (one argument holds some 13 minutes of times at the most), the
// pictures reach ffmpeg in the order they were taken, and the sound is
// written once, by a run to the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/slurp.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

// The program's stand-in: a "picture" holding its time for each --snap-at
// time, named as the program names them (by frame, two times to a frame
// here: the second -2); each run's --max-ms and --wav go to runs.log.
constexpr const char* kFakeFudbal = R"(#!/bin/bash
while [ $# -gt 0 ]; do
  case $1 in
    --snap) snap=$2; shift ;;
    --snap-at) at=$2; shift ;;
    --max-ms) end=$2; shift ;;
    --wav) wav=$2; : >"$2"; shift ;;
  esac
  shift
done
echo "$end ${wav:+wav}" >>"$(dirname "$0")/runs.log"
mkdir "$snap"
tr , '\n' <<<"$at" | awk -v d="$snap" '{ f = int($1 / 80); n = seen[f]++ ? "-" seen[f] : "";
  name = sprintf("%s/%06d%s.png", d, f, n); print $1 >name; close(name) }'
)";

// ffmpeg's stand-in: the contents of the pictures its first input lists,
// in the list's order, as the video (its last argument).
constexpr const char* kFakeFfmpeg = R"(#!/bin/bash
for a; do [ "$prev" = -i ] && [ -z "$list" ] && list=$a; prev=$a; done
sed -n "s/^file '\(.*\)'$/\1/p" "$list" | xargs cat >"${!#}"
)";

class MakeVideo : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fudbal_video_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    Executable(dir_ / "fudbal", kFakeFudbal);
    Executable(dir_ / "bin/ffmpeg", kFakeFfmpeg);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Executable(const fs::path& file, const char* text) {
    std::ofstream(file) << text;
    fs::permissions(file, fs::perms::owner_all);
  }

  fs::path dir_;
};

TEST_F(MakeVideo, EverySnapshotTimeInOrderAndTheSoundOnce) {
  // The last event's time: a short game, and one far longer than an
  // argument's worth of times.
  for (const int lastEvent : {2000, 900000}) {
    SCOPED_TRACE(lastEvent);
    fs::remove(dir_ / "runs.log");
    std::ofstream(dir_ / "recording.txt") << "100 tap Enter\n" << lastEvent << " quit\n";
    const xvfb::Shell run =
        xvfb::Sh("PATH='" + (dir_ / "bin").string() + "':\"$PATH\" bash '" FUDBAL_SOURCE_DIR "/tools/make_video.sh' '" +
                 (dir_ / "recording.txt").string() + "' '" + (dir_ / "out.mp4").string() + "' '" +
                 (dir_ / "fudbal").string() + "' 2>&1");
    ASSERT_EQ(run.status, 0) << run.output;

    const int end = lastEvent + 1000;
    std::string times;
    for (int t = 0; t <= end; t += 40) times += std::to_string(t) + "\n";
    EXPECT_EQ(Slurp(dir_ / "out.mp4"), times);
    const std::string runs = Slurp(dir_ / "runs.log");
    const std::string last = std::to_string(end) + " wav\n";
    EXPECT_TRUE(runs.ends_with(last)) << runs;
    EXPECT_EQ(runs.find("wav"), runs.size() - 4) << runs;
  }
}

// A video that could not be written is said before the recording is
// played, which for a long game takes minutes.
TEST_F(MakeVideo, AnOutputWithoutItsFolderIsRefusedBeforeThePlaying) {
  std::ofstream(dir_ / "recording.txt") << "100 tap Enter\n2000 quit\n";
  const xvfb::Shell run =
      xvfb::Sh("PATH='" + (dir_ / "bin").string() + "':\"$PATH\" bash '" FUDBAL_SOURCE_DIR "/tools/make_video.sh' '" +
               (dir_ / "recording.txt").string() + "' '" + (dir_ / "no such folder/out.mp4").string() + "' '" +
               (dir_ / "fudbal").string() + "' 2>&1");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("no folder " + (dir_ / "no such folder").string()), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "runs.log")) << "the recording was played first";
}

}  // namespace
