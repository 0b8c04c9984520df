// The window's picture path, what the player's processor pays for every
// picture it shows: the adapter's memory scanned out, the picture enlarged
// into the window by the processor and handed over to SDL. Each adapter at
// the default window (960 x 720) and at full HD, smooth (the default) and
// in sharp blocks only.
//
// Without a display SDL's dummy driver takes the picture and shows it
// nowhere, so the hand-over costs next to nothing; under Xvfb (DISPLAY set)
// the hand-over is the real one, to an X server.
//
//   build/bench_picture                      scan-out and scaling
//   DISPLAY=:150 build/bench_picture         the whole path, X included
//
// Each picture changes one byte of the adapter's memory (a picture that has
// not changed is not shown again: Screen::Stale), and `full` pictures change
// every byte, as a scrolling pitch does.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/window/screen.h"
#include "machine/pc/machine.h"
#include "machine/pc/pc.h"

namespace {

struct Adapter {
  const char* name;
  pc::DisplayMode mode;
};

constexpr Adapter kAdapters[] = {{"cga", pc::DisplayMode::Cga},
                                 {"ega", pc::DisplayMode::Ega},
                                 {"vga", pc::DisplayMode::Vga},
                                 {"hercules", pc::DisplayMode::Hercules}};

struct Size {
  const char* name;
  int width, height;
};

constexpr Size kSizes[] = {{"960x720", 960, 720}, {"1920x1080", 1920, 1080}};

uint8_t NextByte(uint32_t& x) {
  x = x * 1103515245u + 12345u;
  return static_cast<uint8_t>(x >> 16);
}

// The segment whose bytes the adapter shows.
uint16_t ShownSegment(pc::DisplayMode mode) {
  switch (mode) {
    case pc::DisplayMode::Hercules: return 0xB000;
    case pc::DisplayMode::Cga:
    case pc::DisplayMode::Text: return 0xB800;
    default: return 0xA000;
  }
}

// The machine in `mode`, its memory full of varied bytes so that no colour
// lookup stays on one entry. The EGA's planes are written all four at once
// (the map mask after a mode set).
void EnterMode(pc::DisplayMode mode) {
  pc::ResetMachine();
  switch (mode) {
    case pc::DisplayMode::Cga: pc::SetBiosVideoMode(0x04); break;
    case pc::DisplayMode::Ega: pc::SetBiosVideoMode(0x0D); break;
    case pc::DisplayMode::Vga: pc::SetBiosVideoMode(0x13); break;
    case pc::DisplayMode::Hercules:
      pc::OutPort(0x3BF, 0x01);
      pc::OutPort(0x3B8, 0x0A);
      break;
    case pc::DisplayMode::Text: break;
  }
}

// The bytes of the adapter's picture.
std::size_t ShownBytes(pc::DisplayMode mode) {
  switch (mode) {
    case pc::DisplayMode::Cga:
    case pc::DisplayMode::Text: return 0x4000;
    case pc::DisplayMode::Ega: return 8000;
    case pc::DisplayMode::Vga: return 64000;
    case pc::DisplayMode::Hercules: return 0x8000;
  }
  return 0;
}

void FillShown(pc::DisplayMode mode, uint32_t seed) {
  std::vector<uint8_t> bytes(ShownBytes(mode));
  for (uint8_t& b : bytes) b = NextByte(seed);
  pc::PokeBlock(ShownSegment(mode), 0, bytes.data(), bytes.size());
}

// The screen's window at width x height, once SDL has seen it so.
void Resize(window::Screen& screen, int width, int height) {
  SDL_SetWindowSize(screen.Window(), width, height);
  for (int tries = 0; tries < 200; ++tries) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    int w = 0, h = 0;
    SDL_GetWindowSize(screen.Window(), &w, &h);
    if (w == width && h == height) return;
    SDL_Delay(5);
  }
}

void PicturePath(benchmark::State& state, Adapter adapter, Size size, bool smooth, bool full) {
  window::Screen screen;
  std::string error;
  window::ScreenOptions options;
  options.integerScale = !smooth;
  if (!screen.Open(options, error)) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  Resize(screen, size.width, size.height);
  EnterMode(adapter.mode);
  FillShown(adapter.mode, 12345);
  screen.Redraw();
  const uint16_t segment = ShownSegment(adapter.mode);
  uint32_t seed = 777;
  uint16_t at = 0;
  for (auto _ : state) {
    if (full) {
      state.PauseTiming();
      FillShown(adapter.mode, seed++);
      state.ResumeTiming();
    } else {
      pc::PokeByte(segment, at, NextByte(seed));
      at = static_cast<uint16_t>((at + 4099) % ShownBytes(adapter.mode));
    }
    screen.Show();
  }
}

void RegisterAll() {
  for (const Adapter& adapter : kAdapters) {
    for (const Size& size : kSizes) {
      for (bool smooth : {true, false}) {
        for (bool full : {false, true}) {
          const std::string name = std::string("BM_PicturePath/") + adapter.name + "/" + size.name +
                                   (smooth ? "/smooth" : "/sharp") + (full ? "/full" : "/one-byte");
          benchmark::RegisterBenchmark(name.c_str(), PicturePath, adapter, size, smooth, full)
              ->Unit(benchmark::kMicrosecond);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // No display: SDL's driver that shows nothing, so the scan-out and the
  // scaling are still measured.
  if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 0);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_picture: %s\n", SDL_GetError());
    return 1;
  }
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
