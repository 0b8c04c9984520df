/*
 * Checks the JSON lines that the match trace hands to the host. The tests set fields of the match,
 * call the trace functions or SoundWhistle, and then compare what arrived in host.lines and
 * host.screens. Short lines are compared whole, while the long frame line is checked in pieces and
 * has its ball and x numbers parsed back to doubles.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "game/match/trace.h"
#include "match_fixture.h"
#include "game/play/play_step.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

using TraceTest = MatchTest;

TEST_F(TraceTest, TheMatchScreenCarriesAdapterNamesControlsAndPitch) {
  videoCard.adapter = AdapterEga;
  match.teamName1 = "SAY \"HI\"";
  match.teamName2 = "A\\B\x01";
  match.team1Control = 2;
  match.team2Control = 5;
  pitchList.chosen = "TRAVA.TER";
  TraceMatchScreen();
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0],
            "{\"ev\":\"screen\",\"ms\":0,\"name\":\"match\",\"adapter\":1,"
            "\"names\":[\"SAY \\\"HI\\\"\",\"A\\\\B\\u0001\"],\"controls\":[2,5],\"pitch\":\"TRAVA.TER\"}");
  EXPECT_EQ(host.screens, std::vector<std::string>{"match"});
}

TEST_F(TraceTest, WithoutTheTraceNothingIsComposedButTheScreenIsStillTold) {
  host.tracing = false;
  TraceMatchScreen();
  TraceFrame();
  SoundWhistle();
  TraceGoal(1);
  TraceWalk("walkon", 84);
  EXPECT_TRUE(host.lines.empty());
  EXPECT_EQ(host.screens, std::vector<std::string>{"match"});
}

// The text of a member's value up to the next ',' or ']' or '}'.
std::string ValueAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return "<missing>";
  // The 3 skips the key's two quotes and the colon: for poss the value starts 4 + 3 = 7 characters
  // after the opening quote.
  const std::size_t from = at + key.size() + 3;
  return line.substr(from, line.find_first_of(",]}", from) - from);
}

TEST_F(TraceTest, AFrameLineReadsBackToTheSameValues) {
  match.viewSign = -1;
  match.matchClock = 57;
  match.clockMinute = 28;
  match.clockRunning = true;
  match.scoreTeam1 = 2;
  match.scoreTeam2 = 11;
  // Thirds and tenths have no finite binary form, so a writer that dropped digits would fail the
  // exact comparison below.
  match.ballX = 1.0 / 3.0;
  match.ballY = -0.1;
  match.ballZ = 1e-7;
  match.ballVX = -4.32;
  match.liveBallX = 44;
  match.liveBallY = 22.9;
  match.ballInFlight = false;
  match.possessionSide = -1;
  // The line lists side +1 before side -1, hence [4,-9] below.
  match.controlled[+1] = 4;
  match.controlled[-1] = -9;
  match.cornerSide = 1;
  match.goalSide = -1;
  match.setPieceReady = false;
  for (int p = -11; p <= 11; ++p) {
    match.playerX[p] = p * 3.7;
    match.playerY[p] = -p / 7.0;
    // In two's complement -11 & 3 is 1, so the poses run 1,2,3,0 from figure -11 and end at 3 for
    // figure 11.
    match.pose[p] = static_cast<int16_t>(p & 3);
  }
  TraceFrame();
  ASSERT_EQ(host.lines.size(), 1u);
  const std::string& line = host.lines[0];
  // Finding the text at position 0 with rfind makes this a test of the line's beginning.
  EXPECT_EQ(line.rfind("{\"ev\":\"frame\",\"ms\":0,\"half\":2,\"clock\":57,\"minute\":28,\"running\":true,", 0), 0u)
      << line;
  EXPECT_NE(line.find("\"score\":[2,11]"), std::string::npos);
  EXPECT_NE(line.find("\"ctrl\":[4,-9]"), std::string::npos);
  EXPECT_NE(line.find("\"restart\":{\"throwIn\":0,\"corner\":1,\"goalKick\":0,\"freeKick\":0,\"penalty\":0}"),
            std::string::npos);
  EXPECT_EQ(ValueAfter(line, "flight"), "false");
  EXPECT_EQ(ValueAfter(line, "poss"), "-1");
  EXPECT_EQ(ValueAfter(line, "goal"), "-1");
  EXPECT_EQ(ValueAfter(line, "ready"), "false");
  // Every double reads back exactly.
  const std::size_t ball = line.find("\"ball\":[") + 8;
  char* end = nullptr;
  EXPECT_EQ(std::strtod(line.c_str() + ball, &end), match.ballX);
  // strtod leaves end on the comma after the number it read, so end + 1 is where the next one
  // starts.
  EXPECT_EQ(std::strtod(end + 1, &end), match.ballY);
  EXPECT_EQ(std::strtod(end + 1, &end), match.ballZ);
  EXPECT_EQ(*end, ']');
  const std::size_t xs = line.find("\"x\":[") + 5;
  // Starts on the '[' so that the first end + 1 lands on the first number. The cast only satisfies
  // strtod's char** and nothing is written through it.
  end = const_cast<char*>(line.c_str() + xs - 1);
  for (int p = -11; p <= 11; ++p) EXPECT_EQ(std::strtod(end + 1, &end), match.playerX[p]) << p;
  EXPECT_EQ(*end, ']');
  // Whole numbers stay whole numbers, in figure order -11..11.
  EXPECT_NE(line.find("\"pose\":[1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3]}"), std::string::npos) << line;
  // The value is an array, and ValueAfter stops at its first comma, so the bracket stays on.
  EXPECT_EQ(ValueAfter(line, "live"), "[44");
}

TEST_F(TraceTest, GoalWalkAndWhistleLines) {
  match.scoreTeam1 = 1;
  match.scoreTeam2 = 0;
  TraceGoal(1);
  TraceWalk("walkoff", 57);
  SoundWhistle();
  ASSERT_EQ(host.lines.size(), 3u);
  EXPECT_EQ(host.lines[0], "{\"ev\":\"goal\",\"ms\":0,\"side\":1,\"score\":[1,0]}");
  EXPECT_EQ(host.lines[1], "{\"ev\":\"walkoff\",\"ms\":0,\"half\":1,\"frames\":57}");
  EXPECT_EQ(host.lines[2], "{\"ev\":\"whistle\",\"ms\":0}");
}

}  // namespace
