#include "machine/sound/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "math/bits.h"
#include "math/exact.h"

namespace sound {
namespace {

// The band-limited step: the integral of a Blackman-windowed sinc, 2K
// samples wide, cut off a little below half the sample rate so that what
// folds back lands above 20 kHz.
constexpr int kHalfWidth = 16;    // K
constexpr int kPhases = 512;      // table points per sample
constexpr double kCutoff = 0.43;  // cycles per sample

struct StepTable {
  std::vector<double> s;  // S(x) at x = -K + i / kPhases
  StepTable() {
    const int n = 2 * kHalfWidth * kPhases;
    std::vector<double> h(n + 1);
    for (int i = 0; i <= n; ++i) {
      const double x = -kHalfWidth + static_cast<double>(i) / kPhases;
      const double arg = 2 * kCutoff * x;
      const double sinc = x == 0 ? 1.0 : exact::Sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      const double w = 0.42 + 0.5 * exact::Cos(std::numbers::pi * x / kHalfWidth) +
                       0.08 * exact::Cos(2 * std::numbers::pi * x / kHalfWidth);
      h[i] = sinc * w;
    }
    s.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) s[i] = s[i - 1] + 0.5 * (h[i - 1] + h[i]);
    const double total = s[n];
    for (double& v : s) v /= total;
  }
  double operator()(double x) const {
    const double at = (x + kHalfWidth) * kPhases;
    if (at <= 0) return 0.0;
    const int last = static_cast<int>(s.size()) - 1;
    if (at >= last) return 1.0;
    const int i = static_cast<int>(at);
    const double f = at - i;
    return s[i] + f * (s[i + 1] - s[i]);
  }
};

const StepTable& Step() {
  static const StepTable table;
  return table;
}

// Biquad coefficients (Robert Bristow-Johnson's cookbook); a low Q keeps
// the small loudspeaker's band edges soft.
constexpr double kSpeakerQ = 0.6;
constexpr double kSpeakerLowHz = 300;
constexpr double kSpeakerHighHz = 5000;

// The DC blocker's corner, far below any tone the game plays, so that even
// a low tone's half waves stay nearly flat.
constexpr double kDcCornerHz = 8;

// Still stretches at most this long, so that a change pushed from another
// thread while the samples are made is seen within a millisecond and a half.
constexpr int64_t kLongestStill = 64;

}  // namespace

int64_t SamplesBefore(pc::Clock t) {
  if (t <= 0) return 0;
  return (t * kSampleRate + pc::kPitHz - 1) / pc::kPitHz;
}

// ---------------------------------------------------------------- queue

bool ToneQueue::Push(const ToneChange& change) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
  slots_[tail % kCapacity] = change;
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

bool ToneQueue::Peek(ToneChange& change) const {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  change = slots_[head % kCapacity];
  return true;
}

void ToneQueue::Pop() {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head != tail_.load(std::memory_order_acquire)) head_.store(head + 1, std::memory_order_release);
}

// ---------------------------------------------------------------- synth

double SpeakerSynth::Biquad::Run(double x) {
  const double y = b0 * x + z1;
  z1 = b1 * x - a1 * y + z2;
  z2 = b2 * x - a2 * y;
  return y;
}

SpeakerSynth::SpeakerSynth(const SynthOptions& options) : options_(options) {
  Step();  // built here, not on the audio thread
  auto design = [](double hz, bool high) {
    Biquad b;
    const double w = 2 * std::numbers::pi * hz / kSampleRate;
    const double alpha = exact::Sin(w) / (2 * kSpeakerQ);
    const double c = exact::Cos(w);
    const double a0 = 1 + alpha;
    if (high) {
      b.b0 = (1 + c) / 2 / a0;
      b.b1 = -(1 + c) / a0;
    } else {
      b.b0 = (1 - c) / 2 / a0;
      b.b1 = (1 - c) / a0;
    }
    b.b2 = b.b0;
    b.a1 = -2 * c / a0;
    b.a2 = (1 - alpha) / a0;
    return b;
  };
  highPass_ = design(kSpeakerLowHz, true);
  lowPass_ = design(kSpeakerHighHz, false);
}

void SpeakerSynth::PlaceStep(double position, double delta) {
  // The step is delayed by K samples, so that all of it lies after the
  // sample where it happens and nothing already rendered needs changing.
  const StepTable& step = Step();
  const int64_t first = static_cast<int64_t>(std::floor(position)) + 1;
  const double u = static_cast<double>(first) - position;  // in (0, 1]
  double previous = 0;
  for (int j = 0; j <= 2 * kHalfWidth; ++j) {
    const double s = j == 2 * kHalfWidth ? 1.0 : step(u - kHalfWidth + j);
    pending_[static_cast<std::size_t>((first + j) & (kRing - 1))] += delta * (s - previous);
    previous = s;
  }
  pendingUntil_ = std::max(pendingUntil_, first + 2 * kHalfWidth);
}

