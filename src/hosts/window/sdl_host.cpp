#include "hosts/window/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/run/file_path.h"
#include "hosts/run/input_events.h"
#include "hosts/run/live_input.h"
#include "hosts/run/match_result.h"
#include "hosts/run/quoted.h"
#include "hosts/run/run_session.h"
#include "hosts/window/event_wait.h"
#include "hosts/window/game_controllers.h"
#include "hosts/window/keyboard_input.h"
#include "hosts/run/real_clock.h"
#include "hosts/window/screen.h"
#include "hosts/window/speaker_output.h"
#include "hosts/window/tick_batch.h"
#include "hosts/window/user_files.h"
#include "hosts/window/window_controls.h"
#include "hosts/window/window_settings.h"
#include "machine/pc/machine.h"

namespace window {
namespace {

// At most about 70 pictures a second, the refresh of a VGA monitor; the
// memory changes far more often while the game draws a frame.
constexpr pc::Clock kPresentInterval = pc::kPitHz / 70;
// How often the system's events are looked at, at most, and while a
// joystick is plugged in, at least. Each look is a handful of system calls
// (the display connection, the joystick hot-plug watch), and the game waits
// up to eight times in a tick's worth of time during a goal's roar; a key is
// seen at most this much later, far less than a frame of play.
constexpr pc::Clock kLookInterval = pc::MsToClock(4);
constexpr std::chrono::milliseconds kRealLookInterval{4};
// While paused the window still answers: a redraw, the pause key again.
constexpr int kPausedLookMs = 100;
// A quit the machine has not reached this long after it was due (it stands
// waiting for the other player's word) ends the run from here; a machine
// that is only behind its clock gets there far sooner.
constexpr pc::Clock kCloseGrace = pc::MsToClock(1000);
// A watched game skips the waits for a screen's first key up to this much
// before the key, which is then seen at its own pace.
constexpr pc::Clock kSkipUntil = pc::MsToClock(400);
// How long "the kept game has ended" stays before the window closes.
constexpr auto kEndShown = std::chrono::seconds(2);

void NoWindow(std::string reason) {
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  if (reason.empty()) reason = "no display";
  std::fprintf(stderr, "fudbal: cannot open a window (%s); run with --headless for a run without one\n",
               reason.c_str());
}

// Whether SDL_VIDEODRIVER (one name or a list split by commas) names driver.
bool AskedFor(const std::string& driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked == nullptr) return false;
  std::istringstream names(asked);
  for (std::string name; std::getline(names, name, ',');)
    if (name == driver) return true;
  return false;
}

// SDL's video start tries every driver, and some of the system's libraries
// they load talk on stderr ("XDG_RUNTIME_DIR is invalid" from Wayland's
// when there is no session): that is kept off the terminal, where the
// game's own line says what went wrong.
// (Windows has no such libraries: nothing is kept off there.)
class QuietStderr {
 public:
  QuietStderr() {
#ifndef _WIN32
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  ~QuietStderr() {
    if (saved_ < 0) return;
#ifndef _WIN32
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
#endif
  }

 private:
  int saved_ = -1;
};

bool StartVideo() {
  QuietStderr quiet;
  return SDL_Init(SDL_INIT_VIDEO) == 0;
}

// Why there is no window when SDL found no display: one that is named but
// cannot be reached is told as such.
std::string NoDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* display = std::getenv(name);
    if (display != nullptr && *display != '\0') {
      return std::string("the display ") + display + " named by " + name + " cannot be reached";
    }
  }
  return "no display";
}

// Without a display SDL falls back on its video drivers that show nothing,
// and the game would sit there unseen, waiting for keys that cannot come.
// Such a driver is taken only when asked for by name. Empty: a real display.
std::string DriverShowingNothing() {
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current != nullptr ? current : "";
  if ((driver == "offscreen" || driver == "dummy") && !AskedFor(driver)) return driver;
  return {};
}

