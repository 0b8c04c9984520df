// A clean match record for one play phase at a time: the damping tables as a
// match start fills them, the random source from its start, everybody parked
// far from the centre of the pitch and standing on his target.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "game/match/match_state.h"
#include "machine/pc/machine.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

using namespace game;

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    match = MatchState{};
    FillDampingTables();
    ResetRandom();
    pc::ResetMachine();
    // Team 1 along the far touch line in its own half, team 2 along the near
    // one in the other, the referee off the pitch: nobody near the centre.
    for (int n = 1; n <= 11; ++n) {
      Put(n, -40 + 3 * n, -20);
      Put(-n, 40 - 3 * n, 20);
    }
    Put(0, 0, -30);
    match.controlled[1] = 11;
    match.controlled[-1] = -11;
    match.lastMoveX[1] = 1;
    match.lastMoveX[-1] = -1;
  }

  // Figure p standing at (x, y): now, at the start of the frame and on his target.
  static void Put(int p, double x, double y) {
    match.playerX[p] = match.prevPlayerX[p] = match.targetX[p] = x;
    match.playerY[p] = match.prevPlayerY[p] = match.targetY[p] = y;
  }

  static void Ball(double x, double y, double z, double vx = 0, double vy = 0, double vz = 0, bool inFlight = true) {
    match.ballX = match.liveBallX = x;
    match.ballY = match.liveBallY = y;
    match.ballZ = match.liveBallZ = z;
    match.ballVX = vx;
    match.ballVY = vy;
    match.ballVZ = vz;
    match.ballInFlight = inFlight;
  }

  // One frame of play as the frame step runs it.
  static void Frame() {
    BeginFrame();
    PlayStep();
  }
};
