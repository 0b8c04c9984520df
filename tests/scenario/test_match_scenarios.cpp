// Whole matches of the real program, headless, each driven by an input
// script and checked through its trace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "trace_reader.h"

namespace {

// Enter ends the joystick screen, V answers the adapter question, one F2
// gives team 2 to the letter keys (4 wraps to 1 without joysticks), Enter
// starts the match. The run ends when the next setup screen begins.
constexpr const char* kTwoPeople =
    "500 tap Enter\n"
    "1500 tap V\n"
    "2500 tap F2\n"
    "3000 tap Enter\n";
constexpr const char* kUntilNextSetup = "--exit-at-setup 2";

// The frames of one half of the nth match of the run (1 = the first).
std::vector<const Json*> FramesOfHalf(const GameRun& run, int half, int matchNo = 1) {
  std::vector<const Json*> frames;
  int matches = 0;
  for (const Json& e : run.events) {
    if (e["ev"].text == "screen" && e["name"].text == "match") ++matches;
    if (matches == matchNo && e["ev"].text == "frame" && e["half"].Int() == half) frames.push_back(&e);
  }
  return frames;
}

// Where an event stands in the trace, for checking the order of things.
std::size_t IndexOf(const GameRun& run, const Json* e) { return static_cast<std::size_t>(e - run.events.data()); }

double FigureX(const Json& frame, int p) { return frame["x"][static_cast<std::size_t>(p + 11)].number; }

class IdleMatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run = new GameRun(RunGame(kTwoPeople, kUntilNextSetup)); }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static GameRun* run;
};
GameRun* IdleMatch::run = nullptr;

TEST_F(IdleMatch, RunsToTheNextSetupScreenWithAWellFormedTrace) {
  EXPECT_EQ(run->exitCode, 0) << run->stderrText;
  EXPECT_TRUE(run->bad.empty()) << run->bad.front();
  std::vector<std::string> screens;
  for (const Json* s : run->Events("screen")) screens.push_back(s->operator[]("name").text);
  EXPECT_EQ(screens, (std::vector<std::string>{"joystick", "adapter", "setup", "match", "setup"}));
  const Json& match = *run->Events("screen")[3];
  EXPECT_EQ(match["adapter"].Int(), 2);
  ASSERT_EQ(match["names"].items.size(), 2u);
  EXPECT_EQ(match["names"][0].text, "PARTIZAN");
  EXPECT_EQ(match["names"][1].text, "C. ZVEZDA");
  EXPECT_EQ(match["controls"][0].Int(), 1);
  EXPECT_EQ(match["controls"][1].Int(), 1);
  EXPECT_NE(match["pitch"].text.find(".TER"), std::string::npos) << match["pitch"].text;
}

TEST_F(IdleMatch, EachHalfPlays90FramesOfRunningPlay) {
  for (int half : {1, 2}) {
    const auto frames = FramesOfHalf(*run, half);
    ASSERT_FALSE(frames.empty()) << half;
    int last = 0;
    for (const Json* f : frames) {
      const int clock = (*f)["clock"].Int();
      // The clock counts only frames of running play, one at a time.
      EXPECT_TRUE(clock == last || clock == last + 1) << "half " << half << " clock " << clock;
      EXPECT_EQ((*f)["minute"].Int(), clock / 2);
      EXPECT_EQ((*f)["x"].items.size(), 23u);
      EXPECT_EQ((*f)["pose"].items.size(), 23u);
      last = clock;
    }
    EXPECT_EQ(last, 90) << half;
    // The half ends in the frame that reaches minute 45.
    EXPECT_EQ((*frames.back())["clock"].Int(), 90);
    EXPECT_EQ((*frames[frames.size() - 2])["clock"].Int(), 89);
    EXPECT_EQ((*frames.front())["clock"].Int(), 1);
    EXPECT_EQ((*frames.front())["score"][0].Int(), 0);
  }
}