// The close button, Alt+F4 (the window manager's close) or the system's
// quit; F10 is the window's own key, seen by WindowControls.
bool Closes(const SDL_Event& event) {
  return event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

// SDL connects to the session bus as it starts. With none known, the D-Bus
// library would launch one for this display (a fork and an exec of
// dbus-launch, milliseconds of the start-up, and where it is installed a
// bus left running after the game) which holds none of the services SDL
// asks it for (the screen saver, an input method): an address that is
// refused at once stands in. A session's own bus is used as it is.
void LaunchNoSessionBus() {
#ifndef _WIN32
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 0);
#endif
}

// As SDL starts, libX11 reads the locale's Compose table (thousands of
// lines, the dead keys of the name editor), some 5 ms of the start-up,
// unless it finds the table compiled in a cache. Where the player keeps
// none, a folder of the game's stands in: libX11 writes the table there
// once and checks it against the table's file every time.
void CacheComposeTable() {
#ifndef _WIN32
  if (const auto folder = ComposeCacheFolder()) setenv("XCOMPOSECACHE", folder->c_str(), 0);
#endif
}

class WindowedHost final : public run::SessionHost {
 public:
  WindowedHost(run::RunSession& session, const run::RealClock& clock, Screen& screen, SpeakerOutput& speaker,
               WindowControls& controls, const ScancodeMap& keyMap, bool watching, bool pairsTicks)
      : SessionHost(session),
        clock_(clock),
        screen_(screen),
        events_(screen.Window()),
        speaker_(speaker),
        controls_(controls),
        keyMap_(keyMap),
        watching_(watching),
        pairsTicks_(pairsTicks) {}

  pc::Clock Now() override { return ticks_.Now(clock_.Now()); }

