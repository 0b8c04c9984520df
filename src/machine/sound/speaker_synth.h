// The PC speaker as sound: a square wave that starts, changes pitch and
// stops at the exact moments the game programs it, band-limited so that the
// high tones of the goal roar do not fold back into the audible range as
// whistles, at 44100 samples a second, mono, 16 bits.
//
// The speaker's timer runs on: a change of pitch in the middle of a half
// wave keeps the wave's phase, so the goal roar's 145 changes a second do
// not click. Silence is the cone at rest, half way between the two levels.
//
// Threads: tone changes come from the game's thread through a lock-free
// queue (one producer, one consumer); the samples are rendered where the
// consumer is, e.g. an audio callback, which neither locks nor allocates.
// A headless run uses both sides from one thread.
//
// Time: sample n lies at SampleToClock(n) on the synthesiser's own clock,
// which starts at 0 with its first sample. A window whose audio starts at
// machine time T0 and plays L behind the game gives Change(when - T0 + L).
#pragma once

#include "machine/machine_side.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/pc/machine.h"

namespace sound {

constexpr int kSampleRate = 44100;

// The moment of sample n, in machine time (fractional).
constexpr double SampleToClock(double n) { return n * static_cast<double>(pc::kPitHz) / kSampleRate; }
constexpr double ClockToSample(pc::Clock t) {
  return static_cast<double>(t) * kSampleRate / static_cast<double>(pc::kPitHz);
}
// The number of samples that lie before `t` (sample n lies at n / 44100 s).
int64_t SamplesBefore(pc::Clock t);

struct ToneChange {
  pc::Clock when = 0;
  uint16_t hz = 0;  // 0 = silent
};

// Single producer, single consumer, wait-free on both sides.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;
  // False when full (the consumer has fallen a long way behind).
  bool Push(const ToneChange& change);
  // The oldest change, without taking it.
  bool Peek(ToneChange& change) const;
  void Pop();

 private:
  std::array<ToneChange, kCapacity> slots_{};
  std::atomic<std::size_t> head_{0};  // next to read; written by the consumer
  std::atomic<std::size_t> tail_{0};  // next to write; written by the producer
};

struct SynthOptions {
  // As through a PC's small loudspeaker: a gentle band-pass, high-pass near
  // 300 Hz and low-pass near 5 kHz.
  bool smallSpeaker = false;
  // Half the wave's swing, in sample units (moderate: leaves headroom for
  // the band-limited overshoot and the filters).
  double level = 6000.0;
  // Every sample through the full look at the queue and the edges, as the
  // stretches of constant level are checked against (for the tests).
  bool everySample = false;
};

class SpeakerSynth {
 public:
  explicit SpeakerSynth(const SynthOptions& options = {});
  SpeakerSynth(const SpeakerSynth&) = delete;
  SpeakerSynth& operator=(const SpeakerSynth&) = delete;

  // Producer side: the speaker changes at `when` (times non-decreasing).
  // False when the queue is full and the change is lost.
  bool Change(pc::Clock when, uint16_t hz) { return queue_.Push({when, hz}); }

  // Consumer side: the next `count` samples. A change whose moment lies in
  // them takes effect at its fractional sample position; one that comes
  // late (its moment already rendered) takes effect at the first sample.
  // Between the edges and the changes the wave stands still: those
  // stretches take only the filters, and none at all once the filters have
  // come to rest, as they do a while after the speaker falls silent.
  void Render(int16_t* out, std::size_t count);
  // Appends every sample that lies before `until` and is not yet rendered.
  void RenderUntil(pc::Clock until, std::vector<int16_t>& out);

  // Samples rendered so far; the next one lies at SampleToClock(Rendered()).
  int64_t Rendered() const { return rendered_; }

 private:
  void RenderOne(int16_t* out);
  // The first sample from `rendered_` on, at most `limit`, that has an edge,
  // a change or a step still being summed to take in.
  int64_t StillUntil(int64_t limit) const;
  // `count` samples of a wave standing still.
  void RenderStill(int16_t* out, std::size_t count);
  // The wave's level through the DC blocker and the filters, as a sample.
  int16_t Filtered();
  void PlaceStep(double position, double delta);
  void SetTone(double position, uint16_t hz);

  SynthOptions options_;
  ToneQueue queue_;

  // Steps waiting to be summed, as band-limited differences per sample
  // (ring indexed by sample number).
  static constexpr int kRing = 64;
  std::array<double, kRing> pending_{};
  int64_t pendingUntil_ = -1;  // the last sample a placed step reaches
  int64_t rendered_ = 0;
  double level_ = 0;  // the running sum: the wave before the filters

  // The square wave (positions in samples): its half period, where its
  // next edge lies, the level it has now (0 when silent) and the position
  // of the last step placed.
  uint16_t hz_ = 0;
  double halfPeriod_ = 0;
  double nextEdge_ = 0;
  double wave_ = 0;
  double lastEvent_ = -1;

  // DC blocker and the small loudspeaker's two biquads.
  double dcIn_ = 0, dcOut_ = 0;
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Run(double x);
  };
  Biquad highPass_, lowPass_;
  // The filters at rest: every sample is `restingSample_` until the wave moves.
  bool resting_ = false;
  int16_t restingSample_ = 0;
};

}  // namespace sound
