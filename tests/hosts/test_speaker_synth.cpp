#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "machine/sound/speaker_synth.h"

namespace {

using sound::kSampleRate;

std::vector<double> Tone(double seconds, uint16_t hz, sound::SynthOptions options = {}) {
  sound::SpeakerSynth synth(options);
  synth.Change(0, hz);
  std::vector<int16_t> out;
  synth.RenderUntil(static_cast<pc::Clock>(seconds * pc::kPitHz), out);
  return std::vector<double>(out.begin(), out.end());
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The share of the signal's power that is neither the square wave's odd
// harmonics below half the sample rate nor DC: what folded back.
double FoldedShare(const std::vector<double>& s, std::size_t from, double hz) {
  constexpr std::size_t n = 1 << 15;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 2 * std::numbers::pi * static_cast<double>(i) / (n - 1);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    a[i] = s[from + i] * w;
  }
  Fft(a);
  const double binHz = static_cast<double>(kSampleRate) / n;
  double folded = 0, total = 0;
  for (std::size_t k = 1; k < n / 2; ++k) {
    const double p = std::norm(a[k]);
    total += p;
    const double f = static_cast<double>(k) * binHz;
    const double harmonic = std::round((f / hz - 1) / 2) * 2 + 1;  // nearest odd multiple
    const bool near = std::abs(f - harmonic * hz) <= 8 * binHz || f < 8 * binHz;
    if (!near) folded += p;
  }
  return folded / total;
}

TEST(SpeakerSynth, EdgesAreBandLimited) {
  constexpr double hz = 2637;  // not a whole number of samples a period
  const std::vector<double> synth = Tone(2.0, static_cast<uint16_t>(hz));
  std::vector<double> naive(synth.size());
  for (std::size_t i = 0; i < naive.size(); ++i) {
    naive[i] = std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate) >= 0 ? 6000 : -6000;
  }
  const double synthShare = FoldedShare(synth, 44100, hz);
  const double naiveShare = FoldedShare(naive, 44100, hz);
  char shares[80];
  std::snprintf(shares, sizeof shares, "synth %.3g, naive %.3g", synthShare, naiveShare);
  RecordProperty("folded_share", shares);
  EXPECT_GT(naiveShare, 1e-3) << "the measure sees the folding of a naive square";
  EXPECT_LT(synthShare, naiveShare / 1000) << "synth " << synthShare << " naive " << naiveShare;
}

// A change lands between samples where its moment lies: the same tone
// started half a sample later is the same wave half a sample later.
TEST(SpeakerSynth, ChangesTakeEffectAtTheirOwnMoment) {
  auto firstRise = [](double startSample) {
    sound::SpeakerSynth synth;
    synth.Change(static_cast<pc::Clock>(std::llround(sound::SampleToClock(startSample))), 500);
    std::vector<int16_t> out;
    synth.RenderUntil(pc::MsToClock(20), out);
    for (std::size_t i = 1; i < out.size(); ++i) {
      if (out[i - 1] < 3000 && out[i] >= 3000) {
        return static_cast<double>(i - 1) + (3000.0 - out[i - 1]) / (out[i] - out[i - 1]);
      }
    }
    return -1.0;
  };
  const double a = firstRise(100.0), b = firstRise(100.5), c = firstRise(103.25);
  ASSERT_GT(a, 100);
  EXPECT_NEAR(b - a, 0.5, 0.05);
  EXPECT_NEAR(c - a, 3.25, 0.05);
}

// Goertzel: the amplitude of one frequency over a whole number of periods.
double Amplitude(const std::vector<double>& s, std::size_t from, std::size_t n, double hz) {
  std::complex<double> sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum += s[from + i] * std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate);
  }
  return 2 * std::abs(sum) / static_cast<double>(n);
}

TEST(SpeakerSynth, SmallLoudspeakerPassesTheMiddleAndCutsTheEnds) {
  struct Case {
    uint16_t hz;
    double low, high;  // the fundamental's gain through the small loudspeaker
  } cases[] = {{100, 0.0, 0.25}, {1000, 0.8, 1.2}, {12000, 0.0, 0.3}};
  for (const Case& c : cases) {
    const std::vector<double> plain = Tone(2.0, c.hz);
    const std::vector<double> small = Tone(2.0, c.hz, {.smallSpeaker = true});
    const double gain = Amplitude(small, 44100, 44100, c.hz) / Amplitude(plain, 44100, 44100, c.hz);
    EXPECT_GE(gain, c.low) << c.hz;
    EXPECT_LE(gain, c.high) << c.hz;
  }
}

// A pitch change in the middle of a half wave finishes it at the new pitch:
// no edge is lost or doubled, so the level never sits at a rail for longer
// than the longer half wave.
TEST(SpeakerSynth, PitchChangesKeepTheWaveGoing) {
  sound::SpeakerSynth synth;
  std::vector<int16_t> out;
  for (int i = 0; i < 145; ++i) {
    synth.Change(static_cast<pc::Clock>(i) * 8192, static_cast<uint16_t>(i % 2 ? 700 : 900));
  }
  synth.RenderUntil(145 * 8192, out);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(sound::SamplesBefore(145 * 8192)));
  std::size_t run = 0, longest = 0;
  for (std::size_t i = 1000; i < out.size(); ++i) {
    run = (out[i] >= 0) == (out[i - 1] >= 0) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, static_cast<std::size_t>(kSampleRate / (2 * 700) + 4));
}

