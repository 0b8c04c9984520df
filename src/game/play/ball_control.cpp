#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/match/match_state.h"
#include "game/play/pitch.h"
#include "game/play/play_step.h"

namespace game {

namespace {

constexpr int16_t kGoalKickStrength = 30;
constexpr int16_t kKickStrength = 12;
constexpr int16_t kLiftLimit = 33;
constexpr double kNearestStart = 9999999;
constexpr double kDirectionalStart = 999999;
constexpr int kFoulKey = 0x21;  // F

bool AtTheBall(int16_t f, int16_t o) {
  const MatchState& m = match;
  // Without a steered footballer the side has nobody at the ball.
  if (f == 0) return false;
  if (Dist2(m.liveBallX, m.liveBallY, m.prevPlayerX[f], m.prevPlayerY[f]) >= kReach2) return false;
  if (m.liveBallZ >= kReachHeight) return false;
  // A restart of the other side's keeps him off the ball; his own is how he takes it.
  return !RestartAwardedTo(o);
}

void Carry(int16_t s, int16_t f, int16_t o) {
  MatchState& m = match;
  m.ballInFlight = false;
  m.ballZ = 0;
  m.ballVZ = 0;
  m.ballVX = m.lastMoveX[s];
  m.ballVY = m.lastMoveY[s];
  // One running direction ahead of where he heads, so the ball leads him.
  m.ballX = m.targetX[f] + m.lastMoveX[s];
  m.ballY = m.targetY[f] + m.lastMoveY[s];
  if (o == m.possessionSide) {
    // Winning the ball stops everybody, so that all pick targets for the new shape.
    for (int p = -11; p <= 11; ++p) {
      m.targetX[p] = m.prevPlayerX[p];
      m.targetY[p] = m.prevPlayerY[p];
    }
    m.newPossessionSide = s;
  }
}

void Deflect(int16_t s, int16_t f) {
  MatchState& m = match;
  m.ballInFlight = true;
  m.kickedBy = f;
  m.ballVX = -m.ballVX / 3 + Jitter(10) / 5.0;
  m.ballVY = -m.ballVY / 3 + Jitter(10) / 5.0;
  m.ballVZ = m.ballVZ / 2;
  m.newPossessionSide = s;
}

void Kick(int16_t s, int16_t f) {
  MatchState& m = match;
  m.ballInFlight = true;
  const bool goalKick = m.goalKickSide != 0;
  // Whoever kicks, the kick ends every pending restart.
  m.cornerSide = 0;
  m.throwInSide = 0;
  m.goalKickSide = 0;
  m.freeKickSide = 0;
  m.penaltySide = 0;
  m.kickedBy = f;
  m.ballX = m.targetX[f] + m.lastMoveX[s];
  m.ballY = m.targetY[f] + m.lastMoveY[s];
  int16_t strength = std::min(m.kickHold[s], kGoalKickStrength);
  if (!goalKick) strength = std::min(strength, kKickStrength);
  const int16_t lift = std::min(m.liftHold[s], kLiftLimit);
  m.ballVX = strength * m.lastMoveX[s] / 2;
  m.ballVY = strength * m.lastMoveY[s] / 2;
  // A thrown ball starts from over the head, so it drops unless lifted enough.
  m.ballVZ = m.ballVZ - m.ballZ + lift / 6.0;
  m.newPossessionSide = s;
  m.passDelay = -1;
  m.kickHold[s] = 0;
  m.liftHold[s] = 0;
}

void Foul(int16_t s, int16_t q, int16_t o) {
  MatchState& m = match;
  m.setPieceReady = false;
  m.fallen[q] = 1;
  SoundWhistle();
  // A side that fouls while it has a restart of its own loses that restart.
  // Kept, it would stand beside the other side's: then neither side could
  // play the ball, each being kept off it by the other's award, and the
  // match would never go on.
  for (int16_t* restart : {&m.throwInSide, &m.cornerSide, &m.goalKickSide, &m.freeKickSide, &m.penaltySide})
    if (*restart == s) *restart = 0;
  // Judged by where the ball is, not where the foul happened.
  if (s * m.liveBallX < -kPenaltyAreaX && std::fabs(m.liveBallY) < kPenaltyAreaY) {
    m.liveBallX = -kPenaltySpotX * s;
    m.liveBallY = 0;
    m.liveBallZ = 0;
    m.penaltySide = o;
  } else {
    m.liveBallX = m.playerX[q];
    m.liveBallY = m.playerY[q];
    m.liveBallZ = 0;
    m.freeKickSide = o;
  }
}

// Control passes to whoever stands nearest the ball among those nearer their
// own goal than the ball is, so the side can defend from behind the ball.
void SwitchToNearestGoalSide(int16_t s) {
  MatchState& m = match;
  const double ballToGoal = OwnGoalDist2(s, m.liveBallX, m.liveBallY);
  double best = kNearestStart;
  for (int n = 1; n <= 11; ++n) {
    const int16_t p = static_cast<int16_t>(n * s);
    const double toGoal = OwnGoalDist2(s, m.playerX[p], m.playerY[p]);
    if (!(toGoal < ballToGoal)) continue;
    const double d2 = Dist2(m.playerX[p], m.playerY[p], m.liveBallX, m.liveBallY);
    if (d2 < best) {
      best = d2;
      m.controlled[s] = p;
    }
  }
  m.moveX[s] = 0;
  m.moveY[s] = 0;
}

// Control passes to the team-mate who best matches the running direction:
// the offset is divided by the squared distance, so a near mate straight
// ahead wins and far ones all score about the same.
void SwitchInRunningDirection(int16_t s, int16_t f) {
  MatchState& m = match;
  double best = kDirectionalStart;
  int16_t choice = 0;
  for (int n = 1; n <= 11; ++n) {
    const int16_t p = static_cast<int16_t>(n * s);
    if (p == f) continue;
    const double dx = m.playerX[p] - m.playerX[f];
    const double dy = m.playerY[p] - m.playerY[f];
    const double d2 = dx * dx + dy * dy;
    // A mate on the very same spot has no direction from him.
    if (d2 == 0) continue;
    const double ex = m.lastMoveX[s] - dx / d2;
    const double ey = m.lastMoveY[s] - dy / d2;
    const double score = ex * ex + ey * ey;
    if (score < best) {
      best = score;
      choice = p;
    }
  }
  // A side is never left without a steered footballer.
  if (choice != 0) m.controlled[s] = choice;
  m.liftHold[s] = 0;
}

}  // namespace

void ControlledTurn(int16_t s) {
  MatchState& m = match;
  const int16_t f = m.controlled[s];
  const int16_t o = static_cast<int16_t>(-s);

  if (f != 0) {
    // He faces the way he last ran, also while standing.
    m.faceX[f] = Sign(m.lastMoveX[s]);
    m.faceY[f] = Sign(m.lastMoveY[s]);
    m.targetX[f] = m.prevPlayerX[f] + m.moveX[s];
    m.targetY[f] = m.prevPlayerY[f] + m.moveY[s];
  }

  if (AtTheBall(f, o)) {
    if (m.kickHold[s] == 0) {
      if (m.liveBallZ < kGroundHeight || std::abs(f) == 1 || m.throwInSide == s)
        Carry(s, f, o);
      else
        Deflect(s, f);
    } else if (m.setPieceReady) {
      Kick(s, f);
    }
    // Otherwise the press waits until everybody stands where the restart wants them.
    return;
  }

  if (m.kickHold[s] > 0) {
    m.kickHold[s] = 0;
    const int16_t q = m.controlled[o];
    if (Dist2(m.playerX[q], m.playerY[q], m.playerX[f], m.playerY[f]) < kReach2 || m.KeyDown[kFoulKey] != 0)
      Foul(s, q, o);
    else
      SwitchToNearestGoalSide(s);
  }

  if (m.liftHold[s] > 0) SwitchInRunningDirection(s, f);
}

}  // namespace game
