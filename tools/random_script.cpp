// Makes input scripts for long headless runs: the start-up screens answered,
// team 2's control chosen, and then either nobody touching team 1 or a team 1
// player who runs and kicks at random. Ctrl+M types a carriage return, which
// starts the match on every setup screen while the match itself ignores both
// keys, so the matches follow one another by themselves.
//
//   random_script <idle|random|soak> <seed> <control 1..5> <adapter c|e|v|h> <minutes> > script
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: random_script <idle|random|soak> <seed> <team 2 control 1..5> <adapter c|e|v|h> <minutes>\n"
               "  idle    nobody steers team 1\n"
               "  random  team 1 runs and kicks at random\n"
               "  soak    both teams, the fire controls, Esc, and the setup screen's keys at random\n");
}

// Lines are collected and written in time order: the script format wants
// times that never go back.
struct Script {
  std::vector<std::pair<long, std::string>> lines;
  void Line(long at, const std::string& text) { lines.emplace_back(at, text); }
  void Write() {
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, text] : lines) std::printf("%ld %s\n", at, text.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    Usage();
    return 2;
  }
  const std::string_view mode = argv[1];
  const unsigned long seed = std::strtoul(argv[2], nullptr, 10);
  const int control = std::atoi(argv[3]);
  const char adapter = argv[4][0];
  const long minutes = std::atol(argv[5]);
  if ((mode != "idle" && mode != "random" && mode != "soak") || control < 1 || control > 5 ||
      std::string_view("cevh").find(adapter) == std::string_view::npos || minutes <= 0) {
    Usage();
    return 2;
  }

  std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
  auto between = [&rng](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
  Script s;
  std::printf("# random_script %s %lu %d %c %ld\n", argv[1], seed, control, adapter, minutes);
  s.Line(100, "tap Enter");                                                   // the joystick screen
  s.Line(400, std::string("tap ") + static_cast<char>(adapter - 'a' + 'A'));  // the adapter question
  // team2Control starts at 4 and F2 steps 4, 1, 2, 3, 4; with joystick 2 it steps 4, 5.
  const int presses = control == 5 ? 1 : control % 4;
  long t = 1000;
  for (int i = 0; i < presses; ++i, t += 200) s.Line(t, "tap F2");

  const long end = minutes * 60000;
  long nextEnter = t + 500;
  // Team 1's keys: the keypad directions and its two fire controls.
  static constexpr std::string_view kTeam1Keys[] = {"KP7", "KP8", "KP9", "KP4", "KP6", "KP1", "KP2", "KP3"};
  static constexpr std::string_view kTeam2Keys[] = {"W", "E", "R", "S", "F", "X", "C", "V"};
  static constexpr std::string_view kSetupKeys[] = {"F1", "F2", "F3", "Up", "Down", "Left", "Right", "+", "-"};
  long nextMove = t + 700, nextKick = t + 900, nextOther = t + 1100;
  while (true) {
    long now = nextEnter;
    if (mode != "idle") now = std::min({nextEnter, nextMove, nextKick, nextOther});
    if (now >= end) break;
    if (now == nextEnter) {
      // Ctrl+M: Enter for the setup screen, nothing in a match.
      s.Line(now, "down Ctrl");
      s.Line(now + 10, "tap M 30");
      s.Line(now + 60, "up Ctrl");
      nextEnter = now + 2000;
    } else if (now == nextMove) {
      s.Line(now,
             std::string("tap ") + std::string(kTeam1Keys[between(0, 7)]) + " " + std::to_string(between(30, 400)));
      if (mode == "soak")
        s.Line(now + 5,
               std::string("tap ") + std::string(kTeam2Keys[between(0, 7)]) + " " + std::to_string(between(30, 400)));
      nextMove = now + between(450, 1500);
    } else if (now == nextKick) {
      // A fire press of 1 to 40 ticks of the 18.2 Hz timer.
      const long hold = between(1, 40) * 55;
      s.Line(now, std::string(between(0, 2) == 0 ? "tap Backspace " : "tap Enter ") + std::to_string(hold));
      if (mode == "soak")
        s.Line(now + 7, std::string(between(0, 1) ? "tap A " : "tap Q ") + std::to_string(between(1, 40) * 55));
      nextKick = now + hold + between(200, 3000);
    } else {
      if (mode == "soak") {
        switch (between(0, 5)) {
          case 0: s.Line(now, "tap Esc 300"); break;
          case 1: s.Line(now, "tap F 200"); break;
          case 2: s.Line(now, std::string("tap ") + std::string(kSetupKeys[between(0, 8)])); break;
          case 3:
            s.Line(now, "tap E");
            s.Line(now + 100, "type Novi Sad 1");
            s.Line(now + 1200, "tap Esc");
            break;
          default: break;
        }
      }
      nextOther = now + between(2000, 9000);
    }
  }
  s.Line(end, "quit");
  s.Write();
  return 0;
}
