// The computer playing team 2. It plays through the same controls a person
// has: the move vector of side -1 and the two fire-hold words, written as if
// the buttons had been held that many ticks. Side -1 defends x = +45 and
// attacks the goal at x = -45.
#include "game/control/computer_opponent.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/match/match_state.h"
#include "game/play/pitch.h"

namespace game {

namespace {

// tan^2(22.5 degrees) to four places: each sector is 45 degrees wide,
// centred on an axis or a diagonal.
constexpr double kSectorBorder = 0.1716;

// A cell above this holds nobody: squared distances on a pitch of 90 x 46
// units stay far below it.
constexpr double kNobodyThere = 100000.0;

// No opponent nearer than about 7.07 units in the direction's cone.
constexpr double kDribbleRoom = 50.0;

// A figure nearer than this (squared) to the computer's runner, and ahead of
// him, stands in his way to the ball.
constexpr double kInTheWay = 4.0;

// Numbers the eight directions so that opposite directions have opposite
// numbers; [sx][sy].
constexpr SectorGrid<int16_t> SectorCode = {{{
    {{{1, 2, 3}}},
    {{{4, 0, -4}}},
    {{{-3, -2, -1}}},
}}};

// How far the direction (i, j) leads from the goal sector (gx, gy); lower is
// better, and straight away from the goal is worst of all.
int16_t DirectionScore(int16_t i, int16_t j, Sector goal) {
  if (SectorCode[i][j] == -SectorCode[goal.sx][goal.sy]) return 4;
  return static_cast<int16_t>(std::abs(i - goal.sx) + std::abs(j - goal.sy));
}

double SquaredDistanceToLiveBall(int16_t p) {
  return Dist2(match.liveBallX, match.liveBallY, match.playerX[p], match.playerY[p]);
}

// The footballer of side -1 who should go for the ball: the nearest to it
// among those nearer their own goal centre than the ball is. When nobody is
// goal-side (a ball lying between the goalkeeper and his goal line), the
// nearest of all goes, so that the side always steers somebody.
int16_t ChooseChaser() {
  const double goalBall = OwnGoalDist2(-1, match.liveBallX, match.liveBallY);
  double best = 9999999.0;
  int16_t chaser = 0;
  for (int16_t i = -1; i >= -11; --i) {
    const double fromGoal = OwnGoalDist2(-1, match.playerX[i], match.playerY[i]);
    if (fromGoal < goalBall) {
      const double e = SquaredDistanceToLiveBall(i);
      if (e < best) {
        best = e;
        chaser = i;
      }
    }
  }
  if (chaser != 0) return chaser;
  for (int16_t i = -1; i >= -11; --i) {
    const double e = SquaredDistanceToLiveBall(i);
    if (e < best) {
      best = e;
      chaser = i;
    }
  }
  return chaser;
}

// Each outer sector takes the nearest opponent of its own and of its two
// neighbours in the ring: a cone of 135 degrees.
void SmoothOuterSectors(const SectorGrid<double>& raw, SectorGrid<double>& w) {
  struct Neighbours {
    Sector cell, a, b;
  };
  constexpr Neighbours kRing[8] = {
      {{-1, -1}, {-1, 0}, {0, -1}}, {{-1, 1}, {-1, 0}, {0, 1}}, {{1, 1}, {1, 0}, {0, 1}},  {{1, -1}, {1, 0}, {0, -1}},
      {{0, -1}, {1, -1}, {-1, -1}}, {{0, 1}, {1, 1}, {-1, 1}},  {{1, 0}, {1, 1}, {1, -1}}, {{-1, 0}, {-1, 1}, {-1, -1}},
  };
  for (const Neighbours& n : kRing) {
    double v = raw[n.cell.sx][n.cell.sy];
    v = std::min(v, raw[n.a.sx][n.a.sy]);
    v = std::min(v, raw[n.b.sx][n.b.sy]);
    w[n.cell.sx][n.cell.sy] = v;
  }
}

// The shot rule aims at the attacked goal line; a footballer more than half
// a unit beyond it has no meaningful distance left, so he counts as on it.
int16_t DistanceToAttackedGoalLine(double px) {
  const auto n = static_cast<int16_t>(std::lround(px + kGoalLineX));
  return n < 0 ? int16_t{0} : n;
}

// Run c round a figure in his way: only the part of the run that does not
// lead into him is kept, or, with him dead ahead, the run turns square.
// With nobody in the way the run stays exactly as the rules made it.
void RunRound(int16_t c) {
  MatchState& m = match;
  double vx = m.moveX[-1];
  double vy = m.moveY[-1];
  bool turned = false;
  for (int16_t q = -11; q <= 11; ++q) {
    const double qx = m.playerX[q] - m.playerX[c];
    const double qy = m.playerY[q] - m.playerY[c];
    const double d2 = qx * qx + qy * qy;
    const double ahead = qx * vx + qy * vy;
    if (q == c || d2 >= kInTheWay || d2 == 0 || ahead <= 0) continue;
    turned = true;
    vx -= ahead / d2 * qx;
    vy -= ahead / d2 * qy;
    if (vx * vx + vy * vy < 1e-9) {
      vx = -qy;
      vy = qx;
    }
  }
  if (!turned) return;
  const double length = std::sqrt(vx * vx + vy * vy);
  m.moveX[-1] = vx / length;
  m.moveY[-1] = vy / length;
}

// The team-mate nearest to c, never c himself.
int16_t NearestTeamMate(int16_t c) {
  double best = kNobodyThere;
  int16_t mate = c;
  for (int16_t i = -1; i >= -11; --i) {
    const double d2 = Dist2(match.playerX[i], match.playerY[i], match.playerX[c], match.playerY[c]);
    if (i != c && d2 < best) {
      best = d2;
      mate = i;
    }
  }
  return mate;
}

// Counted up to just past the patience, so that it never runs over.
void CountTheWait() {
  int16_t& wait = match.computerRestartWait;
  wait = RestartAwardedTo(-1) ? std::min<int16_t>(static_cast<int16_t>(wait + 1), kRestartPatience + 1) : int16_t{0};
}

// Once its restart has waited long enough, a taker with the ball and no kick
// asked for plays it: along the pass he has chosen, or to the nearest mate.
void EndTheWait(int16_t c) {
  MatchState& m = match;
  if (m.computerRestartWait <= kRestartPatience || m.kickHold[-1] != 0) return;
  if (m.moveX[-1] == 0 && m.moveY[-1] == 0) {
    const int16_t mate = NearestTeamMate(c);
    m.moveX[-1] = m.playerX[mate] - m.playerX[c];
    m.moveY[-1] = m.playerY[mate] - m.playerY[c];
  }
  m.kickHold[-1] = static_cast<int16_t>(m.computerSkill + 8);
  m.liftHold[-1] = m.throwInSide < 0 ? 12 : 0;
}

}  // namespace

Sector SectorOf(double dx, double dy) {
  const double ax = dx * dx;
  const double ay = dy * dy;
  Sector s;
  s.sx = kSectorBorder * ay > ax ? int16_t{0} : Sign(dx);
  s.sy = kSectorBorder * ax > ay ? int16_t{0} : Sign(dy);
  return s;
}

void PlayComputerSide() {
  CountTheWait();
  const int16_t c = match.controlled[-1];
  const double d = SquaredDistanceToLiveBall(c);

  if (d > kReach2 || (match.liveBallZ > kReachHeight && match.throwInSide >= 0)) {
    const int16_t chaser = ChooseChaser();
    match.controlled[-1] = chaser;
    match.moveX[-1] = match.liveBallX - match.playerX[chaser];
    match.moveY[-1] = match.liveBallY - match.playerY[chaser];
    // At a restart of his own nobody else may play the ball, and a figure
    // standing in his way would keep him off it for ever: he goes round.
    if (RestartAwardedTo(-1)) RunRound(chaser);
    return;
  }

  // The ball is at his feet: survey the other 21 footballers by sector.
  const double px = match.playerX[c];
  const double py = match.playerY[c];

  SectorGrid<double> w;
  for (int16_t sx = -1; sx <= 1; ++sx)
    for (int16_t sy = -1; sy <= 1; ++sy) w[sx][sy] = EmptySector;

  for (int16_t i = 1; i <= 11; ++i) {
    const double dx = match.playerX[i] - px;
    const double dy = match.playerY[i] - py;
    const Sector s = SectorOf(dx, dy);
    const double e = dx * dx + dy * dy;
    if (w[s.sx][s.sy] > e) w[s.sx][s.sy] = e;
  }
  match.oppRaw = w;
  SmoothOuterSectors(match.oppRaw, w);

  for (int16_t sx = -1; sx <= 1; ++sx)
    for (int16_t sy = -1; sy <= 1; ++sy) match.passMate[sx][sy] = 0;
  match.oppNear = w;

  // A team-mate is a pass target only when strictly nearer than every
  // opponent in his sector and its two neighbours.
  for (int16_t i = -11; i <= -1; ++i) {
    if (i == c) continue;
    const double dx = match.playerX[i] - px;
    const double dy = match.playerY[i] - py;
    const Sector s = SectorOf(dx, dy);
    const double e = dx * dx + dy * dy;
    if (w[s.sx][s.sy] > e) {
      w[s.sx][s.sy] = e;
      match.passMate[s.sx][s.sy] = i;
    }
  }
  match.passNear = w;

  match.oppNear[0][0] = 0;
  match.passMate[0][0] = 0;
  ChooseComputerMove(px, py);
  EndTheWait(c);
}

void ChooseComputerMove(double px, double py) {
  const int16_t skill = match.computerSkill;
  const bool ownThrowIn = match.throwInSide < 0;
  const Sector goal = SectorOf(-kGoalLineX - px, -py);

  int16_t best = 99;
  match.moveX[-1] = 0;
  match.moveY[-1] = 0;
  double passDist = 0;

  for (int16_t i = -1; i <= 1; ++i) {
    if (!(std::abs(px + i) < kGoalLineX)) continue;
    for (int16_t j = -1; j <= 1; ++j) {
      if (!(std::abs(py + j) < kTouchLineY) && !ownThrowIn) continue;
      const int16_t score = DirectionScore(i, j, goal);

      if (match.oppNear[i][j] > kDribbleRoom && score < best && !ownThrowIn) {
        match.moveX[-1] = i;
        match.moveY[-1] = j;
        match.kickHold[-1] = 0;
        match.liftHold[-1] = 0;
        best = score;
      }

      if (match.passMate[i][j] < 0 &&
          ((score - 1 == best && match.passNear[i][j] > passDist) || score <= best || ownThrowIn)) {
        passDist = match.passNear[i][j];
        const int16_t m = match.passMate[i][j];
        match.moveX[-1] = match.playerX[m] - px;
        match.moveY[-1] = match.playerY[m] - py;
        if (match.passDelay < 0) {
          match.kickHold[-1] = static_cast<int16_t>(skill + 8);
        } else {
          match.passDelay = static_cast<int16_t>(match.passDelay - 1);
        }
        match.liftHold[-1] = ownThrowIn ? 12 : 0;
        best = static_cast<int16_t>(score - 1);
      }
    }
  }

  // Shots at the centre of the goal, then at either side of it.
  const int16_t n = DistanceToAttackedGoalLine(px);
  struct Target {
    double ty, ay;
  };
  constexpr Target kTargets[3] = {{0, 0}, {-kGoalPostY, -5}, {kGoalPostY, 5}};
  for (const Target& t : kTargets) {
    const Sector s = SectorOf(-kGoalLineX - px, t.ty - py);
    const bool shoot =
        match.oppNear[s.sx][s.sy] > kNobodyThere || (match.oppRaw[s.sx][s.sy] > kNobodyThere && Random(n) == 0);
    if (shoot) {
      match.moveX[-1] = -kGoalLineX - px;
      match.moveY[-1] = t.ay - py;
      match.kickHold[-1] = static_cast<int16_t>(skill + n / 2 + Random(4));
      match.liftHold[-1] = 10;
    }
  }

  // Set pieces of side -1, each replacing everything before it.
  if (match.freeKickSide < 0 && px < -20 && std::abs(-kGoalLineX - px) > std::abs(py)) {
    match.moveX[-1] = (-kGoalLineX - px) + Jitter(3);
    if (Sign(match.playerY[1]) == Sign(py)) {
      // The goalkeeper stands on the kicker's side: aim at the far half.
      match.moveY[-1] = -py - SignNonZero(py) * std::sqrt(static_cast<double>(Random(36)));
      const auto m = static_cast<int16_t>(std::lround(3 * (px + kGoalLineX)));
      match.kickHold[-1] = static_cast<int16_t>(skill + m / 5 + Random(4));
      match.liftHold[-1] = static_cast<int16_t>(Jitter(3) + 10);
    } else {
      match.moveY[-1] = -py + SignNonZero(py) * std::sqrt(static_cast<double>(Random(36)));
      match.kickHold[-1] = static_cast<int16_t>(skill + n / 2 + Random(4));
      match.liftHold[-1] = static_cast<int16_t>(Jitter(3) + 12);
    }
  }
  if (match.cornerSide < 0) {
    match.moveY[-1] = -match.liveBallY;
    match.moveX[-1] = Jitter(10) + 10;
    match.kickHold[-1] = static_cast<int16_t>(Jitter(2) + skill + 10);
    match.liftHold[-1] = static_cast<int16_t>(Jitter(2) + 10);
  }
  if (match.penaltySide < 0) {
    match.moveX[-1] = Jitter(1) - 11;
    const int16_t side = Sign(Jitter(20));  // drawn before the distance across
    match.moveY[-1] = std::sqrt(static_cast<double>(Random(36))) * side;
    match.kickHold[-1] = static_cast<int16_t>(skill + Random(3) + 8);
    match.liftHold[-1] = static_cast<int16_t>(Jitter(3) + 12);
  }
  if (match.goalKickSide < 0) {
    match.moveY[-1] = -match.liveBallY + Jitter(15);
    match.moveX[-1] = -40;
    match.kickHold[-1] = static_cast<int16_t>(Jitter(2) + skill + 24);
    match.liftHold[-1] = static_cast<int16_t>(Jitter(3) + 30);
  }
}

}  // namespace game