  void Sleep(pc::Clock until) override {
    EndIfAsked(Now());
    const pc::Clock now = Now();
    // An event already waiting is handled first, at the next poll.
    if (now >= until || havePending_) return;
    // The window was closed while the game waits with interrupts off: the
    // quit cannot be delivered, so the run ends here. A machine behind its
    // clock (it was running fast) is still on its way to the quit.
    if (closing_ && pc::CurrentTime() >= quitDue_) throw pc::ProgramExit{0};
    pc::Clock wake = session_.LiveWake(until);
    if (closing_) wake = std::min(wake, quitDue_);
    if (!closing_ && screen_.Stale()) wake = std::min(wake, lastPresent_ + kPresentInterval);
    if (wake <= now || TakenEarly(until, wake)) return;
    if (clock_.Rate() == 0) {
      // Paused: nothing is due until the player goes on.
      if (SDL_WaitEventTimeout(&pending_, kPausedLookMs) == 1) havePending_ = true;
      lastLook_ = clock_.Now();
      return;
    }
    const auto wakeAt = clock_.TimePointOf(wake);
    // Whole milliseconds up: a wait cut short by the fraction would wake the
    // thread twice for every tick, the second time to sleep the rest.
    const auto realMs = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - run::RealClock::Steady::now());
    if (SDL_NumJoysticks() > 0) {
      // With a joystick present SDL's wait looks for events every
      // millisecond; looking every few milliseconds costs a quarter as much.
      std::this_thread::sleep_until(clock_.TimePointOf(std::min(wake, lastLook_ + kLookInterval)));
      if (clock_.Now() - lastLook_ >= kLookInterval) LookAtEvents();
    } else if (realMs >= kRealLookInterval) {
      // Woken early by any event: the machine polls, then sleeps again. A
      // wait that ran out saw no event come in all along.
      const int ms = static_cast<int>(std::min<int64_t>(realMs.count(), 1000));
      if (events_.Wait(pending_, ms)) havePending_ = true;
      lastLook_ = clock_.Now();
    } else {
      // A short wait, or the last fraction of a millisecond, so that a tick
      // is delivered at its time: the next poll looks at the events if due.
      std::this_thread::sleep_until(wakeAt);
    }
    ticks_.Woke();
  }

  void PollInput() override {
    EndIfAsked(Now());
    // A quit the machine has not reached in time (it waits for the other
    // player's word) ends the run here.
    if (closing_ && Now() >= quitDue_ + kCloseGrace) throw pc::ProgramExit{0};
    batch_.clear();
    due_ = run::LiveDue(Now());
    if (clock_.Now() - lastLook_ >= kLookInterval) LookAtEvents();
    if (havePending_) {
      havePending_ = false;
      Handle(pending_);
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event);
    keyboard_.EndBatch();
    if (controls_.TakeQuit()) Close();
    if (controls_.Paused() != wasPaused_) {
      // Keys let go during the pause must not stay held: the game sees
      // every key released when it stops, and nothing until it goes on.
      wasPaused_ = controls_.Paused();
      if (!closing_) keyboard_.ReleaseAll(due_, batch_);
    }
    controls_.UpdateTitle();
    if (!closing_) controllers_.Flush(due_, batch_);
    if (watching_) DropPlayersInput();
    session_.PostLiveBatch(batch_, due_);
    if (skipWait_) SkipWait();
    if (!closing_) PostScript();
    PresentIfDue();
    speaker_.Idle();
  }

  void SpeakerChanged(pc::Clock when, uint16_t hz) override {
    speaker_.Change(when, hz);
    SessionHost::SpeakerChanged(when, hz);
  }

  // The game's trace lines are always taken, for the match's result; they
  // go on to the trace file only when there is one.
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override {
    const bool wasPlaying = results_.Playing();
    const std::optional<run::MatchResult> before = results_.Last();
    results_.Line(line);
    if (results_.Playing() && !wasPlaying) controls_.SetResult({});
    if (results_.Last() != before) controls_.SetResult(run::ResultText(*results_.Last()));
    if (session_.Tracing()) session_.TraceLine(line);
  }

  void ScreenBegins(pc::Screen screen) override {
    SessionHost::ScreenBegins(screen);
    skipWait_ = watching_ && (screen == pc::Screen::Joystick || screen == pc::Screen::Setup);
  }

  void CloseControllers() { controllers_.CloseAll(); }
  // The player closed the window (rather than the game ending by itself).
  bool Closed() const { return closing_; }
  const std::optional<run::MatchResult>& LastResult() const { return results_.Last(); }
  // A run ended by closing the window ends at its quit, as the recording
  // of it played back does.
  pc::Clock EndTime() const { return closing_ ? std::min(quitDue_, pc::CurrentTime()) : pc::CurrentTime(); }

 private:
  // A game played back is watched: the player's keys and sticks are not
  // its input, and a key pressed says so.
  void DropPlayersInput() {
    const bool keys = std::any_of(batch_.begin(), batch_.end(),
                                  [](const pc::InputEvent& ev) { return ev.kind == pc::InputEvent::Kind::ScanCode; });
    std::erase_if(batch_, [](const pc::InputEvent& ev) { return ev.kind != pc::InputEvent::Kind::Quit; });
    if (keys) controls_.Say("watching a kept game: the game's keys do nothing (F10 ends)");
  }

  // A fast timer's tick taken in the wake-up just had (TickBatch): only
  // for the machine's own interrupt at real pace. A network game keeps
  // both machines at the real clock.
  bool TakenEarly(pc::Clock until, pc::Clock wake) {
    if (!pairsTicks_ || wake != until || closing_ || clock_.Rate() != 1) return false;
    return ticks_.TakeEarly(clock_.Now(), wake);
  }

  // Script input is posted ahead of its time; what is posted and not yet
  // due is near.
  void PostScript() {
    const pc::Clock horizon = Now() + run::RunSession::kScriptLead;
    if (session_.NextScriptDue() <= horizon) postedUntil_ = horizon;
    session_.PostScriptInput(horizon);
  }

  // Until a screen's first key is near, the watched game runs fast.
  void SkipWait() {
    const pc::Clock next = session_.NextScriptDue();
    const bool far = next != run::RunSession::kNever && Now() > postedUntil_ && next - Now() > kSkipUntil;
    controls_.Skip(far && !closing_);
    if (!far) skipWait_ = false;
  }

  // A key of the player's as the key it plays as (remapped keys).
  void PlayerKey(SDL_KeyboardEvent key) {
    key.keysym.scancode = keyMap_[key.keysym.scancode];
    keyboard_.Key(key, due_, batch_);
  }

  // Moves what the system has for the window, the keyboard and the
  // controllers into SDL's queue.
  void LookAtEvents() {
    SDL_PumpEvents();
    lastLook_ = clock_.Now();
  }

  void PresentIfDue() {
    if (closing_ || !screen_.Stale()) return;
    const pc::Clock now = Now();
    if (now - lastPresent_ < kPresentInterval * std::max(1, clock_.Rate())) return;
    screen_.Show();
    lastPresent_ = now;
  }

  // The window closes: the speaker falls silent at once, and the run ends
  // with a quit that the machine delivers in its place after everything
  // before it, so that a recording ends the same way. A paused or fast
  // clock goes at real time again, so that the quit comes at once.
  void Close() {
    if (closing_) return;
    closing_ = true;
    speaker_.Stop();
    controls_.Closing();
    quitDue_ = due_;
    batch_.push_back(run::QuitAt(due_));
  }

  void Handle(const SDL_Event& event) {
    if (Closes(event)) {
      Close();
      return;
    }
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (!closing_) screen_.Redraw();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          controls_.FocusLost();
          if (!closing_) keyboard_.ReleaseAll(due_, batch_);
          break;
        default: break;
      }
      return;
    }
    if (closing_) return;
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (controls_.Key(event.key) || controls_.Paused()) return;
        PlayerKey(event.key);
        return;
      case SDL_TEXTINPUT: keyboard_.Text(event.text.text, batch_); return;
      default: controllers_.Handle(event, due_, batch_); return;
    }
  }

  const run::RealClock& clock_;
  Screen& screen_;
  EventWait events_;
  SpeakerOutput& speaker_;
  WindowControls& controls_;
  const ScancodeMap& keyMap_;
  KeyboardInput keyboard_;
  bool watching_ = false;
  bool pairsTicks_ = false;
  TickBatch ticks_;
  bool skipWait_ = false;
  pc::Clock postedUntil_ = 0;
  run::ResultWatch results_;
  bool wasPaused_ = false;
  GameControllers controllers_;

  std::vector<pc::InputEvent> batch_;
  pc::Clock due_ = 0;
  SDL_Event pending_{};
  bool havePending_ = false;
  bool closing_ = false;
  pc::Clock quitDue_ = 0;
  pc::Clock lastPresent_ = -kPresentInterval;
  pc::Clock lastLook_ = -kLookInterval;  // real time: a moment taken early is no look
};

