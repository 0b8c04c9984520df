#include "platform/host_sdl/speaker_output.h"

#include <algorithm>
#include <cmath>

namespace host_sdl {
namespace {

// The error of the mapping is smoothed over about 32 callbacks (a third of a
// second) and corrected by at most this much per callback: far more than
// any card's drift, far less than an audible jump.
constexpr double kDriftSmoothing = 1.0 / 32;
constexpr double kMaxStep = static_cast<double>(pc::kPitHz) / 20000;  // 50 us
// Beyond this the callback has been held up (the device suspended): the
// mapping is placed again.
constexpr double kLost = static_cast<double>(pc::kPitHz) / 5;  // 200 ms

}  // namespace

bool SpeakerOutput::Start(const RealClock& clock, bool smallSpeaker) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  clock_ = &clock;
  synth_.emplace(sound::SynthOptions{.smallSpeaker = smallSpeaker});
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
    synth_.reset();
    return false;
  }
  bufferSamples_ = have.samples;
  delay_ = static_cast<pc::Clock>(std::llround(sound::SampleToClock(bufferSamples_))) + kAudioMargin;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SpeakerOutput::Change(pc::Clock when, uint16_t hz) {
  if (device_ == 0) return;
  // A full queue means the callback has stopped; the change is lost, as
  // the sound is anyway.
  changes_.Push({when, hz});
}

void SpeakerOutput::Stop() {
  if (device_ == 0) return;
  SDL_PauseAudioDevice(device_, 1);
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SpeakerOutput::ConfiguredLatencyMs() const {
  if (device_ == 0) return 0;
  return pc::ClockToMs(delay_) + 1000.0 * bufferSamples_ / sound::kSampleRate;
}

void SDLCALL SpeakerOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<SpeakerOutput*>(self)->Fill(reinterpret_cast<int16_t*>(stream),
                                          length / static_cast<int>(sizeof(int16_t)));
}

void SpeakerOutput::Fill(int16_t* out, int count) {
  // The moment of the next sample to render, in machine time, should be the
  // present less the delay.
  const double next = sound::SampleToClock(static_cast<double>(synth_->Rendered()));
  const double wanted = static_cast<double>(clock_->Now() - delay_) - next;
  if (!placed_ || std::abs(wanted - offset_) > kLost) {
    offset_ = wanted;
    drift_ = 0;
    placed_ = true;
  } else {
    drift_ += (wanted - offset_ - drift_) * kDriftSmoothing;
    offset_ += std::clamp(drift_, -kMaxStep, kMaxStep);
  }
  sound::ToneChange change;
  while (changes_.Peek(change)) {
    changes_.Pop();
    // The synthesiser takes its changes in order; a step of the offset must
    // not turn two of them round.
    const pc::Clock mapped =
        std::max(lastMapped_, static_cast<pc::Clock>(std::llround(static_cast<double>(change.when) - offset_)));
    lastMapped_ = mapped;
    synth_->Change(mapped, change.hz);
  }
  synth_->Render(out, static_cast<std::size_t>(count));
}

}  // namespace host_sdl
