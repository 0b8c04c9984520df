// MatchState: the one global record that every part of the game reads and
// writes. Members are read and written directly; the routine that gives a
// member its value lives with the part of the game that owns it.
//
// Coordinates are pitch units: x along the pitch (goal lines at -45 and +45),
// y across it (touchlines at -23 and +23), z the ball's height. Team 1
// (side +1) always defends the goal at x = -45. Speeds are units per frame.
#pragma once

#include "game/game_side.h"

#include <cstdint>
#include <string>

#include "game/match/indexed.h"

namespace game {

struct MatchState {
  // ---- the 23 figures: index -11..11, sign = side, 1 = goalkeeper, 0 = referee
  PerFigure<double> playerX, playerY;
  PerFigure<double> prevPlayerX, prevPlayerY;  // position at the start of the frame
  PerFigure<double> targetX, targetY;          // the point the figure heads for
  PerFigure<int16_t> faceX, faceY;             // -1..1, chooses the sprite's view
  PerFigure<int16_t> pose;                     // 0/1 running steps, 2 thrower, 4 lying
  PerFigure<int16_t> fallen;                   // nonzero for one play step: drawn lying

  // ---- the ball
  double ballX = 0, ballY = 0, ballZ = 0;              // the simulated (drawn) ball
  double prevBallX = 0, prevBallY = 0, prevBallZ = 0;  // at the start of the frame
  double ballVX = 0, ballVY = 0, ballVZ = 0;
  double liveBallX = 0, liveBallY = 0,
         liveBallZ = 0;  // the ball as play sees it (the restart spot while one is pending)
  bool ballInFlight = false;
  int16_t kickedBy = 0;  // who kicked or deflected the ball in this frame, 0 = nobody
  int16_t possessionSide = 1;
  int16_t newPossessionSide = 1;  // working value of one play step

  // ---- per side: index -1..1, element 0 unused
  PerSide<int16_t> controlled;                    // the steered footballer
  PerSide<int16_t> kickHoldCount, liftHoldCount;  // ticks the fire control has been held so far
  PerSide<int16_t> kickHold, liftHold;            // length of the last completed press; 0 = none waiting
  PerSide<double> moveX, moveY;                   // desired running direction
  PerSide<double> lastMoveX, lastMoveY;           // last nonzero running direction: the kick direction

  // ---- teams
  std::string teamName1, teamName2;  // at most 30 characters
  int16_t scoreTeam1 = 0, scoreTeam2 = 0;
  int16_t team1Control = 1;  // 1 keypad keys, 2 joystick 1
  int16_t team2Control = 4;  // 1 letter keys, 2..4 computer of skill 0..2, 5 joystick 2
  int16_t team1ControlMax = 1, team2ControlMax = 4;
  bool team1UsesJoystick = false, team2UsesJoystick = false;
  bool team2Human = true;
  int16_t computerSkill = 0;

  // ---- clock, half and events
  int16_t viewSign = 1;    // +1 first half, -1 second: display mirror factor
  int16_t matchClock = 0;  // frames of running play in this half
  int16_t clockMinute = 0;
  bool clockRunning = false;
  int16_t goalSide = 0;  // the side that has just conceded, 0 = no goal
  int16_t throwInSide = 0, cornerSide = 0, goalKickSide = 0, freeKickSide = 0, penaltySide = 0;
  int16_t passDelay = -1;
  bool setPieceReady = true;
  bool restartFreeze = false;

  // ---- shared with the interrupt handlers (each a whole byte or word)
  int16_t TickCount = 0;
  bool crowdSoundOn = true;
  int16_t crowdBeatIndex = 1;  // 1..36
  bool replayCaptureOn = false;

  // ---- input devices
  std::array<uint8_t, 128> KeyDown{};  // held-key flags by scan code (set 1)
  bool joystick1Present = false, joystick2Present = false;
  std::array<int16_t, 4> joyRaw{}, joyCentre{}, joyScale{};  // axes: A x, A y, B x, B y

  // ---- damping per sub-step, filled at every match start: index 1..40
  Indexed<double, 1, 40> dampRoot09, dampRoot08;

  // ---- sector map of the computer opponent, [sx][sy]
  SectorGrid<double> oppRaw, oppNear, passNear;
  SectorGrid<int16_t> passMate;
  // Frames side -1 has had a restart of its own waiting, counted up to just
  // past the computer's patience.
  int16_t computerRestartWait = 0;
};

// Frames a restart of the computer's (side -1) may wait before it is taken
// whatever stands in its way: a throw-in, corner or goal kick stops the
// clock until the kick, and without this a thrower who sees no free
// team-mate would stand with the ball for ever (and a free-kick taker with
// room to run would run with it, the restart still waiting).
constexpr int16_t kRestartPatience = 24;

extern MatchState match;

// The half being played, 1 or 2, as the scoreboard and the trace number it.
inline int16_t HalfNumber() { return static_cast<int16_t>((3 - match.viewSign) / 2); }

// One shared source of uniform whole numbers 0..n-1 (0 for n <= 0), never
// seeded from the clock: runs that take the same course draw the same numbers.
int16_t Random(int16_t n);
// Restart the sequence (program start state is seed 0).
void ResetRandom(uint32_t seed = 0);

// Random(2a + 1) - a: uniform in -a..a; Jitter(0) still draws one number.
int16_t Jitter(int16_t a);

// -1, 0 or +1.
constexpr int16_t Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// +1 if v > 0, otherwise -1 (also for 0).
constexpr int16_t SignNonZero(double v) { return v > 0 ? 1 : -1; }

}  // namespace game
