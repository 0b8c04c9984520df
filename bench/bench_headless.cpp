// How fast virtual time runs in a headless idle wait: a game that does
// nothing but wait for timer ticks, as the game does between frames.
#include <benchmark/benchmark.h>

#include "game/match/timer_tick.h"
#include "hosts/headless/headless_host.h"
#include "hosts/run/run_options.h"
#include "machine/pc/pc.h"

using namespace game;

namespace {

int ticks = 0;
int ticksWanted = 0;
uint16_t divisor = 0;

void CountTick() { ++ticks; }

void WaitForTicks() {
  ticks = 0;
  pc::SetVector(pc::kVectorUserTick, CountTick);
  if (divisor != 0) SetTimerDivisor(divisor);
  while (ticks < ticksWanted) pc::WaitForInterrupt();
}

// state.range(0): ticks a run; state.range(1): the timer divisor (0 = the
// BIOS's 65536, 18.2 ticks a second; kRoarDivisor = the goal roar's 145.65).
void BM_HeadlessIdleTicks(benchmark::State& state) {
  ticksWanted = static_cast<int>(state.range(0));
  divisor = static_cast<uint16_t>(state.range(1));
  run::RunOptions options;
  options.headless = true;
  options.maxMs = 100'000'000;
  int64_t total = 0;
  for (auto _ : state) {
    const int code = headless::RunHeadless(options, WaitForTicks);
    if (code != 0) state.SkipWithError("the run did not end cleanly");
    total += ticks;
  }
  state.SetItemsProcessed(total);
  state.counters["virtual_s_per_s"] = benchmark::Counter(
      static_cast<double>(total) * (divisor ? divisor : 65536) / 1193182.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessIdleTicks)->Args({65536, 0})->Args({524288, kRoarDivisor})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
