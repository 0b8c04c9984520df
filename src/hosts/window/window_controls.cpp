/*
 * Turns the window's own keys into changes of pace, volume, screen mode and screenshots, and tells
 * the player about them. Key sorts out presses, repeats and releases and hands new presses to
 * Press; a false answer leaves the key to the caller. Pause, fast forward and skipping are
 * separate flags that meet in ApplyRate, which sets the clock and holds or resumes the speaker to
 * match. Messages and lasting states meet in UpdateTitle, which writes both the title and the
 * lines on the picture.
 */
#include "hosts/window/window_controls.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <utility>

#include "hosts/window/user_files.h"
#include "machine/pc/machine.h"
#include "hosts/run/png_writer.h"
#include "machine/scanout/scanout.h"

namespace window {
namespace {

constexpr auto kMessageTime = std::chrono::seconds(2);
constexpr const char* kNoSound = "no sound device: playing silent";

}  // namespace

WindowControls::WindowControls(run::RealClock& clock, Screen& screen, SpeakerOutput& speaker, WindowSettings& settings,
                               WindowSettings kept, std::optional<std::filesystem::path> settingsFile)
    : clock_(clock),
      screen_(screen),
      speaker_(speaker),
      settings_(settings),
      kept_(std::move(kept)),
      settingsFile_(std::move(settingsFile)) {
  speaker_.SetVolume(settings_.muted ? 0 : settings_.volume);
}

// A key is taken from its press to its release, so the caller never gets half of the pair: a
// release counts as ours only if its press did. Swallowing repeats keeps a held F9 from flipping
// the pause back and forth, and makes a held F8 raise the volume by one step only.
bool WindowControls::Key(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code < 0 || code >= SDL_NUM_SCANCODES) return false;
  if (key.type == SDL_KEYUP) {
    if (!taken_[code]) return false;
    taken_[code] = false;
    if (code == SDL_SCANCODE_TAB) SetFastForward(false);
    return true;
  }
  if (taken_[code]) return true;  // the key's own repeat
  if (!Press(code, key.keysym.mod)) return false;
  taken_[code] = true;
  return true;
}

bool WindowControls::Press(SDL_Scancode key, Uint16 mod) {
  const bool alt = (mod & KMOD_ALT) != 0;
  // The refusal still returns true, so the key is used up and does not reach the game.
  if (paceKept_ && (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_F9 || key == SDL_SCANCODE_TAB)) {
    Say("no pause in a network game");
    return true;
  }
  switch (key) {
    case SDL_SCANCODE_PAUSE:
    case SDL_SCANCODE_F9: SetPaused(!paused_); return true;
    case SDL_SCANCODE_TAB: SetFastForward(true); return true;
    case SDL_SCANCODE_F10: quit_ = true; return true;
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_F12: Screenshot(); return true;
    // Muting leaves the volume number alone, so a second F6 brings the old level back. F7 and F8
    // always unmute and stop at 0 and 100.
    case SDL_SCANCODE_F6: SetVolume(settings_.volume, !settings_.muted); return true;
    case SDL_SCANCODE_F7: SetVolume(std::max(0, settings_.volume - kVolumeStep), false); return true;
    case SDL_SCANCODE_F8: SetVolume(std::min(100, settings_.volume + kVolumeStep), false); return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (!alt) return false;
      [[fallthrough]];
    case SDL_SCANCODE_F11:
      screen_.ToggleFullscreen();
      // The screen is asked for its state after the toggle, so what gets saved is the mode it
      // reports.
      settings_.fullscreen = kept_.fullscreen = screen_.Fullscreen();
      Save();
      return true;
    default: return false;
  }
}

// Ends fast forward without waiting for Tab's release. The taken mark must go too, or the next
// press of Tab would pass for a repeat and start nothing.
void WindowControls::FocusLost() {
  if (taken_[SDL_SCANCODE_TAB]) {
    taken_[SDL_SCANCODE_TAB] = false;
    SetFastForward(false);
  }
}

// Reading the request clears it, so one press of F10 is reported once.
bool WindowControls::TakeQuit() { return std::exchange(quit_, false); }

void WindowControls::SetPaused(bool paused) {
  paused_ = paused;
  ApplyRate();
}

void WindowControls::SetFastForward(bool on) {
  fastForward_ = on;
  ApplyRate();
}

void WindowControls::Skip(bool on) {
  if (skipping_ == on) return;
  skipping_ = on;
  ApplyRate();
}