// What the window does for a network game: its title, its speaker, its
// events answered while the game waits for the other player.
class WindowFront final : public run::HostFront {
 public:
  WindowFront(WindowControls& controls, Screen& screen, SpeakerOutput& speaker, run::RealClock& clock)
      : controls_(controls), screen_(screen), speaker_(speaker), clock_(clock) {}
  void ShowStatus(std::string_view text) override { controls_.SetStatus(std::string(text)); }
  void Silence(bool silent) override {
    controls_.SetWaiting(silent);
    if (silent) {
      speaker_.Hold();
    } else {
      speaker_.Resume();
    }
  }
  // Before the game the player's keys mean nothing; the window's own do
  // what they always do, but the pace is both machines' already.
  bool KeepWaiting() override {
    controls_.KeepPace();
    controls_.SetWaiting(true);
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
      if (Closes(event)) return false;
      if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) controls_.Key(event.key);
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) screen_.Redraw();
    }
    if (controls_.TakeQuit()) return false;
    controls_.UpdateTitle();
    if (screen_.Stale()) screen_.Show();
    return true;
  }
  void GameStarts() override {
    controls_.KeepPace();
    controls_.SetWaiting(false);
    clock_.Restart();
  }
  void Resume(pc::Clock at) override {
    controls_.KeepPace();
    controls_.SetWaiting(false);
    clock_.SetTo(at);
  }
  // The speaker is held while the clock's rate changes.
  void CatchUp(bool fast) override {
    speaker_.Hold();
    clock_.SetRate(fast ? kFastForwardRate : 1);
    if (!fast) speaker_.Resume();
  }

 private:
  WindowControls& controls_;
  Screen& screen_;
  SpeakerOutput& speaker_;
  run::RealClock& clock_;
};