void SpeakerSynth::SetTone(double position, uint16_t hz) {
  if (hz == hz_) return;
  const double half = hz ? kSampleRate / (2.0 * hz) : 0.0;
  if (hz_ == 0) {
    PlaceStep(position, options_.level);
    wave_ = options_.level;
    nextEdge_ = position + half;
  } else if (hz == 0) {
    PlaceStep(position, -wave_);
    wave_ = 0;
  } else {
    // The half wave under way finishes at the new pitch.
    const double remaining = (nextEdge_ - position) / halfPeriod_;
    nextEdge_ = position + remaining * half;
  }
  hz_ = hz;
  halfPeriod_ = half;
}

void SpeakerSynth::RenderOne(int16_t* out) {
  const double n = static_cast<double>(rendered_);
  constexpr double kNone = std::numeric_limits<double>::infinity();
  for (;;) {
    ToneChange change;
    double changeAt = kNone;
    if (queue_.Peek(change)) {
      // A late change, or one out of order, happens as soon as it can.
      changeAt = std::max({ClockToSample(change.when), n - 1, lastEvent_});
    }
    const double edgeAt = hz_ ? nextEdge_ : kNone;
    if (std::min(changeAt, edgeAt) >= n) break;
    if (edgeAt <= changeAt) {
      PlaceStep(edgeAt, -2 * wave_);
      wave_ = -wave_;
      nextEdge_ += halfPeriod_;
      lastEvent_ = edgeAt;
    } else {
      queue_.Pop();
      SetTone(changeAt, change.hz);
      lastEvent_ = changeAt;
    }
  }

  double& slot = pending_[static_cast<std::size_t>(rendered_ & (kRing - 1))];
  level_ += slot;
  slot = 0;
  ++rendered_;
  resting_ = false;
  *out = Filtered();
}

int16_t SpeakerSynth::Filtered() {
  constexpr double kDcPole = 1 - 2 * std::numbers::pi * kDcCornerHz / kSampleRate;
  double y = level_ - dcIn_ + kDcPole * dcOut_;
  dcIn_ = level_;
  dcOut_ = y;
  if (options_.smallSpeaker) y = lowPass_.Run(highPass_.Run(y));
  // lround gives 0 below a half either way; most samples of a quiet
  // stretch are there.
  if (std::fabs(y) < 0.5) return 0;
  return static_cast<int16_t>(std::clamp<long>(std::lround(y), INT16_MIN, INT16_MAX));
}

// Sample m takes in every event that lies before it, so an event at p is
// first taken in by sample floor(p) + 1; a late change by the next sample.
int64_t SpeakerSynth::StillUntil(int64_t limit) const {
  if (rendered_ <= pendingUntil_) return rendered_;
  auto firstTaking = [&](double p) {
    return p >= static_cast<double>(limit) ? limit : std::max(rendered_, static_cast<int64_t>(std::floor(p)) + 1);
  };
  int64_t end = limit;
  ToneChange change;
  if (queue_.Peek(change)) end = std::min(end, firstTaking(std::max(ClockToSample(change.when), lastEvent_)));
  if (hz_) end = std::min(end, firstTaking(nextEdge_));
  return end;
}

// The level stays put, so only the filters run; when a sample leaves them
// exactly as they were, every later one is the same sample.
void SpeakerSynth::RenderStill(int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (resting_) {
      std::fill(out + i, out + count, restingSample_);
      rendered_ += static_cast<int64_t>(count - i);
      return;
    }
    const double dcIn = dcIn_, dcOut = dcOut_;
    const Biquad high = highPass_, low = lowPass_;
    out[i] = Filtered();
    ++rendered_;
    auto same = [](double a, double b) { return exact::BitsOf(a) == exact::BitsOf(b); };
    resting_ = same(dcIn, dcIn_) && same(dcOut, dcOut_) && same(high.z1, highPass_.z1) && same(high.z2, highPass_.z2) &&
               same(low.z1, lowPass_.z1) && same(low.z2, lowPass_.z2);
    restingSample_ = out[i];
  }
}

void SpeakerSynth::Render(int16_t* out, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const int64_t most = std::min<int64_t>(static_cast<int64_t>(count - i), kLongestStill);
    const int64_t still = options_.everySample ? 0 : StillUntil(rendered_ + most) - rendered_;
    if (still > 0) {
      RenderStill(out + i, static_cast<std::size_t>(still));
      i += static_cast<std::size_t>(still);
    } else {
      RenderOne(out + i);
      ++i;
    }
  }
}

void SpeakerSynth::RenderUntil(pc::Clock until, std::vector<int16_t>& out) {
  const int64_t count = SamplesBefore(until) - rendered_;
  if (count <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(count));
  Render(out.data() + at, static_cast<std::size_t>(count));
}

}  // namespace sound
