#include "hosts/window/speaker_output.h"

#include <cmath>

#include "hosts/window/quiet_alsa.h"
#include "machine/pc/machine.h"

namespace window {

bool SpeakerOutput::Start(const run::RealClock& clock, bool smallSpeaker) {
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  clock_ = &clock;
  SDL_AudioSpec want{};
  want.freq = sound::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SpeakerOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  delay_ = static_cast<pc::Clock>(std::llround(sound::SampleToClock(have.samples))) + kAudioMargin;
  live_.emplace(sound::SynthOptions{.smallSpeaker = smallSpeaker}, delay_);
  SDL_PauseAudioDevice(device_, 0);
  SilentFromNow();
  return true;
}

void SpeakerOutput::Change(pc::Clock when, uint16_t hz) {
  if (device_ == 0) return;
  if (held_) {
    heldHz_ = hz;
    return;
  }
  if (hz == 0) {
    if (!silentSince_) SilentFromNow();
    // Nothing to play: the queue stays clear for the tone that wakes it.
    if (asleep_) return;
    live_->Change(when, hz);
    return;
  }
  silentSince_.reset();
  // Placed afresh at the tone's moment: the card's clock went on alone.
  if (asleep_) live_->Restart(when, 0);
  live_->Change(when, hz);
  Wake();
}

void SpeakerOutput::Idle() {
  if (device_ == 0 || asleep_ || !silentSince_) return;
  if (std::chrono::steady_clock::now() - *silentSince_ >= kSleepAfterSilence) Sleep();
}

void SpeakerOutput::Sleep() {
  SDL_LockAudioDevice(device_);
  asleep_ = true;
}

void SpeakerOutput::Wake() {
  if (!asleep_) return;
  asleep_ = false;
  SDL_UnlockAudioDevice(device_);
}

void SpeakerOutput::Stop() {
  if (device_ == 0) return;
  // Closing waits for SDL's thread, which must not be kept waiting for us.
  Wake();
  SDL_PauseAudioDevice(device_, 1);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::Hold() {
  if (device_ == 0 || held_) return;
  // Pausing takes the device's lock: no callback runs until Resume.
  SDL_PauseAudioDevice(device_, 1);
  held_ = true;
  heldHz_ = pc::SpeakerHz();
  SilentFromNow();
}

void SpeakerOutput::Resume() {
  if (device_ == 0 || !held_) return;
  held_ = false;
  live_->Restart(clock_->Now(), heldHz_);
  SDL_PauseAudioDevice(device_, 0);
  Wake();
  if (heldHz_ != 0) silentSince_.reset();
}

void SDLCALL SpeakerOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<SpeakerOutput*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                          length / static_cast<int>(sizeof(int16_t)));
}

void SpeakerOutput::Fill(int16_t* out, int count) { live_->Fill(out, count, clock_->Now()); }

}  // namespace window
