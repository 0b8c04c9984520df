// The pitch files that make_pitches paints: their format, and the painted
// lines and goals where the play and the sprites put them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/graphics/sprite_queue.h"
#include "game/play/pitch.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 720, kHeight = 176;

struct Pitch {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> pixels;  // as many as the runs give, row after row
};

// The image pixel of pitch point (x, y) at height h: the foot point of a
// figure (column 7 of its picture) on the ground row, lifted 10 rows a unit
// as the ball is.
struct Pixel {
  int col, row;
};
Pixel Seen(double x, double y, double h = 0.0) {
  const ScreenPoint p = PitchToScreen(x, y);
  return {p.pixel + 6, p.groundRow - 25 - static_cast<int>(std::lround(10.0 * h))};
}

class MadePitches : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "fudbal-pitches-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    exitStatus_ = std::system((std::string(FUDBAL_BUILD_DIR "/make_pitches ") + "'" + dir_.string() + "'").c_str());
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      Pitch pitch;
      pitch.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      for (uint8_t b : pitch.bytes) {
        if (b == 0) break;
        pitch.pixels.insert(pitch.pixels.end(), b / 16, static_cast<uint8_t>(b % 16));
      }
      pitches_[entry.path().filename().string()] = pitch;
    }
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static int At(const Pitch& p, Pixel px) {
    if (px.col < 0 || px.col >= kWidth || px.row < 0 || px.row >= kHeight) return -1;
    return p.pixels[static_cast<std::size_t>(px.row) * kWidth + px.col];
  }

  static inline fs::path dir_;
  static inline int exitStatus_ = -1;
  static inline std::map<std::string, Pitch> pitches_;
};

TEST_F(MadePitches, AtLeastThreePitchesNamedAsOnDos) {
  EXPECT_EQ(exitStatus_, 0);
  EXPECT_GE(pitches_.size(), 3u);
  for (const auto& [name, pitch] : pitches_) {
    const auto dot = name.find('.');
    ASSERT_NE(dot, std::string::npos) << name;
    EXPECT_GE(dot, 1u) << name;
    EXPECT_LE(dot, 8u) << name;
    EXPECT_EQ(name.substr(dot), ".TER") << name;
    for (char c : name.substr(0, dot)) EXPECT_TRUE(c >= 'A' && c <= 'Z') << name;
  }
}

TEST_F(MadePitches, EachIs126720PixelsEndedByTheZeroByte) {
  ASSERT_FALSE(pitches_.empty());
  for (const auto& [name, pitch] : pitches_) {
    ASSERT_FALSE(pitch.bytes.empty()) << name;
    EXPECT_EQ(pitch.pixels.size(), static_cast<std::size_t>(kWidth * kHeight)) << name;
    EXPECT_EQ(pitch.bytes.back(), 0) << name;
    // The only 0 is the last byte, and no run is empty.
    for (std::size_t i = 0; i + 1 < pitch.bytes.size(); ++i) {
      ASSERT_GE(pitch.bytes[i], 16) << name << " byte " << i;
    }
  }
}

// The touchlines, goal lines and halfway line, followed along their whole
// length a twentieth of a unit at a time, are one colour without a gap,
// and that colour differs from the ground beside them.
TEST_F(MadePitches, LinesLieWherePitchToScreenPutsThem) {
  ASSERT_FALSE(pitches_.empty());
  for (const auto& entry : pitches_) {
    const auto& name = entry.first;
    const auto& pitch = entry.second;
    const int line = At(pitch, Seen(-20, 23));
    ASSERT_GE(line, 0);
    auto follow = [&](double x0, double y0, double x1, double y1, const char* what) {
      for (int i = 0; i <= 2000; ++i) {
        const double t = i / 2000.0;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        ASSERT_EQ(At(pitch, Seen(x, y)), line) << name << " " << what << " at (" << x << ", " << y << ")";
      }
    };
    // Short of the corners, where the flags stand.
    const double shortX = kGoalLineX - 0.5, shortY = kTouchLineY - 0.5;
    follow(-shortX, kTouchLineY, shortX, kTouchLineY, "near touchline");
    follow(-shortX, -kTouchLineY, shortX, -kTouchLineY, "far touchline");
    follow(0, -kTouchLineY, 0, kTouchLineY, "halfway line");
    for (int side : {-1, 1}) {
      // Beside the goal, whose posts and net stand on the goal line; the far
      // post hides the line for a few rows behind it.
      const double g = kGoalLineX * side, area = kPenaltyAreaX * side;
      follow(g, -shortY, g, -10, "goal line");
      follow(g, kGoalPostY + 1, g, shortY, "goal line");
      follow(area, -kPenaltyAreaY, area, kPenaltyAreaY, "penalty area");
      EXPECT_EQ(At(pitch, Seen(kPenaltySpotX * side, 0)), line) << name << " penalty spot";
    }
    EXPECT_EQ(At(pitch, Seen(0, 0)), line) << name << " centre spot";
    // The ground two rows off the near touchline and a pixel off the
    // halfway line is not the line's colour.
    for (double x : {-30.0, -10.0, 15.0, 35.0}) {
      const Pixel on = Seen(x, 23);
      EXPECT_NE(At(pitch, {on.col, on.row - 2}), line) << name << " x " << x;
      EXPECT_NE(At(pitch, {on.col, on.row + 2}), line) << name << " x " << x;
    }
    for (double y : {-18.0, 14.0}) {
      const Pixel on = Seen(0, y);
      EXPECT_NE(At(pitch, {on.col - 1, on.row}), line) << name << " y " << y;
      EXPECT_NE(At(pitch, {on.col + 1, on.row}), line) << name << " y " << y;
    }
  }
}

// Each goal post stands on the goal line at y = -6 and +6 and rises to the
// crossbar at height 2, ten rows a unit, as the ball rises.
TEST_F(MadePitches, GoalPostsRiseToTheCrossbarAtHeightTwo) {
  ASSERT_FALSE(pitches_.empty());
  for (const auto& [name, pitch] : pitches_) {
    for (int side : {-1, 1}) {
      const double g = kGoalLineX * side;
      const int post = At(pitch, Seen(g, kGoalPostY, 1.0));
      for (int across : {-1, 1}) {
        const Pixel foot = Seen(g, kGoalPostY * across), top = Seen(g, kGoalPostY * across, kCrossbarZ);
        ASSERT_EQ(top.row, foot.row - 20);
        for (int row = top.row; row <= foot.row; ++row) {
          EXPECT_EQ(At(pitch, {foot.col, row}), post) << name << " post " << side << "," << across << " row " << row;
        }
      }
      for (double y : {-4.0, 0.0, 3.0}) {
        EXPECT_EQ(At(pitch, Seen(g, y, kCrossbarZ)), post) << name << " crossbar at y " << y;
      }
    }
  }
}

}  // namespace
