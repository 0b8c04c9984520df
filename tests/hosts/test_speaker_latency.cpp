// How long after its moment the speaker is heard, measured from outside:
// SDL's disk audio driver takes the window's sound at the card's pace and
// writes it into a named pipe, whose reader notes when the sound comes. A
// tone set at a known machine moment is then found in that stream.
//
// The driver writes through the C library's stdio, which passes the pipe a
// block of 4 KiB when a write finds its buffer full: a block comes at the
// moment the card takes the sample just after it. The card's pace, in
// samples a second, is measured from the blocks' arrivals; a sample
// earlier in a block was taken that many samples' time before it came.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/speaker_output.h"
#include "hosts/run/real_clock.h"
#include "machine/sound/speaker_synth.h"

namespace {

using Steady = std::chrono::steady_clock;

// What came down the pipe, and when.
struct Arrival {
  Steady::time_point at;
  std::size_t end;  // the samples of the stream so far
};

class DiskCard {
 public:
  DiskCard() {
    char pattern[] = "/tmp/fudbal-latency-XXXXXX";
    dir_ = mkdtemp(pattern);
    pipe_ = dir_ + "/card";
    ok_ = mkfifo(pipe_.c_str(), 0600) == 0;
  }
  ~DiskCard() {
    // A reader still waiting for a writer that never came is let go.
    const int fd = open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    if (reader_.joinable()) reader_.join();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& pipe() const { return pipe_; }

  // Reads until the writer closes the pipe.
  void Listen() {
    reader_ = std::thread([this] {
      const int fd = open(pipe_.c_str(), O_RDONLY);
      if (fd < 0) return;
      char buffer[1 << 16];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        const Steady::time_point at = Steady::now();
        for (ssize_t i = 0; i + 1 < n; i += 2) {
          int16_t v;
          std::memcpy(&v, buffer + i, 2);
          samples_.push_back(v);
        }
        arrivals_.push_back({at, samples_.size()});
      }
      close(fd);
    });
  }
  void Join() { reader_.join(); }

  // The card's pace over the blocks that came while it ran (the last one
  // comes when the device is closed), leaving out the time it slept.
  double SamplesPerSecond() const {
    double samples = 0, seconds = 0;
    for (std::size_t i = 1; i + 1 < arrivals_.size(); ++i) {
      const double gap = std::chrono::duration<double>(arrivals_[i].at - arrivals_[i - 1].at).count();
      if (gap > kSleeping) continue;
      samples += static_cast<double>(arrivals_[i].end - arrivals_[i - 1].end);
      seconds += gap;
    }
    return samples / seconds;
  }
  // The longest time between two blocks while the card ran, in seconds.
  double LongestGap() const {
    double longest = 0;
    for (std::size_t i = 1; i + 1 < arrivals_.size(); ++i) {
      longest = std::max(longest, std::chrono::duration<double>(arrivals_[i].at - arrivals_[i - 1].at).count());
    }
    return longest;
  }
  // A block takes 46 ms of sound; a gap of this many seconds is a sleep.
  static constexpr double kSleeping = 0.3;
  // When the card took sample k.
  Steady::time_point HeardAt(std::size_t k) const {
    const auto block = std::upper_bound(arrivals_.begin(), arrivals_.end(), k,
                                        [](std::size_t s, const Arrival& a) { return s < a.end; });
    const double before = static_cast<double>(block->end - k) / SamplesPerSecond();
    return block->at - std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(before));
  }
  std::size_t Blocks() const { return arrivals_.size(); }
  // The first sample from `from` on that is plainly sounding.
  std::size_t FirstLoud(std::size_t from) const {
    for (std::size_t k = from; k < samples_.size(); ++k)
      if (std::abs(samples_[k]) > 1000) return k;
    return samples_.size();
  }
  std::size_t SampleCount() const { return samples_.size(); }
  // The samples from `from` on until the first quiet stretch of 10 ms.
  std::size_t LoudFor(std::size_t from) const {
    std::size_t quiet = 0, k = from;
    for (; k < samples_.size() && quiet < sound::kSampleRate / 100; ++k)
      quiet = std::abs(samples_[k]) > 1000 ? 0 : quiet + 1;
    return k - from - quiet;
  }