// SDL from start to end of the run.
struct SdlSystem {
  SdlSystem() = default;
  SdlSystem(const SdlSystem&) = delete;
  SdlSystem& operator=(const SdlSystem&) = delete;
  ~SdlSystem() { SDL_Quit(); }
};

// The settings file over the defaults; a first window writes the file with
// its defaults, so the player finds it.
WindowSettings FileSettings(const std::optional<std::filesystem::path>& file, int& skipped) {
  if (!file) return {};
  return LoadSettings(*file, &skipped);
}

// Lines of the settings file the run could not use, told on stderr line by
// line: the picture says that there are some.
void TellSkipped(WindowControls& controls, int skipped) {
  if (skipped == 0) return;
  controls.Say(skipped == 1 ? "a line of fudbal.conf was skipped: see the terminal"
                            : std::to_string(skipped) + " lines of fudbal.conf were skipped: see the terminal");
}

// Once there is a window: the first one writes the settings file with its
// defaults, so the player finds it, and a kept game makes room for itself.
// A run that never got a window leaves neither.
void SettleUserFiles(const std::optional<std::filesystem::path>& settingsFile, const WindowSettings& kept,
                     bool keepsGame) {
  std::error_code ec;
  std::string error;
  if (settingsFile && !std::filesystem::exists(*settingsFile, ec) && !SaveSettings(*settingsFile, kept, error)) {
    std::fprintf(stderr, "fudbal: %s\n", error.c_str());
  }
  if (const auto folder = KeptGamesFolder(); keepsGame && folder) PruneKeptGames(*folder, kKeptGames);
}

// No window: the files are finished, and a kept game that never began is
// not kept.
int NoRun(run::RunSession& session, const run::RunOptions& options, bool keepsGame) {
  const int code = session.Finish(0, 1);
  std::error_code ec;
  if (keepsGame) std::filesystem::remove(run::PathOf(options.recordFile), ec);
  return code;
}

// The run's input and its recording: a watched game plays its file; a game
// of the player's own is kept unless the command line records it already.
run::RunOptions WithInput(run::RunOptions options) {
  if (!options.watchReplay.empty()) {
    options.scriptFile = options.watchReplay;
  } else if (options.recordFile.empty() && options.scriptFile.empty()) {
    if (const auto kept = NewKeptGame(std::time(nullptr))) options.recordFile = kept->string();
  }
  return options;
}

// The watched game has played to its end: the window says so for a moment
// before it closes, or at once on F10 or the close button.
void ShowTheEnd(Screen& screen, WindowControls& controls) {
  controls.Say("the kept game has ended");
  const auto until = std::chrono::steady_clock::now() + kEndShown;
  while (std::chrono::steady_clock::now() < until) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kPausedLookMs) == 1) {
      if (Closes(event) || (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F10)) return;
    }
    controls.UpdateTitle();
    screen.Show();
  }
}