// The speaker is held while the rate changes: its thread reads the clock.
// It sounds only at real time.
void WindowControls::ApplyRate() {
  // The order is the precedence: a pause beats skipping, and skipping beats fast forward. The
  // flags stay set beneath each other, so ending a pause with Tab still held goes straight to fast
  // forward.
  const int rate = paused_ ? 0 : skipping_ ? kSkipRate : fastForward_ ? kFastForwardRate : 1;
  if (rate == clock_.Rate()) return;
  speaker_.Hold();
  clock_.SetRate(rate);
  // Comes after SetRate because Resume places the sound at the clock's present. Between two rates
  // other than 1, as from fast forward to a pause, the speaker simply stays held.
  if (rate == 1) speaker_.Resume();
  UpdateTitle();
}

// Sets the clock directly instead of through ApplyRate, so a speaker held by a pause is not
// resumed here. The flags are cleared before Say, whose title would otherwise still read as
// paused.
void WindowControls::Closing() {
  paused_ = fastForward_ = skipping_ = false;
  clock_.SetRate(1);
  Say("closing");
}

void WindowControls::NoSoundDevice() {
  soundless_ = true;
  Say(kNoSound);
}

void WindowControls::SetVolume(int volume, bool muted) {
  // Leaves before the settings are touched, so pressing volume keys without a sound device does
  // not alter the saved level.
  if (soundless_) return Say(kNoSound);
  // settings_ holds what this run uses and kept_ is what Save writes. Both get the change, while
  // other differences between the two stay out of the file.
  for (WindowSettings* s : {&settings_, &kept_}) {
    s->volume = volume;
    s->muted = muted;
  }
  speaker_.SetVolume(muted ? 0 : volume);
  Say(muted ? "sound off (F6)" : "volume " + std::to_string(volume) + " %");
  Save();
}

void WindowControls::Screenshot() {
  const auto folder = ScreenshotFolder();
  if (!folder) return Say("no folder for screenshots: no home folder");
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  scanout::Picture picture;
  // The picture is made anew from the machine's video state, not copied from the window, so the
  // window's size has no part in it. A folder that could not be made shows up below as a failed
  // write.
  scanout::ScanOut(pc::Video(), picture, settings_.hercules);
  const std::filesystem::path file = NewFileName(*folder, "fudbal-", std::time(nullptr), ".png");
  std::string error;
  if (!run::WritePng(file.string(), picture, error)) {
    std::fprintf(stderr, "fudbal: screenshot: %s\n", error.c_str());
    return Say("the screenshot could not be written");
  }
  std::fprintf(stderr, "fudbal: screenshot %s\n", file.string().c_str());
  Say("screenshot " + file.filename().string());
}

void WindowControls::Say(std::string message) {
  message_ = std::move(message);
  // Real time, not the game's clock, so a message also runs out during a pause. The end is only
  // noticed in UpdateTitle, which has to be called again after that for the message to go.
  messageEnds_ = std::chrono::steady_clock::now() + kMessageTime;
  UpdateTitle();
}

void WindowControls::Save() {
  if (!settingsFile_) return;
  std::string error;
  // A failed save is only reported on stderr; the change stays in force for this run.
  if (!SaveSettings(*settingsFile_, kept_, error)) std::fprintf(stderr, "fudbal: %s\n", error.c_str());
}

void WindowControls::SetStatus(std::string status) {
  status_ = std::move(status);
  UpdateTitle();
}

// While waiting, the status also appears at the foot of the picture; otherwise it is in the title
// alone.
void WindowControls::SetWaiting(bool waiting) {
  waiting_ = waiting;
  UpdateTitle();
}

void WindowControls::SetResult(std::string result) {
  result_ = std::move(result);
  UpdateTitle();
}

void WindowControls::UpdateTitle() {
  if (!message_.empty() && std::chrono::steady_clock::now() >= messageEnds_) message_.clear();
  std::string title = "fudbal";
  if (!status_.empty()) title += " - " + status_;
  if (!result_.empty()) title += " - full time: " + result_;
  const char* state = paused_ ? "paused (F9 goes on)" : fastForward_ ? "fast forward" : nullptr;
  if (state != nullptr) title += std::string(" - ") + state;
  // A message the title already contains is not added twice. Paused, with the volume just set to
  // 70, it reads "fudbal - paused (F9 goes on) - volume 70 %".
  if (!message_.empty() && title.find(message_) == std::string::npos) title += " - " + message_;
  // One line at the foot: the latest message over the lasting state.
  screen_.SetMessage(run::MessagePlace::Foot, !message_.empty()  ? message_
                                              : state != nullptr ? state
                                              : waiting_         ? status_
                                                                 : std::string());
  screen_.SetMessage(run::MessagePlace::Head, result_.empty() ? std::string() : "full time: " + result_);
  // An unchanged title is not sent to the window again, so frequent calls cost little there.
  if (title == shownTitle_) return;
  shownTitle_ = title;
  screen_.SetTitle(title);
}

}  // namespace window
