#include "machine/sound/live_speaker.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// The mapping follows its error smoothed over about 16 fills (the audio
// side's own timing jitters by milliseconds), an eighth of it a fill, at
// most a millisecond: a card's drift is followed closely, and even a device
// that takes its samples a few per cent fast stays within the margin, while
// the moments of the tone changes move by a fraction of a millisecond,
// which nobody hears.
constexpr double kErrorSmoothing = 1.0 / 16;
constexpr double kFollow = 1.0 / 8;
constexpr double kMaxStep = static_cast<double>(pc::kPitHz) / 1000;  // 1 ms
// Beyond this the audio side has been held up (the device suspended, the
// page hidden): the mapping is placed again.
constexpr double kLost = static_cast<double>(pc::kPitHz) / 5;  // 200 ms

}  // namespace

void LiveSpeaker::Fill(int16_t* out, int count, pc::Clock now) {
  // The moment of the next sample to render, in machine time, should be the
  // present less the delay.
  const double next = SampleToClock(static_cast<double>(synth_.Rendered()));
  const double wanted = static_cast<double>(now - delay_) - next;
  if (!placed_ || std::abs(wanted - offset_) > kLost) {
    offset_ = wanted;
    error_ = 0;
    placed_ = true;
  } else {
    error_ += (wanted - offset_ - error_) * kErrorSmoothing;
    offset_ += std::clamp(error_ * kFollow, -kMaxStep, kMaxStep);
  }
  ToneChange change;
  while (changes_.Peek(change)) {
    changes_.Pop();
    // The synthesiser takes its changes in order; a step of the offset must
    // not turn two of them round.
    const pc::Clock mapped =
        std::max(lastMapped_, static_cast<pc::Clock>(std::llround(static_cast<double>(change.when) - offset_)));
    lastMapped_ = mapped;
    synth_.Change(mapped, change.hz);
  }
  synth_.Render(out, static_cast<std::size_t>(count));
  const int volume = volume_.load(std::memory_order_relaxed);
  if (volume < 100) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>(out[i] * volume / 100);
  }
}

}  // namespace sound
