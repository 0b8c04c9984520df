// One drawn match frame per adapter: 27 sprites (22 footballers, the
// referee, ball and shadow, two markers) over a loaded pitch image, the
// window copied to the adapter's video memory, the background restored;
// the same with the screen scanned out to a picture after it; and the
// building of the sprites at a match start.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/machine.h"
#include "machine/scanout/scanout.h"
#include "game/resources/sprites.h"

using namespace game;

namespace {

std::vector<uint8_t> pitchBlocks[2];
std::vector<uint8_t> spriteBlocks[39];

void Prepare(int16_t adapter) {
  pc::ResetMachine();
  videoCard.adapter = adapter;
  videoCard.profile = ProfileOf(adapter);
  SetVideoMode();
  const int16_t layout = videoCard.profile.bufferLayout;
  pitchBlocks[0].assign(layout == LayoutPacked ? 31680 : 63360, 0);
  pitchBlocks[1].assign(layout == LayoutByte ? 63360 : 0, 0);
  // Stripes of mown grass and a few lines: every byte not the same.
  for (std::size_t i = 0; i < pitchBlocks[0].size(); ++i) pitchBlocks[0][i] = static_cast<uint8_t>(i * 29 + i / 97);
  for (std::size_t i = 0; i < pitchBlocks[1].size(); ++i) pitchBlocks[1][i] = static_cast<uint8_t>(i * 31 + 5);
  pitchWindow.image[0] = pitchBlocks[0].data();
  pitchWindow.image[1] = layout == LayoutByte ? pitchBlocks[1].data() : nullptr;
  for (int s = 1; s <= 38; ++s) {
    spriteBlocks[s].assign(static_cast<std::size_t>(SpriteBlockBytes(layout)), 0);
    spriteTables.bitmaps[s] = spriteBlocks[s].data();
  }
  spriteTables.slotOfChar.Fill(0);
  const char* legend = "#.*,-+%\"$";
  for (int slot = 1; legend[slot - 1] != 0; ++slot)
    spriteTables.slotOfChar[static_cast<unsigned char>(legend[slot - 1])] = static_cast<uint8_t>(slot);
  spriteTables.colours = DefaultColourTable(layout);
  BuildSprites();
  pitchWindow.cameraPos = videoCard.profile.cameraOffset;
  pitchWindow.cameraSpeed = 0;
  pitchWindow.scrollPos = videoCard.profile.cameraOffset;
  spriteQueue.count = 0;
  match.replayCaptureOn = true;
}

// Both teams close around the ball in the middle of the window, as in a
// crowded moment of play.
void QueueMatchFrame(int frame) {
  const double drift = (frame % 8) * 0.25;
  for (int i = 1; i <= 11; ++i) {
    QueueFootballer(-18 + i * 3.1 + drift, -20 + i * 3.7, 1, 1, static_cast<int16_t>(i % 3 - 1),
                    static_cast<int16_t>(frame % 2));
    QueueFootballer(-16 + i * 3.0 - drift, -19 + i * 3.5, -1, -1, static_cast<int16_t>(i % 3 - 1),
                    static_cast<int16_t>((frame + 1) % 2));
  }
  QueueFootballer(2, 8, 3, 0, 1, 0);
  QueueBall(drift, 1, 1.5);
  QueueMarker(-15 + drift, -16);
  QueueMarker(13 - drift, 19);
}

void BM_DrawFrame(benchmark::State& state) {
  Prepare(static_cast<int16_t>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    QueueMatchFrame(frame++);
    DrawFrame(0);
  }
  benchmark::DoNotOptimize(pc::Video().generation);
  state.SetItemsProcessed(state.iterations());
}

// The drawing of a frame and the scan-out of the screen it leaves, as the
// window makes its picture of every frame.
void BM_DrawFrameAndScanOut(benchmark::State& state) {
  Prepare(static_cast<int16_t>(state.range(0)));
  scanout::Picture picture;
  int frame = 0;
  for (auto _ : state) {
    QueueMatchFrame(frame++);
    DrawFrame(0);
    scanout::ScanOut(pc::Video(), picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SpritesPaintedAndRestored(benchmark::State& state) {
  Prepare(static_cast<int16_t>(state.range(0)));
  int frame = 0, painted = 0;
  for (auto _ : state) {
    QueueMatchFrame(frame++);
    DrawSprites();
    painted = spriteQueue.count;
    RestoreBackground();
    spriteQueue.count = 0;
  }
  state.counters["sprites"] = painted;  // left after the cull
  benchmark::DoNotOptimize(pitchBlocks[0].data());
  state.SetItemsProcessed(state.iterations());
}

void BM_ShowPitchWindow(benchmark::State& state) {
  Prepare(static_cast<int16_t>(state.range(0)));
  for (auto _ : state) ShowPitchWindow();
  benchmark::DoNotOptimize(pc::Video().generation);
  state.SetItemsProcessed(state.iterations());
}

// The 38 sprites in six colourings, as every match start builds them.
void BM_BuildSprites(benchmark::State& state) {
  Prepare(static_cast<int16_t>(state.range(0)));
  for (auto _ : state) {
    BuildSprites();
    benchmark::DoNotOptimize(spriteBlocks[1].data());
  }
  state.SetItemsProcessed(state.iterations());
}

void Adapters(benchmark::internal::Benchmark* b) {
  b->ArgName("adapter");
  for (int a : {AdapterCga, AdapterEga, AdapterVga, AdapterHgc}) b->Arg(a);
}

BENCHMARK(BM_DrawFrame)->Apply(Adapters);
BENCHMARK(BM_DrawFrameAndScanOut)->Apply(Adapters);
BENCHMARK(BM_SpritesPaintedAndRestored)->Apply(Adapters);
BENCHMARK(BM_ShowPitchWindow)->Apply(Adapters);
BENCHMARK(BM_BuildSprites)->Apply(Adapters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