TEST_F(IdleMatch, WalksAndWhistlesFrameEachHalf) {
  const auto walkons = run->Events("walkon");
  const auto walkoffs = run->Events("walkoff");
  const auto whistles = run->Events("whistle");
  ASSERT_EQ(walkons.size(), 2u);
  ASSERT_EQ(walkoffs.size(), 2u);
  // Kickoff, half time, kickoff, and three at full time.
  ASSERT_EQ(whistles.size(), 6u);
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ((*walkons[h])["half"].Int(), h + 1);
    EXPECT_EQ((*walkons[h])["frames"].Int(), 84);
    EXPECT_EQ((*walkoffs[h])["half"].Int(), h + 1);
    const auto frames = FramesOfHalf(*run, h + 1);
    ASSERT_FALSE(frames.empty());
    // Walk-on, kickoff whistle, the frames, the closing whistle(s), walk-off.
    EXPECT_LT(IndexOf(*run, walkons[h]), IndexOf(*run, whistles[h * 2]));
    EXPECT_LT(IndexOf(*run, whistles[h * 2]), IndexOf(*run, frames.front()));
    EXPECT_LT(IndexOf(*run, frames.back()), IndexOf(*run, whistles[h * 2 + 1]));
    EXPECT_LT(IndexOf(*run, whistles.back()), IndexOf(*run, walkoffs.back()));
    EXPECT_LT(IndexOf(*run, whistles[h * 2 + 1]), IndexOf(*run, walkoffs[h]));
  }
  // The three full-time whistles: 500 ms each with 100 ms of chant between.
  const double gap1 = (*whistles[4])["ms"].number - (*whistles[3])["ms"].number;
  const double gap2 = (*whistles[5])["ms"].number - (*whistles[4])["ms"].number;
  EXPECT_NEAR(gap1, 600, 1);
  EXPECT_NEAR(gap2, 600, 1);
}

TEST_F(IdleMatch, Team1KicksOffTheFirstHalfAndTeam2TheSecond) {
  const auto first = FramesOfHalf(*run, 1);
  const auto second = FramesOfHalf(*run, 2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const Json& a = *first.front();
  const Json& b = *second.front();
  EXPECT_EQ(a["ctrl"][0].Int(), 11);
  EXPECT_EQ(a["ctrl"][1].Int(), -11);
  EXPECT_EQ(b["ctrl"][0].Int(), 11);
  EXPECT_EQ(b["ctrl"][1].Int(), -11);
  // Team 1's centre forward has the ball; team 2's waits 10 units back.
  EXPECT_EQ(a["poss"].Int(), 1);
  EXPECT_LT(std::fabs(FigureX(a, 11) - a["ball"][0].number), 3);
  EXPECT_GT(FigureX(a, -11), 7);
  // In the second half the other way round.
  EXPECT_EQ(b["poss"].Int(), -1);
  EXPECT_LT(std::fabs(FigureX(b, -11) - b["ball"][0].number), 3);
  EXPECT_LT(FigureX(b, 11), -7);
}

TEST(EscapeHeld, EndsEachHalfAfterItsFirstFrameWithWhistlesAndWalkOffs) {
  // Held from the walk-on of the first half, after the match's keyboard
  // handler is in: never released.
  const GameRun run = RunGame(std::string(kTwoPeople) + "5000 down Esc\n", kUntilNextSetup);
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(FramesOfHalf(run, 1).size(), 1u);
  EXPECT_EQ(FramesOfHalf(run, 2).size(), 1u);
  EXPECT_EQ(run.Events("whistle").size(), 6u);
  const auto walkoffs = run.Events("walkoff");
  ASSERT_EQ(walkoffs.size(), 2u);
  EXPECT_EQ((*walkoffs[0])["half"].Int(), 1);
  EXPECT_EQ((*walkoffs[1])["half"].Int(), 2);
  EXPECT_EQ(run.Events("walkon").size(), 2u);
  EXPECT_EQ(run.Events("screen").back()->operator[]("name").text, "setup");
}

// Team 1's centre forward takes the ball round team 2's, runs at the goal
// along y = -4 and, still running, shoots from 31 units with a full-strength
// kick that beats the goalkeeper coming out. The run key is let go during the
// goal sequence; the kickoff placement stops the run. After the match, Enter
// on the setup screen starts a second one, which nobody touches.
class ScriptedAttack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run = new GameRun(RunGame(std::string(kTwoPeople) + "22000 down KP9\n"
                                                        "23300 up KP9\n"
                                                        "23300 down KP6\n"
                                                        "28700 down Enter\n"
                                                        "29400 up Enter\n"
                                                        "35000 up KP6\n"
                                                        "150000 tap Enter\n",
                              "--exit-at-setup 3"));
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  static GameRun* run;
};
GameRun* ScriptedAttack::run = nullptr;

