// The speaker on the sound card: 44100 Hz mono, rendered in the audio
// callback from the tone changes the game makes, each at its own moment,
// a fixed delay behind the callback's present (sound::LiveSpeaker).
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "hosts/run/real_clock.h"
#include "machine/pc/machine.h"
#include "machine/sound/live_speaker.h"

namespace window {

// A buffer of 512 samples (11.6 ms) keeps the sound within 30 ms of the
// picture together with the delay below.
constexpr int kAudioBufferSamples = 512;
// How far behind its present the callback renders, beyond one buffer: room
// for the game's thread to be late with a change.
constexpr pc::Clock kAudioMargin = pc::MsToClock(5);
// After this much silence the card's thread is let sleep: it would
// otherwise wake for every buffer, some 86 times a second, to play nothing.
constexpr std::chrono::milliseconds kSleepAfterSilence{1000};

class SpeakerOutput {
 public:
  SpeakerOutput() = default;
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;
  ~SpeakerOutput() { Stop(); }

  // Opens the default sound device and starts it. False when there is none:
  // the run goes on silent.
  bool Start(const run::RealClock& clock, bool smallSpeaker);
  // The game's thread: the speaker changes at `when`. A tone wakes the
  // card's thread, and sounds from its own moment on, as it would awake.
  void Change(pc::Clock when, uint16_t hz);
  // The game's thread, at every look at its input: after kSleepAfterSilence
  // of silence (or of a hold) the card's thread sleeps until the next tone.
  void Idle();
  // Silence now and the device closed.
  void Stop();
  // Silence while the machine's clock stops or runs fast: the card is held
  // and the game's changes are let go, all but the last.
  void Hold();
  // The clock runs at its own pace again: the sound goes on from the
  // speaker's present tone.
  void Resume();
  // The level on the card, 0..100 per cent (the WAV file keeps full level).
  void SetVolume(int percent) {
    if (live_) live_->SetVolume(percent);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int length);
  void Fill(int16_t* out, int count);
  // Holding the device's lock keeps SDL's thread from its next buffer (a
  // paused device still wakes for each one, to play silence).
  void Sleep();
  void Wake();
  void SilentFromNow() { silentSince_ = std::chrono::steady_clock::now(); }

  SDL_AudioDeviceID device_ = 0;
  bool held_ = false;
  uint16_t heldHz_ = 0;  // the speaker's tone when the hold ends
  const run::RealClock* clock_ = nullptr;
  std::optional<sound::LiveSpeaker> live_;
  pc::Clock delay_ = 0;
  bool asleep_ = false;
  std::optional<std::chrono::steady_clock::time_point> silentSince_;  // empty while a tone sounds
};

}  // namespace window
