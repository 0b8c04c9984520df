// The play step alone, frame after frame of a running match: both sides run
// for the ball and kick it by a fixed pattern, so the ball flies, bounces,
// goes out, is thrown in, and goals and fouls happen. One iteration is one
// frame; goals are followed by the kickoff placement as in a match.
//
// The pattern is cruder than a person: now and then it leaves a restart that
// nobody can take (say, an unsteered footballer on the spot, boxed in by the
// taker). After 300 frames of that the pattern starts again from a kickoff;
// "stalls" counts how often.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "game/match/kickoff.h"
#include "game/match/match_state.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

using namespace game;

namespace {

void StartMatch() {
  match = MatchState{};
  FillDampingTables();
  ResetRandom(0);
  PlaceForKickoff(-1);
  match.clockRunning = true;
}

// Each side's steered footballer runs at the live ball; at the ball he
// kicks towards the goal he attacks every few frames, with a strength and
// lift that cycle; now and then in open play a lift press away from the
// ball switches.
void SteerSide(int16_t s, uint32_t frame) {
  MatchState& m = match;
  const int16_t f = m.controlled[s];
  const double dx = m.liveBallX - m.playerX[f];
  const double dy = m.liveBallY - m.playerY[f];
  int16_t sx = Sign(dx), sy = Sign(dy);
  // Walked into somebody last frame: step round him, as a person would.
  const bool blocked =
      (m.moveX[s] != 0 || m.moveY[s] != 0) && m.playerX[f] == m.prevPlayerX[f] && m.playerY[f] == m.prevPlayerY[f];
  if (blocked) {
    constexpr int16_t kRoundX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    constexpr int16_t kRoundY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const uint32_t way = (frame * 3 + (s > 0 ? 0u : 4u)) % 8;
    sx = kRoundX[way];
    sy = kRoundY[way];
  }
  const double len = (sx != 0 && sy != 0) ? 0.71 : 1;
  m.moveX[s] = sx * len;
  m.moveY[s] = sy * len;
  const bool atBall = dx * dx + dy * dy < kReach2;
  const uint32_t phase = frame + (s > 0 ? 0u : 5u);
  if (atBall && phase % 3 == 0) {
    // Towards the goal he attacks, and away from a touch line he stands near.
    m.lastMoveX[s] = s * 0.71;
    if (std::fabs(m.liveBallY) > 15)
      m.lastMoveY[s] = -SignNonZero(m.liveBallY) * 0.71;
    else
      m.lastMoveY[s] = ((phase / 3) % 3 == 0 ? -0.71 : 0.71);
    m.kickHold[s] = static_cast<int16_t>(4 + phase % 9);
    m.liftHold[s] = static_cast<int16_t>((phase % 4) * 5);
  } else {
    if (m.moveX[s] != 0 || m.moveY[s] != 0) {
      m.lastMoveX[s] = m.moveX[s];
      m.lastMoveY[s] = m.moveY[s];
    }
    const int16_t awarded = Sign(m.throwInSide + m.cornerSide + m.goalKickSide + m.freeKickSide + m.penaltySide);
    if (!atBall && !RestartPending() && phase % 17 == 0) m.liftHold[s] = 3;
    // Far from his own side's restart: a tap hands the ball to a nearer one.
    if (awarded == s && dx * dx + dy * dy > 100 && phase % 10 == 0) m.kickHold[s] = 1;
  }
}

void BM_PlayStep(benchmark::State& state) {
  StartMatch();
  uint32_t frame = 0;
  int64_t goals = 0, outs = 0, fouls = 0, stalls = 0;
  int pendingFrames = 0;
  for (auto _ : state) {
    SteerSide(1, frame);
    SteerSide(-1, frame);
    const bool stopped = match.throwInSide || match.cornerSide || match.goalKickSide;
    const bool fouled = match.freeKickSide || match.penaltySide;
    BeginFrame();
    PlayStep();
    // Read-only: handed a writable double, gcc's DoNotOptimize may store a
    // garbled value back into the ball, and the match measured goes astray.
    benchmark::DoNotOptimize(std::as_const(match.ballX));
    if (!stopped && (match.throwInSide || match.cornerSide || match.goalKickSide)) ++outs;
    if (!fouled && (match.freeKickSide || match.penaltySide)) ++fouls;
    if (match.goalSide != 0) {
      ++goals;
      PlaceForKickoff(static_cast<int16_t>(-match.goalSide));  // the side that conceded kicks off
      match.goalSide = 0;
    }
    pendingFrames = RestartPending() ? pendingFrames + 1 : 0;
    if (pendingFrames > 300) {
      ++stalls;
      pendingFrames = 0;
      match.throwInSide = match.cornerSide = match.goalKickSide = match.freeKickSide = match.penaltySide = 0;
      match.setPieceReady = true;
      match.restartFreeze = false;
      PlaceForKickoff(-1);
    }
    ++frame;
  }
  state.counters["goals"] = benchmark::Counter(static_cast<double>(goals));
  state.counters["outs"] = benchmark::Counter(static_cast<double>(outs));
  state.counters["fouls"] = benchmark::Counter(static_cast<double>(fouls));
  state.counters["stalls"] = benchmark::Counter(static_cast<double>(stalls));
}
BENCHMARK(BM_PlayStep)->Iterations(200000)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
