#include "game/match/timer_tick.h"

#include <cstdint>

#include "game/input/joysticks.h"
#include "game/input/team_keys.h"
#include "game/match/indexed.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"

namespace game {

namespace {

// The crowd's chant, one entry a tick: 0 silence, 1 a 50 Hz tone, 2 a 40 Hz
// tone. Each beat is a 50 Hz tick followed by a 40 Hz one.
constexpr Indexed<int16_t, 1, 36> CrowdBeat = {{{
    1, 2, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0,  //
    1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,  //
}}};

// The four fire controls in the order they are timed each tick.
struct FireControl {
  int16_t side;
  bool kick;       // fire control 1 (kick), else fire control 2 (lift)
  int16_t button;  // JoystickButton number when the side steers with its stick
  uint8_t key;     // scan code otherwise
};
constexpr FireControl kFireControls[] = {
    {+1, true, 1, kTeam1Keys.kick},   // stick A second button
    {+1, false, 0, kTeam1Keys.lift},  // stick A first button
    {-1, true, 3, kTeam2Keys.kick},   // stick B second button
    {-1, false, 2, kTeam2Keys.lift},  // stick B first button
};

// Counts the roar handler's calls: every eighth one is a tick of the normal
// rate. Never reset, so the phase runs on from one goal to the next.
int16_t roarDivider = 0;

}  // namespace

void TimerTick() {
  MatchState& m = match;
  m.TickCount = static_cast<int16_t>(m.TickCount + 1);

  for (const FireControl& c : kFireControls) {
    // Only the joystick flag chooses the source: a computer team 2 still has
    // its hold words driven by A and Q.
    const bool joystick = c.side > 0 ? m.team1UsesJoystick : m.team2UsesJoystick;
    const bool held = joystick ? JoystickButton(c.button) != 0 : m.KeyDown[c.key] != 0;
    int16_t& count = c.kick ? m.kickHoldCount[c.side] : m.liftHoldCount[c.side];
    int16_t& latch = c.kick ? m.kickHold[c.side] : m.liftHold[c.side];
    if (held) {
      count = static_cast<int16_t>(count + 1);
    } else if (count > 0) {
      // The length of a press is known only when it ends.
      latch = count;
      count = 0;
    }
  }

  // While a whistle sounds the chant keeps both its tone and its place.
  if (m.crowdSoundOn) {
    switch (CrowdBeat[m.crowdBeatIndex]) {
      case 0: pc::NoSound(); break;
      case 1: pc::Tone(50); break;
      case 2: pc::Tone(40); break;
      default: break;
    }
    m.crowdBeatIndex = static_cast<int16_t>(m.crowdBeatIndex + 1);
    if (m.crowdBeatIndex > 36) m.crowdBeatIndex = 1;
  }
}

void ResetTimerTick() { roarDivider = 0; }

void CrowdRoarTick() {
  MatchState& m = match;
  roarDivider = static_cast<int16_t>(roarDivider + 1);
  // The timer runs eight times faster during the roar; the frame pacing
  // still needs its 18.2 ticks a second.
  if ((roarDivider & 7) == 0) m.TickCount = static_cast<int16_t>(m.TickCount + 1);
  pc::Tone(static_cast<uint16_t>(150 + Random(150)));
}

void SetTimerDivisor(uint16_t divisor) {
  pc::OutPort(pc::kPortTimerControl, pc::kTimer0SquareWave);
  pc::OutPort(pc::kPortTimer0, static_cast<uint8_t>(divisor & 0xFF));
  pc::OutPort(pc::kPortTimer0, static_cast<uint8_t>(divisor >> 8));
}

}  // namespace game
