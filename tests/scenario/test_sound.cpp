// What the speaker plays through a whole match, heard in the WAV file of a
// headless run and set against the run's trace: the whistles, the crowd's
// chant and the roar after a goal.
//
// The speaker is a square wave, so the sound is read as its steps: every
// edge of the wave is a jump of the full swing, a tone starting from
// silence or stopping is a jump of half of it. A tone's pitch is the
// spacing of its edges (half a period each); the moments the game starts
// and stops tones are where its steps begin and end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "trace_reader.h"

namespace {

// The 18.2 Hz tick of the timer chip (divisor 65536 of 1193182 Hz), and the
// roar's eight times faster one.
constexpr double kTickMs = 65536 * 1000.0 / 1193182;
constexpr double kRoarTickMs = kTickMs / 8;
constexpr double kWhistleHz = 3000;
constexpr double kLongWhistleMs = 500;

// The edge times are found to a small part of a sample (a sample is
// 0.023 ms) and the synthesiser delays every step by the same 16 samples
// (0.36 ms) of its band-limiting filter: a millisecond covers both for a
// moment that the trace gives, half of one for a length measured between
// two steps of the sound.
constexpr double kAtTraceTimeMs = 1.0;
constexpr double kLengthMs = 0.5;

// Team 1's centre forward takes the ball round team 2's and scores from 31
// units (the attack of test_match_scenarios.cpp); two people, VGA.
constexpr const char* kScoringAttack =
    "500 tap Enter\n"
    "1500 tap V\n"
    "2500 tap F2\n"
    "3000 tap Enter\n"
    "22000 down KP9\n"
    "23300 up KP9\n"
    "23300 down KP6\n"
    "28700 down Enter\n"
    "29400 up Enter\n"
    "35000 up KP6\n";

struct Wav {
  int rate = 0;
  std::vector<int16_t> samples;
};

uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// 16-bit mono PCM; any other file leaves `samples` empty.
Wav ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav wav;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return wav;
  bool pcm16mono = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::size_t size = Le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
      pcm16mono = Le(b, body, 2) == 1 && Le(b, body + 2, 2) == 1 && Le(b, body + 14, 2) == 16;
      wav.rate = static_cast<int>(Le(b, body + 4, 4));
    } else if (id == "data" && pcm16mono) {
      const std::size_t n = std::min(size, b.size() - body) / 2;
      wav.samples.resize(n);
      for (std::size_t i = 0; i < n; ++i) wav.samples[i] = static_cast<int16_t>(Le(b, body + 2 * i, 2));
      return wav;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

struct Step {
  double ms;    // where the step lies
  double size;  // how far the signal jumps, in sample units, signed
};

// The steps of the wave: each is a peak of the sample-to-sample difference,
// the largest within three samples either way (the band-limited step's
// ripples lie within that, and the whistle's edges, the closest the game
// makes, are 7.35 samples apart). Its size is the difference summed over
// the peak and the four samples each side.
std::vector<Step> FindSteps(const Wav& wav) {
  const std::vector<int16_t>& s = wav.samples;
  const std::size_t n = s.size();
  std::vector<double> d(n, 0.0);
  double biggest = 0;
  for (std::size_t i = 1; i < n; ++i) {
    d[i] = static_cast<double>(s[i]) - s[i - 1];
    biggest = std::max(biggest, std::fabs(d[i]));
  }
  // A start or a stop jumps half as far as an edge; a quarter of the
  // largest jump finds both and none of the ripples.
  const double threshold = biggest / 4;
  std::vector<Step> steps;
  for (std::size_t i = 4; i + 4 < n; ++i) {
    const double a = std::fabs(d[i]);
    if (a < threshold) continue;
    bool peak = true;
    for (std::size_t j = i - 3; j <= i + 3 && peak; ++j) {
      if (j < i ? std::fabs(d[j]) >= a : (j > i && std::fabs(d[j]) > a)) peak = false;
    }
    if (!peak) continue;
    double size = 0;
    for (std::size_t j = i - 4; j <= i + 4; ++j) size += d[j];
    // The peak of a parabola through the difference's three samples; the
    // difference at i lies half way between samples i-1 and i.
    const double l = d[i - 1], c = d[i], r = d[i + 1];
    const double curve = l - 2 * c + r;
    const double offset = curve != 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0.0;
    steps.push_back({(static_cast<double>(i) - 0.5 + offset) * 1000.0 / wav.rate, size});
  }
  return steps;
}

// The first step at or after `ms`.
std::size_t FirstStepFrom(const std::vector<Step>& steps, double ms) {
  return static_cast<std::size_t>(
      std::lower_bound(steps.begin(), steps.end(), ms, [](const Step& s, double t) { return s.ms < t; }) -
      steps.begin());
}

bool Near(double value, double want, double tolerance) { return std::fabs(value - want) <= tolerance; }

class MatchSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path wavFile =
        std::filesystem::temp_directory_path() / ("fudbal_sound_" + std::to_string(::getpid()) + ".wav");
    run = new GameRun(RunGame(kScoringAttack, "--wav '" + wavFile.string() + "' --exit-at-setup 2"));
    wav = new Wav(ReadWav(wavFile));
    std::filesystem::remove(wavFile);
    steps = new std::vector<Step>(FindSteps(*wav));
    // Most steps are edges, the whistles' above all: their size is the
    // full swing.
    std::vector<double> sizes;
    for (const Step& s : *steps) sizes.push_back(std::fabs(s.size));
    if (!sizes.empty()) {
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
      swing = sizes[sizes.size() / 2];
    }
  }
  static void TearDownTestSuite() {
    delete run;
    delete wav;
    delete steps;
    run = nullptr;
    wav = nullptr;
    steps = nullptr;
  }

  static bool IsEdge(const Step& s) { return std::fabs(s.size) > 0.75 * swing; }
  static bool IsStartOrStop(const Step& s) {
    return std::fabs(s.size) > 0.25 * swing && std::fabs(s.size) <= 0.75 * swing;
  }

  // The edges that follow one another every `halfMs`, from the first such
  // pair at or after `fromMs`: the whole run of one tone. Within 1 %, or a
  // quarter of a sample: where the whistle's edges crowd each other, their
  // ripples move the found times by up to a seventh of a sample.
  static std::vector<double> ToneRun(double fromMs, double halfMs) {
    std::vector<double> edges;
    const std::vector<Step>& s = *steps;
    const double within = std::max(halfMs / 100, 0.25 * 1000.0 / wav->rate);
    for (std::size_t i = FirstStepFrom(s, fromMs); i + 1 < s.size(); ++i) {
      if (edges.empty()) {
        if (IsEdge(s[i]) && IsEdge(s[i + 1]) && Near(s[i + 1].ms - s[i].ms, halfMs, within)) {
          edges.push_back(s[i].ms);
          edges.push_back(s[i + 1].ms);
          ++i;
        }
        continue;
      }
      if (!IsEdge(s[i]) || !Near(s[i].ms - edges.back(), halfMs, within)) break;
      edges.push_back(s[i].ms);
    }
    return edges;
  }

  static GameRun* run;
  static Wav* wav;
  static std::vector<Step>* steps;
  static double swing;
};
GameRun* MatchSound::run = nullptr;
Wav* MatchSound::wav = nullptr;
std::vector<Step>* MatchSound::steps = nullptr;
double MatchSound::swing = 0;

