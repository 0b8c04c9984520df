#include "game/match/match_loop.h"

#include "game/control/computer_opponent.h"
#include "game/control/control_input.h"
#include "game/graphics/replay.h"
#include "game/graphics/scoreboard.h"
#include "game/input/joysticks.h"
#include "game/input/team_keys.h"
#include "game/input/keyboard.h"
#include "game/match/frame_step.h"
#include "game/match/kickoff.h"
#include "game/match/match_state.h"
#include "game/match/timer_tick.h"
#include "game/match/trace.h"
#include "game/match/walks.h"
#include "machine/pc/pc.h"
#include "game/play/play_step.h"
#include "game/resources/graphics_startup.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"
#include "game/setup/setup_screen.h"

namespace game {

namespace {

constexpr uint16_t kLongWhistleMs = 500;
constexpr uint16_t kWhistleGapMs = 100;
constexpr int16_t kHalfMinutes = 45;

// What owned the user timer tick before the match; put back at full time.
pc::InterruptHandler savedTimerVector = nullptr;

void ClearRestarts() {
  MatchState& m = match;
  m.throwInSide = m.cornerSide = m.goalKickSide = m.freeKickSide = m.penaltySide = 0;
  m.passDelay = -1;
}

// The whistle held for half a second, then the chant takes the speaker back.
void LongWhistle() {
  SoundWhistle();
  pc::Delay(kLongWhistleMs);
  match.crowdSoundOn = true;
}

// The kickoff whistle sounds on through the first frame, until the frame
// step lets the chant take the speaker back.
void KickOffAndPlay() {
  MatchState& m = match;
  m.TickCount = 0;
  SoundWhistle();
  m.replayCaptureOn = true;
  m.clockRunning = true;
  // A half always plays at least one frame: Esc is looked at after it.
  do {
    UpdateControls();
    FrameStep();
  } while (m.matchClock / 2 < kHalfMinutes && m.KeyDown[kEscKey] == 0);
}

// The controls the setup screen left: which teams steer with a joystick,
// and whether team 2 is a person or the computer, at which strength.
void TakeControls() {
  MatchState& m = match;
  m.team1UsesJoystick = m.team1Control == 2;
  m.team2UsesJoystick = m.team2Control == 5;
  if (m.team2Control == 1 || m.team2Control == 5) {
    m.team2Human = true;
  } else {
    m.team2Human = false;
    m.computerSkill = static_cast<int16_t>(m.team2Control - 2);
  }
}

// The computer opponent's sector maps empty for a new match.
void ClearSectorMaps() {
  MatchState& m = match;
  for (auto* grid : {&m.oppRaw, &m.oppNear, &m.passNear}) {
    for (int sx = -1; sx <= 1; ++sx) (*grid)[sx].Fill(EmptySector);
  }
  for (int sx = -1; sx <= 1; ++sx) m.passMate[sx].Fill(0);
}

void PrepareMatch() {
  MatchState& m = match;
  m.scoreTeam1 = 0;
  m.scoreTeam2 = 0;
  m.team2Human = true;
  m.setPieceReady = true;
  m.restartFreeze = false;
  m.team1ControlMax = m.joystick1Present ? 2 : 1;
  m.team2ControlMax = m.joystick2Present ? 5 : 4;

  SetupScreen();
  TakeControls();
  BuildMatchScreen();
  ClearSectorMaps();
  m.fallen.Fill(0);
  FillDampingTables();
}

void FirstHalf() {
  MatchState& m = match;
  ClearRestarts();
  PlaceForKickoff(-1);
  m.TickCount = 0;
  m.viewSign = 1;
  m.matchClock = 0;
  // The tick service is not chained: the old owner of the vector is silent
  // for the whole match.
  savedTimerVector = pc::GetVector(pc::kVectorUserTick);
  pc::SetVector(pc::kVectorUserTick, TimerTick);
  PlotClockDot(0);
  ShowScoreboard(m.teamName1, m.teamName2, m.scoreTeam1, m.scoreTeam2, HalfNumber());
  WalkOn();
  // The walk-on used the targets as walking positions.
  PlaceForKickoff(-1);
  KickOffAndPlay();

  m.replayCaptureOn = false;
  LongWhistle();
  WalkOff();
}

void SecondHalf() {
  MatchState& m = match;
  m.viewSign = -1;
  PlaceForKickoff(+1);
  m.matchClock = 0;
  PlotClockDot(0);
  ClearRestarts();
  m.setPieceReady = true;
  m.restartFreeze = false;
  ShowScoreboard(m.teamName1, m.teamName2, m.scoreTeam1, m.scoreTeam2, HalfNumber());
  WalkOn();
  PlaceForKickoff(+1);
  KickOffAndPlay();
}

void FullTime() {
  match.replayCaptureOn = false;
  for (int whistle = 1; whistle <= 3; ++whistle) {
    // The chant sounds in the gaps between the three whistles.
    if (whistle > 1) pc::Delay(kWhistleGapMs);
    LongWhistle();
  }
  WalkOff();

  pc::SetVector(pc::kVectorUserTick, savedTimerVector);
  pc::NoSound();
  RemoveKeyboard();
}

}  // namespace

void BuildMatchScreen() {
  BuildPanel();
  ResetReplay();
  LoadPitch();
  BuildSprites();
  TraceMatchScreen();
}

void Main() {
  MatchState& m = match;
  DetectJoysticks();
  GraphicsStartup();

  m.team1Control = 1;
  m.team2Control = 4;
  m.crowdBeatIndex = 1;
  m.crowdSoundOn = true;
  m.team1UsesJoystick = m.joystick1Present;
  m.team2UsesJoystick = m.joystick2Present;
  m.teamName1 = "PARTIZAN";
  m.teamName2 = "C. ZVEZDA";

  for (;;) {
    PrepareMatch();
    InstallKeyboard();
    FirstHalf();
    SecondHalf();
    FullTime();
  }
}

}  // namespace game