TEST(SpeakerSynth, SilenceIsQuietAndLateChangesStillSound) {
  sound::SpeakerSynth synth;
  std::vector<int16_t> out;
  synth.RenderUntil(pc::MsToClock(100), out);
  for (int16_t v : out) ASSERT_EQ(v, 0);
  // Comes after its moment has been rendered: it sounds from the next sample.
  synth.Change(pc::MsToClock(50), 1000);
  out.clear();
  synth.RenderUntil(pc::MsToClock(150), out);
  int16_t peak = 0;
  for (int16_t v : out) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
  EXPECT_GT(peak, 4000);
}

// The samples of a run of changes, rendered in pieces of `piece` samples
// (a late change comes after the samples up to its `lateBy` are made).
struct Played {
  std::vector<sound::ToneChange> changes;
  double seconds;
  std::size_t piece;
  pc::Clock lateBy;
};

std::vector<int16_t> Play(const Played& p, sound::SynthOptions options) {
  sound::SpeakerSynth synth(options);
  const auto total = static_cast<std::size_t>(p.seconds * kSampleRate);
  std::vector<int16_t> out(total);
  std::size_t next = 0;
  for (std::size_t at = 0; at < total; at += p.piece) {
    const pc::Clock end = static_cast<pc::Clock>(sound::SampleToClock(static_cast<double>(at + p.piece))) + p.lateBy;
    for (; next < p.changes.size() && p.changes[next].when < end; ++next)
      synth.Change(p.changes[next].when, p.changes[next].hz);
    synth.Render(out.data() + at, std::min(p.piece, total - at));
  }
  return out;
}

std::vector<sound::ToneChange> Roar(double from, double seconds) {
  std::vector<sound::ToneChange> changes;
  uint32_t x = 7;
  for (double t = from; t < from + seconds; t += 1.0 / 145.6) {
    x = x * 1103515245u + 12345u;
    changes.push_back({static_cast<pc::Clock>(t * pc::kPitHz), static_cast<uint16_t>(200 + (x >> 16) % 3000)});
  }
  changes.push_back({static_cast<pc::Clock>((from + seconds) * pc::kPitHz), 0});
  return changes;
}

TEST(SpeakerSynth, StillStretchesGiveTheSameSamplesAsEverySample) {
  const auto at = [](double s) { return static_cast<pc::Clock>(s * pc::kPitHz); };
  const std::vector<Played> cases = {
      // A beep, then silence long enough for the filters to come to rest,
      // then a beep again.
      {{{at(0.1), 880}, {at(0.3), 0}, {at(25.0), 440}, {at(25.2), 0}}, 26.0, 512, 0},
      // Low tones (long half waves), a change of pitch in mid-wave.
      {{{0, 37}, {at(0.5), 55}, {at(0.77), 20}, {at(1.3), 0}}, 2.0, 7, 0},
      // The goal roar's rapid changes, rendered a sample at a time.
      {Roar(0.05, 1.5), 2.0, 1, 0},
      // Changes that come after their moment has been rendered.
      {{{at(0.2), 1000}, {at(0.21), 0}, {at(0.4), 300}, {at(0.6), 0}}, 1.0, 441, pc::MsToClock(8)},
  };
  for (bool small : {false, true}) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::vector<int16_t> fast = Play(cases[i], {.smallSpeaker = small});
      const std::vector<int16_t> reference = Play(cases[i], {.smallSpeaker = small, .everySample = true});
      ASSERT_EQ(fast.size(), reference.size());
      const auto differ = std::mismatch(fast.begin(), fast.end(), reference.begin());
      EXPECT_TRUE(differ.first == fast.end()) << "case " << i << (small ? ", small loudspeaker" : "")
                                              << ": first different sample " << (differ.first - fast.begin());
      EXPECT_NE(std::count(fast.begin(), fast.end(), 0), static_cast<long>(fast.size())) << "case " << i;
    }
  }
}

TEST(ToneQueue, HoldsChangesInOrderUntilFull) {
  sound::ToneQueue q;
  for (std::size_t i = 0; i < sound::ToneQueue::kCapacity; ++i) {
    ASSERT_TRUE(q.Push({static_cast<pc::Clock>(i), static_cast<uint16_t>(i)}));
  }
  EXPECT_FALSE(q.Push({1, 1}));
  sound::ToneChange c;
  for (std::size_t i = 0; i < sound::ToneQueue::kCapacity; ++i) {
    ASSERT_TRUE(q.Peek(c));
    EXPECT_EQ(c.when, static_cast<pc::Clock>(i));
    q.Pop();
  }
  EXPECT_FALSE(q.Peek(c));
  EXPECT_TRUE(q.Push({7, 7}));
}

}  // namespace
