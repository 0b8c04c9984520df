// The computer takes its restarts within a bounded time while the clock
// stands: long runs of the real program against it, team 1 left alone or on
// random keys, at every strength, on scripts of tools/random_script. Seeds
// 363, 714 and 1154 once held a free kick of the computer's for 93 to 190
// frames: team 1's footballers (the steered one among them) jammed in the
// ring round the ball, a corner pending besides.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "trace_reader.h"

namespace {

// The most frames of stopped clock the computer may keep its restart waiting.
constexpr int kLongestWait = 60;
constexpr int kMinutes = 30;

// The script random_script makes for these arguments.
std::string RandomScript(const std::string& arguments) {
  std::string script;
  const std::string command = std::string("'") + FUDBAL_BUILD_DIR + "/random_script' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return script;
  std::array<char, 4096> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) script.append(buffer.data(), n);
  pclose(pipe);
  return script;
}

// Team 1's own restarts may wait for ever when nobody takes them; Esc held
// every minute ends such a half, so that the run goes on to more restarts.
std::string WithEscapes(const std::string& script) {
  std::vector<std::pair<long, std::string>> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.emplace_back(std::stol(line), line);
  for (long at = 60000; at < kMinutes * 60000L; at += 60000)
    lines.emplace_back(at, std::to_string(at) + " tap Esc 400");
  // The script format wants times that never go back.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& line : lines) out += line.second + "\n";
  return out;
}

int SideWaiting(const Json& frame) {
  if (frame["running"].boolean) return 0;
  const Json& r = frame["restart"];
  for (const char* kind : {"throwIn", "corner", "goalKick", "freeKick", "penalty"})
    if (r[kind].Int() != 0) return r[kind].Int();
  return 0;
}

struct Waits {
  int restarts = 0;  // of team 2
  int longest = 0;
};

// Every stretch of frames with the clock stopped on a restart of team 2.
Waits ComputerWaits(const GameRun& run) {
  Waits w;
  int length = 0, lastHalf = 0;
  for (const Json* f : run.Events("frame")) {
    const int half = (*f)["half"].Int();
    if (half != lastHalf || SideWaiting(*f) != -1) length = 0;
    lastHalf = half;
    if (SideWaiting(*f) != -1) continue;
    if (length == 0) ++w.restarts;
    w.longest = std::max(w.longest, ++length);
  }
  return w;
}

struct Case {
  const char* mode;  // random_script's kind of team 1
  int seed;
};

class ComputerRestarts : public ::testing::TestWithParam<Case> {};

TEST_P(ComputerRestarts, NoneWaitsLongerThanTheBound) {
  int restarts = 0;
  for (int control : {2, 3, 4}) {  // the computer at skill 0, 1, 2
    const std::string arguments = std::string(GetParam().mode) + " " + std::to_string(GetParam().seed) + " " +
                                  std::to_string(control) + " v " + std::to_string(kMinutes);
    const std::string script = RandomScript(arguments);
    ASSERT_FALSE(script.empty()) << arguments;
    const GameRun run = RunGame(WithEscapes(script), "");
    ASSERT_EQ(run.exitCode, 0) << arguments << "\n" << run.stderrText;
    const Waits w = ComputerWaits(run);
    EXPECT_LE(w.longest, kLongestWait) << arguments;
    std::printf("%s: %d restarts of team 2, the longest wait %d frames\n", arguments.c_str(), w.restarts, w.longest);
    restarts += w.restarts;
  }
  // The runs must have given the computer restarts to take at all.
  EXPECT_GT(restarts, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComputerRestarts,
                         ::testing::Values(Case{"idle", 1}, Case{"random", 4}, Case{"random", 10}, Case{"random", 21},
                                           Case{"random", 363}, Case{"random", 714}, Case{"random", 1154}),
                         [](const auto& tested) {
                           return std::string(tested.param.mode) + std::to_string(tested.param.seed);
                         });

}  // namespace
