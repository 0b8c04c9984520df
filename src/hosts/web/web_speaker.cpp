/*
 * Passes tones and volume to a live speaker that exists only once the page's audio has started;
 * until then tone changes are dropped and blocks are silent.
 */
#include "hosts/web/web_speaker.h"

#include <cmath>

namespace web {

void WebSpeaker::Change(pc::Clock when, uint16_t hz) {
  if (live_) live_->Change(when, hz);
}

void WebSpeaker::Started(int blockSamples, pc::Clock now) {
  if (live_) return;
  // One block plus the margin: 441 samples at 44100 a second last 10 ms, giving 20 ms.
  const pc::Clock delay = static_cast<pc::Clock>(std::llround(sound::SampleToClock(blockSamples))) + kAudioMargin;
  live_.emplace(sound::SynthOptions{.smallSpeaker = smallSpeaker_}, delay);
  // Earlier changes were dropped, so the present tone is handed over here.
  live_->Change(now, pc::SpeakerHz());
  live_->SetVolume(volume_);
}

void WebSpeaker::SetVolume(int percent) {
  volume_ = percent;
  if (live_) live_->SetVolume(percent);
}

void WebSpeaker::Restart(pc::Clock now, uint16_t hz) {
  if (live_) live_->Restart(now, hz);
}

const int16_t* WebSpeaker::Fill(int count, pc::Clock now) {
  block_.resize(static_cast<std::size_t>(count));
  if (live_) {
    live_->Fill(block_.data(), count, now);
  } else {
    std::fill(block_.begin(), block_.end(), int16_t{0});
  }
  return block_.data();
}

}  // namespace web
