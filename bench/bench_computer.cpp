// The computer opponent's work in one frame: the chase (22 squared
// distances) and, with the ball at its footballer's feet, the sector map
// and the choice of move. The positions come from real kickoffs shuffled by
// a fixed pattern, so the grids see crowded and empty sectors alike.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <utility>

#include "game/control/computer_opponent.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"

using namespace game;

namespace {

struct Position {
  PerFigure<double> x, y;
  double ballX, ballY;
};

std::array<Position, 64> MakePositions() {
  std::array<Position, 64> positions{};
  match = MatchState{};
  ResetRandom(7);
  for (Position& p : positions) {
    PlaceForKickoff(-1);
    for (int i = -11; i <= 11; ++i) {
      p.x[i] = match.targetX[i];
      p.y[i] = match.targetY[i];
    }
    p.ballX = Jitter(40);
    p.ballY = Jitter(20);
  }
  return positions;
}

void Place(const Position& p, bool atFeet) {
  for (int i = -11; i <= 11; ++i) {
    match.playerX[i] = p.x[i];
    match.playerY[i] = p.y[i];
  }
  match.controlled[-1] = -9;
  if (atFeet) {
    match.liveBallX = p.x[-9] + 0.5;
    match.liveBallY = p.y[-9];
  } else {
    match.liveBallX = p.ballX;
    match.liveBallY = p.ballY;
  }
  match.liveBallZ = 0;
}

void BM_PlayComputerSide(benchmark::State& state) {
  const auto positions = MakePositions();
  const bool atFeet = state.range(0) != 0;
  match.computerSkill = 2;
  match.passDelay = -1;
  std::size_t i = 0;
  for (auto _ : state) {
    // Putting the figures back costs a few dozen stores, small beside the
    // work measured; pausing the timer would cost more than both.
    Place(positions[i++ % positions.size()], atFeet);
    PlayComputerSide();
    benchmark::DoNotOptimize(std::as_const(match.moveX[-1]));  // read-only, as in bench_play
  }
}
BENCHMARK(BM_PlayComputerSide)->Arg(0)->ArgName("atFeet")->Arg(1);

}  // namespace

BENCHMARK_MAIN();