TEST_F(ScriptedAttack, AGoalIsCountedAndTheConcedingSideKicksOff) {
  const GameRun& game = *ScriptedAttack::run;
  EXPECT_EQ(game.exitCode, 0) << game.stderrText;
  const auto goals = game.Events("goal");
  ASSERT_EQ(goals.size(), 1u);
  const Json& goal = *goals[0];
  EXPECT_EQ(goal["side"].Int(), 1);
  EXPECT_EQ(goal["score"][0].Int(), 1);
  EXPECT_EQ(goal["score"][1].Int(), 0);

  // The frame that saw the ball in the net: team 2 conceded, not yet counted.
  const std::size_t at = IndexOf(game, goals[0]);
  const Json* before = nullptr;
  const Json* after = nullptr;
  const Json* replay = nullptr;
  for (std::size_t i = at; i-- > 0;) {
    if (game.events[i]["ev"].text == "frame") {
      before = &game.events[i];
      break;
    }
    if (game.events[i]["ev"].text == "replay") replay = &game.events[i];
  }
  for (std::size_t i = at + 1; i < game.events.size() && after == nullptr; ++i) {
    if (game.events[i]["ev"].text == "frame") after = &game.events[i];
  }
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  ASSERT_NE(replay, nullptr) << "the replay comes between the goal and its count";
  EXPECT_EQ((*before)["goal"].Int(), -1);
  EXPECT_EQ((*before)["score"][0].Int(), 0);
  EXPECT_GT((*before)["ball"][0].number, 45);
  EXPECT_LE(std::fabs((*before)["ball"][1].number), 6);

  // Three frames of the ball dropping, ten of the scorers walking back and
  // the replay, each 4 ticks long while the roar runs the timer 8 times faster.
  const double frames = 13 + (*replay)["frames"].number;
  const double tickMs = 65536 * 1000.0 / 1193182;
  EXPECT_NEAR(goal["ms"].number - (*before)["ms"].number, frames * 4 * tickMs, tickMs);

  // The next frame: the score shown, team 2 at the ball and team 1's centre
  // forward back from it.
  EXPECT_EQ((*after)["goal"].Int(), 0);
  EXPECT_EQ((*after)["score"][0].Int(), 1);
  EXPECT_EQ((*after)["score"][1].Int(), 0);
  EXPECT_EQ((*after)["ctrl"][0].Int(), 11);
  EXPECT_EQ((*after)["ctrl"][1].Int(), -11);
  EXPECT_EQ((*after)["poss"].Int(), -1);
  EXPECT_LT(std::fabs((*after)["ball"][0].number), 2);
  EXPECT_LT(FigureX(*after, 11), -7);
  EXPECT_LT(std::fabs(FigureX(*after, -11) - (*after)["ball"][0].number), 3);

  // The goal does not shorten the half: it still runs to 90 frames of play.
  const auto first = FramesOfHalf(game, 1);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ((*first.back())["clock"].Int(), 90);
  EXPECT_EQ((*first.back())["score"][0].Int(), 1);
}

TEST_F(ScriptedAttack, TheNextMatchKeepsNamesAndControlsButNotTheScore) {
  EXPECT_EQ(run->exitCode, 0) << run->stderrText;
  std::vector<const Json*> matches;
  for (const Json* s : run->Events("screen")) {
    if ((*s)["name"].text == "match") matches.push_back(s);
  }
  ASSERT_EQ(matches.size(), 2u);
  for (const char* key : {"adapter", "pitch"}) {
    EXPECT_EQ((*matches[1])[key].number, (*matches[0])[key].number) << key;
    EXPECT_EQ((*matches[1])[key].text, (*matches[0])[key].text) << key;
  }
  for (std::size_t i : {0u, 1u}) {
    EXPECT_EQ((*matches[1])["names"][i].text, (*matches[0])["names"][i].text);
    EXPECT_EQ((*matches[1])["controls"][i].Int(), 1);
  }
  const auto last = FramesOfHalf(*run, 2, 1);
  const auto next = FramesOfHalf(*run, 1, 2);
  ASSERT_FALSE(last.empty());
  ASSERT_FALSE(next.empty());
  EXPECT_EQ((*last.back())["score"][0].Int(), 1);
  EXPECT_EQ((*next.front())["score"][0].Int(), 0);
  EXPECT_EQ((*next.front())["score"][1].Int(), 0);
  EXPECT_EQ((*next.front())["poss"].Int(), 1);
  EXPECT_EQ(FramesOfHalf(*run, 2, 2).size(), 90u);
}

}  // namespace
