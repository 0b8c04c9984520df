#include "platform/host_sdl/speaker_output.h"

#include <algorithm>
#include <cmath>

namespace host_sdl {
namespace {

// The mapping follows its error smoothed over about 16 callbacks (the
// callbacks' own timing jitters by milliseconds), an eighth of it a
// callback, at most a millisecond: a card's drift is followed closely, and
// even a device that takes its samples a few per cent fast stays within the
// margin, while the moments of the tone changes move by a fraction of a
// millisecond, which nobody hears.
constexpr double kErrorSmoothing = 1.0 / 16;
constexpr double kFollow = 1.0 / 8;
constexpr double kMaxStep = static_cast<double>(pc::kPitHz) / 1000;  // 1 ms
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
  // SDL counts bytes: 2048 make 1024 samples.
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
    error_ = 0;
    placed_ = true;
  } else {
    error_ += (wanted - offset_ - error_) * kErrorSmoothing;
    offset_ += std::clamp(error_ * kFollow, -kMaxStep, kMaxStep);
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
