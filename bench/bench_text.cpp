// Loading a pitch file on each layout, and the text drawing of the
// scoreboard: a team name, and the whole scoreboard after a goal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/graphics/pitch_window.h"
#include "game/graphics/scoreboard.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "machine/pc/machine.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// pitchWindow.image points into these, so they must outlive the drawing calls, and Prepare sets
// the pointers again after each assign.
std::vector<uint8_t> pitchBlocks[2];

// Mown stripes of the two greens, white lines every so often, a dark band
// at the top: runs of every length, as a painted pitch has them.
std::vector<uint8_t> MakePitchFile() {
  std::vector<uint8_t> pixels;
  for (int row = 0; row < 176; ++row)
    for (int x = 0; x < 720; ++x) {
      // Stripes 40 pixels wide that lean left by one pixel every two rows: x = 39 is colour 2 on
      // row 0 but colour 10 on row 2.
      uint8_t k = ((x + row / 2) / 40) % 2 ? 10 : 2;
      if (row < 12) k = 8;
      if (x % 120 == row % 7 || row == 40 || row == 170) k = 15;
      pixels.push_back(k);
    }
  std::vector<uint8_t> file;
  // Run-length coding over the flat pixel list, so a run may cross a row end. The count sits in
  // the high four bits and the colour in the low four, hence the cap of 15: 40 pixels of colour 10
  // become 250, 250, 170.
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t n = 1;
    while (n < 15 && i + n < pixels.size() && pixels[i + n] == pixels[i]) ++n;
    file.push_back(static_cast<uint8_t>(n * 16 + pixels[i]));
    i += n;
  }
  // A run byte is at least 16, so zero cannot be mistaken for one and marks the end.
  file.push_back(0);
  return file;
}

// Keeps the whole process in a temporary folder for as long as it lives. The old folder is
// recorded by a member initialiser, which runs before the constructor body moves away.
struct Directory {
  fs::path previous = fs::current_path(), path;
  Directory() {
    std::string pattern = (fs::temp_directory_path() / "fudbal-bench-text-XXXXXX").string();
    path = mkdtemp(pattern.data());
    fs::current_path(path);
    const std::vector<uint8_t> file = MakePitchFile();
    // The unnamed stream closes at the end of the statement, so the file is complete before a load
    // reads it.
    std::ofstream("BENCH.TER", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  ~Directory() {
    // Moves out first, so that the folder being removed is not the current one.
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void Prepare(int16_t adapter) {
  pc::ResetMachine();
  videoCard.adapter = adapter;
  videoCard.profile = ProfileOf(adapter);
  SetVideoMode();
  const int16_t layout = videoCard.profile.bufferLayout;
  // The image is 720 x 176 = 126720 pixels: 31680 bytes hold it at two bits a pixel, 63360 at
  // four, and the byte layout fills both blocks of 63360.
  pitchBlocks[0].assign(layout == LayoutPacked ? 31680 : 63360, 0);
  pitchBlocks[1].assign(layout == LayoutByte ? 63360 : 0, 0);
  pitchWindow.image[0] = pitchBlocks[0].data();
  pitchWindow.image[1] = layout == LayoutByte ? pitchBlocks[1].data() : nullptr;
  for (std::size_t i = 0; i < spriteTables.font.size(); ++i) spriteTables.font[i] = static_cast<uint8_t>(i * 37 + 11);
  spriteTables.colours = DefaultColourTable(layout);
  // The reset renews the machine's heap, so a panel pointer from an earlier benchmark must not
  // survive it.
  scoreboardPanel.image = nullptr;
  ComputeClockDots();
  scoreboardPanel.clockDots = 0;
}

void BM_LoadPitch(benchmark::State& state) {
  Directory dir;
  const auto adapter = static_cast<int16_t>(state.range(0));
  Prepare(adapter);
  pitchList.chosen = "BENCH.TER";
  for (auto _ : state) {
    pitchList.loaded.clear();  // or the load is skipped
    LoadPitch();
    benchmark::DoNotOptimize(pitchWindow.image[0][12345]);
  }
  state.SetLabel(adapter == AdapterCga ? "CGA" : (adapter == AdapterEga ? "EGA" : "VGA"));
  state.SetItemsProcessed(state.iterations() * 720 * 176);  // pixels
}
BENCHMARK(BM_LoadPitch)->Arg(AdapterCga)->Arg(AdapterEga)->Arg(AdapterVga)->Unit(benchmark::kMicrosecond);

void BM_DrawTextOutlinedName(benchmark::State& state) {
  const auto adapter = static_cast<int16_t>(state.range(0));
  Prepare(adapter);
  for (auto _ : state)
    DrawTextOutlined(31, 8, 70, videoCard.profile.textColour, videoCard.profile.textBackColour, "CRVENA ZVEZDA");
  state.SetLabel(adapter == AdapterCga ? "CGA" : (adapter == AdapterEga ? "EGA" : "VGA"));
}
BENCHMARK(BM_DrawTextOutlinedName)->Arg(AdapterCga)->Arg(AdapterEga)->Arg(AdapterVga)->Unit(benchmark::kMicrosecond);

void BM_ShowScoreboard(benchmark::State& state) {
  const auto adapter = static_cast<int16_t>(state.range(0));
  Prepare(adapter);
  // Prepare left the panel null, so it is built before the 31 dots are plotted; both steps stay
  // outside the timing.
  BuildPanel();
  for (int16_t i = 0; i <= 30; ++i) PlotClockDot(i);
  for (auto _ : state) ShowScoreboard("PARTIZAN", "CRVENA ZVEZDA", 2, 1, 2);
  state.SetLabel(adapter == AdapterCga ? "CGA" : (adapter == AdapterEga ? "EGA" : "VGA"));
}
BENCHMARK(BM_ShowScoreboard)->Arg(AdapterCga)->Arg(AdapterEga)->Arg(AdapterVga)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
