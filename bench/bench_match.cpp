// A whole match between two people, headless on the virtual clock, from the
// joystick screen to the next setup screen: how many times faster than real
// time the game runs when nothing waits for the clock. "realtime_x" is the
// virtual time of the run divided by the wall time it took.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/graphics/scoreboard.h"
#include "game/match/match_loop.h"
#include "game/match/match_state.h"
#include "hosts/headless/headless_host.h"
#include "hosts/run/run_options.h"
#include "machine/pc/machine.h"

using namespace game;

namespace {

// Enter on the joystick screen, VGA, team 2 to the letter keys, start; then
// team 1 runs with the ball now and then while the rest of the match plays.
constexpr const char* kScript =
    "500 tap Enter\n"
    "1500 tap V\n"
    "2500 tap F2\n"
    "3000 tap Enter\n"
    "25000 down KP6\n"
    "28000 up KP6\n"
    "28000 tap Enter 300\n";

void BM_TwoPersonMatch(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "fudbal_bench_match";
  fs::create_directories(dir);
  const fs::path script = dir / "input.txt";
  std::ofstream(script) << kScript;
  std::error_code ec;
  fs::current_path(FUDBAL_DATA_DIR, ec);
  if (ec) {
    state.SkipWithError("the data folder is missing");
    return;
  }

  run::RunOptions options;
  options.headless = true;
  options.scriptFile = script.string();
  options.exitAtSetup = 2;

  double virtualMs = 0, wallMs = 0;
  for (auto _ : state) {
    // Every run starts from power-on with a fresh record; the machine's heap
    // is new, so the panel is allocated again.
    match = MatchState{};
    ResetRandom(0);
    scoreboardPanel.image = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int code = headless::RunHeadless(options, Main);
    const auto end = std::chrono::steady_clock::now();
    if (code != 0) {
      state.SkipWithError("the run did not end at the setup screen");
      break;
    }
    wallMs += std::chrono::duration<double, std::milli>(end - start).count();
    virtualMs += pc::ClockToMs(pc::CurrentTime());
  }
  state.counters["virtual_ms"] = benchmark::Counter(virtualMs, benchmark::Counter::kAvgIterations);
  state.counters["realtime_x"] = wallMs > 0 ? virtualMs / wallMs : 0;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_TwoPersonMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