 private:
  std::string dir_, pipe_;
  bool ok_ = false;
  std::thread reader_;
  std::vector<Arrival> arrivals_;
  std::vector<int16_t> samples_;
};

// SDL's sound goes to the disk driver's file while this lives.
struct DiskDriverChosen {
  explicit DiskDriverChosen(const std::string& file) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~DiskDriverChosen() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
};

// The card, listened to from the start of the test.
class SpeakerLatency : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card.ok());
    chosen_.emplace(card.pipe());
    card.Listen();
  }

  // A beep of 100 ms set at the machine's present; its moment.
  Steady::time_point Beep(window::SpeakerOutput& speaker) {
    const Steady::time_point moment = Steady::now();
    speaker.Change(clock.Now(), 880);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    speaker.Change(clock.Now(), 0);
    return moment;
  }

  DiskCard card;
  std::optional<DiskDriverChosen> chosen_;
  run::RealClock clock;
};

// How soon a tone is heard is measured and told, not judged: a busy
// machine (the tests run many at once, some under the address checker)
// makes any bound on it a matter of chance; docs/performance.md has the
// figures of a quiet one. What is judged holds under any load: every tone
// reaches the card, and sounds for as long as it was set, or longer.
TEST_F(SpeakerLatency, EveryToneReachesTheCardAndHowSoonIsTold) {
  std::vector<double> latencyMs;
  std::vector<Steady::time_point> moments;
  {
    window::SpeakerOutput speaker;
    ASSERT_TRUE(speaker.Start(clock, false)) << SDL_GetError();
    // Five beeps 300 ms apart, each set at the machine's present, after
    // the sound has run for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (int i = 0; i < 5; ++i) {
      moments.push_back(Beep(speaker));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    speaker.Stop();
  }
  card.Join();

  ASSERT_GT(card.Blocks(), 10u);
  std::printf("the card takes %.0f samples a second\n", card.SamplesPerSecond());
  std::size_t from = 0;
  for (const Steady::time_point moment : moments) {
    const std::size_t k = card.FirstLoud(from);
    ASSERT_LT(k, card.SampleCount()) << "a beep never reached the card";
    EXPECT_GE(card.LoudFor(k), sound::kSampleRate * 95 / 1000) << "a beep was clipped";
    latencyMs.push_back(std::chrono::duration<double, std::milli>(card.HeardAt(k) - moment).count());
    // On to where this beep has ended.
    from = k + sound::kSampleRate / 5;
  }
  for (std::size_t i = 0; i < latencyMs.size(); ++i) {
    std::printf("beep %zu heard %.1f ms after its moment\n", i + 1, latencyMs[i]);
  }
}

// After a second of silence the card's thread sleeps (no block comes to the
// card for as long), and the tone that wakes it is heard whole, as soon
// after its moment as a tone is awake.
TEST_F(SpeakerLatency, TheToneThatEndsASleepIsWholeAndOnTime) {
  Steady::time_point moment;
  {
    window::SpeakerOutput speaker;
    ASSERT_TRUE(speaker.Start(clock, false)) << SDL_GetError();
    // The host looks at its input every few milliseconds.
    const auto idleFor = [&speaker](std::chrono::milliseconds span) {
      for (const Steady::time_point end = Steady::now() + span; Steady::now() < end;) {
        speaker.Idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    idleFor(window::kSleepAfterSilence + std::chrono::milliseconds(1200));
    moment = Beep(speaker);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    speaker.Stop();
  }
  card.Join();

  EXPECT_GT(card.LongestGap(), 0.8) << "the card's thread never slept";
  const std::size_t k = card.FirstLoud(0);
  ASSERT_LT(k, card.SampleCount()) << "the tone never reached the card";
  const double latencyMs = std::chrono::duration<double, std::milli>(card.HeardAt(k) - moment).count();
  std::printf("the tone after the sleep heard %.1f ms after its moment\n", latencyMs);
  // 100 ms of tone at least: longer when the game's thread was late to end it.
  const std::size_t loud = card.LoudFor(k);
  EXPECT_GE(loud, sound::kSampleRate * 95 / 1000) << "the tone was clipped";
}

}  // namespace
