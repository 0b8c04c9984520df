// The speaker's synthesiser, a second of sound at a time in the window's
// buffers of 512 samples: silence, a steady tone and the goal roar (a new
// pitch 145.6 times a second). "every_sample:1" is the path that looks at
// the queue and the edges for every sample, which the tests compare the
// quick one with.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "machine/sound/speaker_synth.h"

namespace {

enum Sound { kSilence, kTone, kRoar };

void BM_RenderASecond(benchmark::State& state) {
  const auto sound = static_cast<Sound>(state.range(0));
  sound::SpeakerSynth synth({.everySample = state.range(1) != 0});
  std::vector<int16_t> buffer(512);
  uint32_t x = 7;
  pc::Clock at = 0;
  if (sound == kTone) synth.Change(0, 440);
  for (auto _ : state) {
    for (int filled = 0; filled < sound::kSampleRate; filled += 512) {
      if (sound == kRoar) {
        // The changes of the next buffer, every 1/145.6 s.
        const pc::Clock end = at + static_cast<pc::Clock>(sound::SampleToClock(512));
        for (pc::Clock t = at; t < end; t += 8192) {
          x = x * 1103515245u + 12345u;
          synth.Change(t, static_cast<uint16_t>(200 + (x >> 16) % 3000));
        }
        at = end;
      }
      synth.Render(buffer.data(), buffer.size());
      benchmark::DoNotOptimize(buffer.data());
    }
  }
}

BENCHMARK(BM_RenderASecond)
    ->ArgNames({"sound", "every_sample"})
    ->ArgsProduct({{kSilence, kTone, kRoar}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
