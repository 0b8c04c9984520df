// The keys that belong to the window, not to the game: none of them is read
// by any screen of the game, and the game never sees them pressed.
//
//   F9 or Pause         pause: the machine's clock stops, the speaker falls silent
//   Tab (held)          fast forward: the clock runs kFastForwardRate times as fast, silent
//   F10                 quit, as closing the window does
//   F12 or PrintScreen  a screenshot at the adapter's own size, in ScreenshotFolder()
//   F6, F7, F8          sound off and on, softer, louder
//   F11 or Alt+Enter    full screen and back
//
// Pause and fast forward change only how fast machine time follows real
// time: what the game does at each machine moment, and so a recording, is
// the same as without them.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "hosts/run/real_clock.h"
#include "hosts/window/screen.h"
#include "hosts/window/speaker_output.h"
#include "hosts/window/window_settings.h"

namespace window {

using run::kFastForwardRate;
// How fast a watched game goes through the waits it skips.
constexpr int kSkipRate = 64;
// The volume keys' step, per cent.
constexpr int kVolumeStep = 10;

class WindowControls {
 public:
  // `settings` are the run's (the file's with the command line's over
  // them), `kept` the file's alone: what the player changes in the window
  // goes to both, and only `kept` is written, so that an option given for
  // one run never lands in the file. `settingsFile` empty: nothing is written.
  WindowControls(run::RealClock& clock, Screen& screen, SpeakerOutput& speaker, WindowSettings& settings,
                 WindowSettings kept, std::optional<std::filesystem::path> settingsFile);

  // A key pressed or released: true when it is the window's (its release
  // too, so the game never sees half of it).
  bool Key(const SDL_KeyboardEvent& key);
  // The window lost the keyboard: fast forward ends with Tab's release.
  void FocusLost();
  bool Paused() const { return paused_; }
  // F10 was pressed since the last call.
  bool TakeQuit();
  // The window's title and the line on its picture as they should stand
  // now: a message lasts two seconds, a state (paused, waiting) as long as
  // it does.
  void UpdateTitle();
  // The run's line in the title (empty: none): a network game's seat and
  // delay, what is watched. On the picture only while the game waits for
  // the other player: the line changes as the round trip does, and two
  // machines' pictures stay the same.
  void SetStatus(std::string status);
  // The game waits for the other player (before it starts, or for his word).
  void SetWaiting(bool waiting);
  // A watched game skips a wait (the first key of a screen is far off):
  // the clock runs kSkipRate times as fast, silent, until called with false.
  void Skip(bool on);
  // How the last match ended, on the picture and in the title until the
  // next match begins (empty: none since).
  void SetResult(std::string result);
  // The run has no sound device: it says so, and so do the volume keys.
  void NoSoundDevice();
  // A message for two seconds, on the picture and in the title.
  void Say(std::string message);
  // The window closes: the clock goes at real time from where it stands
  // (no pause, no fast forward), the speaker already stopped.
  void Closing();
  // A network game keeps both machines' pace from here on: no pause or fast
  // forward, which only both machines together could do.
  void KeepPace() { paceKept_ = true; }

 private:
  bool Press(SDL_Scancode key, Uint16 mod);
  void SetPaused(bool paused);
  void SetFastForward(bool on);
  void ApplyRate();
  void SetVolume(int volume, bool muted);
  void Screenshot();
  void Save();

  run::RealClock& clock_;
  Screen& screen_;
  SpeakerOutput& speaker_;
  WindowSettings& settings_;
  WindowSettings kept_;
  std::optional<std::filesystem::path> settingsFile_;
  std::array<bool, SDL_NUM_SCANCODES> taken_{};  // pressed as the window's key, so its release is too
  bool paused_ = false;
  bool fastForward_ = false;
  bool skipping_ = false;
  bool soundless_ = false;
  bool quit_ = false;
  bool paceKept_ = false;
  bool waiting_ = false;
  std::string status_;
  std::string result_;
  std::string message_;
  std::chrono::steady_clock::time_point messageEnds_{};
  std::string shownTitle_;
};

}  // namespace window
