// Scan-out of whole frames to RGB: what a window or a snapshot pays for
// every picture it shows.
#include <benchmark/benchmark.h>

#include <memory>

#include "machine/scanout/scanout.h"

namespace {

// A screen full of varied bytes, so that no lookup stays on one entry.
std::unique_ptr<pc::VideoState> BusyScreen(pc::DisplayMode mode) {
  auto video = std::make_unique<pc::VideoState>();
  video->mode = mode;
  uint32_t x = 12345;
  // The state is captured by reference, so the sequence runs on from one memory into the next. The
  // byte comes from bits 16 to 23 because the low bits of such a generator cycle quickly: the
  // lowest eight repeat every 256 draws.
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return static_cast<uint8_t>(x >> 16);
  };
  // Every memory is filled whatever the mode, so one builder serves all five benchmarks.
  for (auto& b : video->b800) b = next();
  for (auto& b : video->b000) b = next();
  for (auto& b : video->vga) b = next();
  for (auto& plane : video->planes) {
    for (auto& b : plane) b = next();
  }
  return video;
}

void ScanOutFrame(benchmark::State& state, pc::DisplayMode mode) {
  auto video = BusyScreen(mode);
  scanout::Picture picture;
  // A first scan outside the timed loop takes whatever a fresh picture costs; the loop then reuses
  // the same picture.
  scanout::ScanOut(*video, picture);
  for (auto _ : state) {
    scanout::ScanOut(*video, picture, scanout::HerculesTint::Amber);
    benchmark::DoNotOptimize(picture.pixels.data());
    // Makes the compiler assume the pixels are read, so no iteration's stores can be dropped.
    benchmark::ClobberMemory();
  }
  // Items are elements of picture.pixels, so the rate reads as pixels data produced per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(picture.pixels.size()));
}

void BM_ScanOutVga(benchmark::State& state) { ScanOutFrame(state, pc::DisplayMode::Vga); }
void BM_ScanOutHercules(benchmark::State& state) { ScanOutFrame(state, pc::DisplayMode::Hercules); }
void BM_ScanOutEga(benchmark::State& state) { ScanOutFrame(state, pc::DisplayMode::Ega); }
void BM_ScanOutCga(benchmark::State& state) { ScanOutFrame(state, pc::DisplayMode::Cga); }
void BM_ScanOutText(benchmark::State& state) { ScanOutFrame(state, pc::DisplayMode::Text); }

BENCHMARK(BM_ScanOutVga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutHercules)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutEga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutCga)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanOutText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