TEST_F(MatchSound, TheFileHoldsTheWholeRun) {
  ASSERT_EQ(run->exitCode, 0) << run->stderrText;
  ASSERT_EQ(wav->rate, 44100);
  const auto ends = run->Events("end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NEAR(static_cast<double>(wav->samples.size()), (*ends[0])["ms"].number * 44.1, 1.0);
  ASSERT_EQ(run->Events("goal").size(), 1u) << "the attack no longer scores";
  EXPECT_GT(swing, 1000) << "the sound is next to silent";
}

// Each whistle is 3000 Hz from the moment the trace gives it. A whistle
// blown during a frame (the kickoff, a goal) sounds until the first tick
// after that frame, when the chant or the roar takes the speaker back:
// frames end on a tick, so that is one tick after the frame, or one roar
// tick after the frame that saw a goal. A long whistle (half time, full
// time) sounds for 500 ms and on to the next tick.
TEST_F(MatchSound, EveryWhistleIs3000HzFromItsTraceTimeUntilTheNextTickGivesTheSpeakerBack) {
  ASSERT_EQ(run->exitCode, 0) << run->stderrText;
  const auto whistles = run->Events("whistle");
  // Two kickoffs, the goal, half time and three at full time.
  ASSERT_EQ(whistles.size(), 7u);
  for (const Json* w : whistles) {
    const double at = (*w)["ms"].number;
    const std::size_t index = static_cast<std::size_t>(w - run->events.data());
    const Json& next = run->events[index + 1];
    const bool inFrame = next["ev"].text == "frame";
    const double givenBack = inFrame ? next["ms"].number : at + kLongWhistleMs;
    SCOPED_TRACE("whistle at " + std::to_string(at) + " ms, " + (inFrame ? "in a frame" : "long"));

    const std::vector<double> edges = ToneRun(at - kAtTraceTimeMs, 1000 / (2 * kWhistleHz));
    ASSERT_GE(edges.size(), 2u) << "no 3000 Hz tone";
    EXPECT_NEAR(edges.front(), at, kAtTraceTimeMs) << "the whistle starts elsewhere";
    const double hz = static_cast<double>(edges.size() - 1) * 1000 / (2 * (edges.back() - edges.front()));
    // A timer-chip divisor of one more or one less would be 5.5 Hz off.
    EXPECT_NEAR(hz, kWhistleHz, 2.0);
    if (inFrame) {
      const double tick = next["goal"].Int() != 0 ? kRoarTickMs : kTickMs;
      EXPECT_NEAR(edges.back(), givenBack + tick, kAtTraceTimeMs) << "not ended by the tick after the frame";
    } else {
      EXPECT_GT(edges.back(), givenBack) << "the whistle stops early";
      EXPECT_LE(edges.back(), givenBack + kTickMs + kAtTraceTimeMs) << "the whistle goes on past the next tick";
    }
  }
}

// A beat of the chant: a tick of 50 Hz, then a tick of 40 Hz, then silence.
struct Beat {
  double onset = 0, change = 0, stop = 0;  // ms
  double firstHz = 0, secondHz = 0;
};

// The beats between `fromMs` and `toMs`, each from the start of its tone to
// its stop. The pitch changes in the middle of a half wave, which ends at
// the new pitch (the speaker's timer runs on), so the moment of the change
// follows from the half wave that spans it: begun at edge a at the first
// pitch, with half period h1, ended at edge b at the second, with h2, it
// changed at c where (b - c) / h2 = (a + h1 - c) / h1.
std::vector<Beat> Beats(const std::vector<Step>& steps, double fromMs, double toMs, double swing, std::string& fault) {
  std::vector<Beat> beats;
  const auto edge = [swing](const Step& s) { return std::fabs(s.size) > 0.75 * swing; };
  std::size_t i = FirstStepFrom(steps, fromMs);
  while (i < steps.size() && steps[i].ms < toMs) {
    if (edge(steps[i])) {
      ++i;  // the end of a beat that began before fromMs
      continue;
    }
    const std::size_t first = i++;
    std::vector<double> t{steps[first].ms};
    while (i < steps.size() && edge(steps[i])) t.push_back(steps[i++].ms);
    if (i >= steps.size() || steps[i].ms >= toMs) break;  // not ended by toMs
    const double stop = steps[i++].ms;
    std::vector<double> gaps;
    for (std::size_t k = 1; k < t.size(); ++k) gaps.push_back(t[k] - t[k - 1]);
    // The half waves at the first pitch, the one that spans the change,
    // and the rest at the second pitch.
    std::size_t m = 1;
    while (m < gaps.size() && Near(gaps[m], gaps[0], gaps[0] / 100)) ++m;
    if (m + 2 > gaps.size()) {
      fault = "a beat at " + std::to_string(t[0]) + " ms has no second pitch";
      return beats;
    }
    const double h1 = gaps[0];
    const double h2 = gaps[m + 1];
    for (std::size_t k = m + 1; k < gaps.size(); ++k) {
      if (!Near(gaps[k], h2, h2 / 100)) {
        fault = "a beat at " + std::to_string(t[0]) + " ms has a third pitch";
        return beats;
      }
    }
    const double a = t[m], b = t[m + 1];
    Beat beat;
    beat.onset = t[0];
    beat.change = (a + h1 - b * h1 / h2) / (1 - h1 / h2);
    beat.stop = stop;
    beat.firstHz = 1000 / (2 * h1);
    beat.secondHz = 1000 / (2 * h2);
    beats.push_back(beat);
  }
  return beats;
}

// From the match screen to the kickoff whistle the chant plays on its own,
// from the first tick after the timer service goes in, which plays tick 1
// of the 36-tick cycle.
TEST_F(MatchSound, TheChantBeatsAt50Then40HzOnTicks1_10_19_23And27OfEvery36) {
  ASSERT_EQ(run->exitCode, 0) << run->stderrText;
  const Json* match = nullptr;
  for (const Json* s : run->Events("screen")) {
    if ((*s)["name"].text == "match") match = s;
  }
  const auto whistles = run->Events("whistle");
  ASSERT_NE(match, nullptr);
  ASSERT_FALSE(whistles.empty());
  const double from = (*match)["ms"].number, to = (*whistles[0])["ms"].number;
  std::string fault;
  const std::vector<Beat> beats = Beats(*steps, from, to, swing, fault);
  ASSERT_TRUE(fault.empty()) << fault;
  ASSERT_FALSE(beats.empty());

  const double first = beats[0].onset;
  EXPECT_GT(first, from);
  EXPECT_LE(first, from + kTickMs + kAtTraceTimeMs);
  // Every beat the cycle holds between the two, and no other.
  std::vector<long> wanted;
  for (long tick = 0; first + static_cast<double>(tick + 2) * kTickMs < to - kAtTraceTimeMs; ++tick) {
    const long inCycle = tick % 36 + 1;
    if (inCycle == 1 || inCycle == 10 || inCycle == 19 || inCycle == 23 || inCycle == 27) wanted.push_back(tick);
  }
  std::vector<long> heard;
  for (const Beat& b : beats) {
    const double ticks = (b.onset - first) / kTickMs;
    const long tick = std::lround(ticks);
    EXPECT_NEAR(b.onset, first + static_cast<double>(tick) * kTickMs, kLengthMs) << "a beat off the ticks";
    heard.push_back(tick);
    SCOPED_TRACE("beat on tick " + std::to_string(tick % 36 + 1) + " at " + std::to_string(b.onset) + " ms");
    EXPECT_NEAR(b.firstHz, 50, 0.5);
    EXPECT_NEAR(b.secondHz, 40, 0.5);
    EXPECT_NEAR(b.change - b.onset, kTickMs, kLengthMs);
    EXPECT_NEAR(b.stop - b.change, kTickMs, kLengthMs);
  }
  EXPECT_EQ(heard, wanted);
  EXPECT_GE(wanted.size(), 5u * 2) << "the walk-on is shorter than two cycles of the chant";
}

// From the first tick of the roar handler, straight after the frame that
// saw the goal, to the count of the goal, the speaker rumbles: a new tone
// of 150..299 Hz at every roar tick, never silent. The next tick after the
// count gives the speaker back to the chant.
TEST_F(MatchSound, AGoalBringsTheRoarOf150To299HzUntilTheGoalIsCounted) {
  ASSERT_EQ(run->exitCode, 0) << run->stderrText;
  const auto goals = run->Events("goal");
  ASSERT_EQ(goals.size(), 1u);
  const double counted = (*goals[0])["ms"].number;
  double sawGoal = 0;
  for (const Json* f : run->Events("frame")) {
    if ((*f)["ms"].number < counted && (*f)["goal"].Int() != 0) sawGoal = (*f)["ms"].number;
  }
  ASSERT_GT(sawGoal, 0);

  const double lowHalf = 1000 / (2 * 299.0), highHalf = 1000 / (2 * 150.0);
  const std::vector<Step>& s = *steps;
  std::size_t i = FirstStepFrom(s, sawGoal + kRoarTickMs + kAtTraceTimeMs);
  ASSERT_LT(i, s.size());
  double last = s[i].ms;
  EXPECT_LE(last, sawGoal + kRoarTickMs + kAtTraceTimeMs + highHalf) << "the roar starts late";
  double shortest = highHalf, longest = lowHalf;
  for (++i; i < s.size() && s[i].ms <= counted; ++i) {
    ASSERT_TRUE(IsEdge(s[i])) << "a start or stop in the roar at " << s[i].ms << " ms";
    const double gap = s[i].ms - last;
    // A half wave that spans a change of tone lies between the two tones'.
    ASSERT_GE(gap, lowHalf - 0.01) << "at " << s[i].ms << " ms";
    ASSERT_LE(gap, highHalf + 0.01) << "at " << s[i].ms << " ms";
    shortest = std::min(shortest, gap);
    longest = std::max(longest, gap);
    last = s[i].ms;
  }
  EXPECT_GE(last, counted - highHalf) << "the roar stops before the goal is counted";
  // Every tone of the roar holds at least one whole half wave (a roar tick
  // is longer than two half waves of 150 Hz), so the spread of the half
  // waves is that of the tones. Over more than a thousand ticks each of the
  // 150 tones comes about seven times or more: the chance that none of the
  // three at either end comes is below e^-20.
  const double roarTicks = (counted - sawGoal) / kRoarTickMs;
  ASSERT_GT(roarTicks, 1000);
  EXPECT_LT(shortest, 1000 / (2 * 297.0));
  EXPECT_GT(longest, 1000 / (2 * 152.0));

  // After the next tick only the chant's tones, 40 and 50 Hz, for 10 ticks.
  for (i = FirstStepFrom(s, counted + kTickMs + kAtTraceTimeMs) + 1; i < s.size() && s[i].ms < counted + 10 * kTickMs;
       ++i) {
    if (IsEdge(s[i])) {
      EXPECT_GE(s[i].ms - s[i - 1].ms, 1000 / (2 * 50.0) - kLengthMs) << "at " << s[i].ms << " ms";
    }
  }
}

}  // namespace