// A kept game whose match went to full time is named after its result too.
void NameAfterResult(const std::string& game, const std::optional<run::MatchResult>& result) {
  if (!result) return;
  const std::filesystem::path named = WithResult(game, *result);
  std::error_code ec;
  if (std::filesystem::exists(named, ec)) return;
  std::filesystem::rename(game, named, ec);
}

}  // namespace

int RunWindowed(const run::RunOptions& commandLine, void (*game)(), run::HostLayer* layer) {
  const auto settingsFile = SettingsFile();
  int skipped = 0;
  const WindowSettings kept = FileSettings(settingsFile, skipped);
  WindowSettings settings = kept;  // the command line over the file, for this run
  ApplyCommandLine(commandLine, settings);
  std::vector<std::string> warnings;
  const ScancodeMap keyMap = MapScancodes(KeyBindings(settings, warnings));
  for (const std::string& w : warnings) {
    std::fprintf(stderr, "fudbal: %s: %s\n", run::Printable(settingsFile->string()).c_str(), run::Printable(w).c_str());
  }
  skipped += static_cast<int>(warnings.size());
  const run::RunOptions options = WithInput(commandLine);
  const bool keepsGame = options.recordFile != commandLine.recordFile;
  run::RunSession session;
  if (!session.Start(options)) return 2;
  std::string error;

  SdlSystem sdl;
  // The run layer's own handlers end a run stopped by a signal, in the
  // window as headless.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  LaunchNoSessionBus();
  CacheComposeTable();
  // With no window there is no run, but the files the options asked for
  // are still finished, so that none is left half written.
  if (!StartVideo()) {
    NoWindow(NoDisplay() + "; SDL: " + SDL_GetError());
    return NoRun(session, options, keepsGame);
  }
  if (const std::string driver = DriverShowingNothing(); !driver.empty()) {
    const std::string display = NoDisplay();
    NoWindow(display == "no display" ? display + ", only SDL's " + driver + " video driver" : display);
    return NoRun(session, options, keepsGame);
  }
  int code = 0;
  {
    Screen screen;
    const ScreenOptions screenOptions{settings.scale, settings.fullscreen, settings.integerScale, settings.hercules};
    if (!screen.Open(screenOptions, error)) {
      NoWindow(error);
      return NoRun(session, options, keepsGame);
    }
    SettleUserFiles(settingsFile, kept, keepsGame);
    // Without game controllers the game port just has no sticks.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_StartTextInput();

    pc::ResetMachine();
    run::RealClock clock;
    SpeakerOutput speaker;
    const bool sound = speaker.Start(clock, settings.speakerFilter);
    if (!sound) std::fprintf(stderr, "fudbal: no sound device (%s): playing silent\n", SDL_GetError());
    // Opening the sound device takes a tenth of a second or more: the game's
    // time begins after it, or its first moments would go by at once.
    speaker.Hold();
    clock.Restart();
    speaker.Resume();
    WindowControls controls(clock, screen, speaker, settings, kept, settingsFile);
    if (!sound) controls.NoSoundDevice();
    TellSkipped(controls, skipped);
    WindowedHost host(session, clock, screen, speaker, controls, keyMap, !options.watchReplay.empty(),
                      layer == nullptr);
    WindowFront front(controls, screen, speaker, clock);
    if (!options.watchReplay.empty()) {
      controls.SetStatus("watching " + std::filesystem::path(options.watchReplay).filename().string());
      controls.Say("watching a kept game");
    }
    code = run::PlayGame(game, host, layer, session, front);
    speaker.Stop();
    const pc::Clock end = host.EndTime();
    pc::AttachHost(nullptr);
    host.CloseControllers();
    code = session.Finish(end, code);
    if (keepsGame) NameAfterResult(options.recordFile, host.LastResult());
    if (!options.watchReplay.empty() && !host.Closed() && code == 0) ShowTheEnd(screen, controls);
  }
  return code;
}

}  // namespace window
