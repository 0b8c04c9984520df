#include "game/control/control_input.h"

#include <cmath>
#include <cstdint>

#include "game/control/computer_opponent.h"
#include "game/input/joysticks.h"
#include "game/input/team_keys.h"
#include "game/match/match_state.h"

namespace game {

namespace {

// A shorter push than this does not move the footballer.
constexpr double kDeadLength = 0.3;

// Axis k of the game port in whole steps of joyScale counts off its rest
// count. An axis whose rest count gave no scale reads as centred.
int16_t AxisSteps(int k) {
  const MatchState& m = match;
  if (m.joyScale[k] == 0) return 0;
  const auto offset = static_cast<int16_t>(m.joyRaw[k] - m.joyCentre[k]);
  return static_cast<int16_t>(offset / m.joyScale[k]);
}

// The stick replaces the vector every frame: a centred stick stops the footballer.
void SteerWithJoystick(int16_t side, int axisX, int axisY) {
  MatchState& m = match;
  m.moveY[side] = AxisSteps(axisY);
  m.moveX[side] = static_cast<int16_t>(AxisSteps(axisX) * m.viewSign);
}

// The keys add to last frame's vector, so that a held key swings the run
// round towards its direction and releasing every key keeps the run going.
void SteerWithKeys(int16_t side, const TeamKeys& keys) {
  MatchState& m = match;
  auto k = [](uint8_t code) { return static_cast<int>(match.KeyDown[code]); };
  m.moveY[side] +=
      (k(keys.downLeft) + k(keys.down) + k(keys.downRight)) - (k(keys.upLeft) + k(keys.up) + k(keys.upRight));
  m.moveX[side] += m.viewSign * (k(keys.upRight) + k(keys.right) + k(keys.downRight) - k(keys.upLeft) - k(keys.left) -
                                 k(keys.downLeft));
}

void Limit(int16_t side) {
  MatchState& m = match;
  const double length = std::sqrt(m.moveX[side] * m.moveX[side] + m.moveY[side] * m.moveY[side]);
  if (length > 1) {
    m.moveX[side] /= length;
    m.moveY[side] /= length;
  }
  if (length < kDeadLength) {
    m.moveX[side] = 0;
    m.moveY[side] = 0;
  }
}

// The last run's direction is the direction of the next kick, also after a stop.
void Remember(int16_t side) {
  MatchState& m = match;
  if (m.moveX[side] != 0 || m.moveY[side] != 0) {
    m.lastMoveX[side] = m.moveX[side];
    m.lastMoveY[side] = m.moveY[side];
  }
}

}  // namespace

void UpdateControls() {
  MatchState& m = match;
  if (m.team1UsesJoystick || m.team2UsesJoystick) ReadJoystickAxes();

  if (m.team1UsesJoystick) {
    SteerWithJoystick(+1, 0, 1);
  } else {
    SteerWithKeys(+1, kTeam1Keys);
  }

  if (!m.team2Human) {
    PlayComputerSide();
  } else if (m.team2UsesJoystick) {
    SteerWithJoystick(-1, 2, 3);
  } else {
    SteerWithKeys(-1, kTeam2Keys);
  }

  Limit(+1);
  Limit(-1);
  Remember(+1);
  Remember(-1);
}

}  // namespace game
