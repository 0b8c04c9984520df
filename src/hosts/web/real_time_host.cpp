#include "hosts/web/real_time_host.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "hosts/run/live_input.h"
#include "hosts/web/page.h"
#include "hosts/web/page_messages.h"

namespace web {
namespace {

// The page's audio rests after the speaker has been silent this long: the
// browser then stops asking for blocks of silence every few milliseconds.
constexpr pc::Clock kAudioRestsAfter = pc::MsToClock(3000);
constexpr int64_t kLongestWaitMs = 1000;

}  // namespace

void RealTimeHost::Sleep(pc::Clock until) {
  EndIfAsked(Now());
  // Stopped, nothing is due until the page wakes the game, and nothing is
  // heard meanwhile.
  RestAudioIfUnheard();
  while (clock_.Rate() == 0) PageWait(kUntilWoken);
  AskPaintIfStale();
  RestAudioIfUnheard();
  const pc::Clock now = Now();
  if (now >= until || !pageKeys_.empty() || releaseKeys_) return;
  quiet_.Look(now);
  // In a network game the other side's word and its pings are waited for
  // at every tick: a still screen is no reason to sleep past them.
  pc::Clock wake = session_.LiveWake(networked_ ? until : quiet_.Wake(now, until));
  if (audioRuns_ && silentSince_ != run::RunSession::kNever) wake = std::min(wake, silentSince_ + kAudioRestsAfter);
  // Rounded up: the page's timers are no finer than a millisecond, and a
  // tick woken for a little late is still delivered at its own time. A
  // wait for nothing in particular looks again after a second.
  const pc::Clock rate = clock_.Rate();
  const int64_t ms = run::WholeMsIn((wake - now + rate - 1) / rate) + 1;
  if (wake > now) PageWait(static_cast<int>(std::min<int64_t>(ms, kLongestWaitMs)));
}

void RealTimeHost::PollInput() {
  EndIfAsked(Now());
  batch_.clear();
  const pc::Clock due = run::LiveDue(Now());
  if (releaseKeys_) keys_.ReleaseAll(due, batch_);
  releaseKeys_ = false;
  for (const PageKey& k : pageKeys_) {
    keys_.Key(k.usage, k.down, k.repeat, k.command, due, batch_);
    if (!k.text.empty()) keys_.Text(k.text, batch_);
  }
  pageKeys_.clear();
  keys_.EndBatch();
  pads_.Poll(due, batch_);
  if (watching_) batch_.clear();
  session_.PostLiveBatch(batch_, due);
  session_.PostScriptInput(Now() + run::RunSession::kScriptLead);
}

void RealTimeHost::SpeakerChanged(pc::Clock when, uint16_t hz) {
  quiet_.Sounded();
  if (hz == 0) {
    silentSince_ = std::min(silentSince_, when);
  } else {
    silentSince_ = run::RunSession::kNever;
  }
  if (hz != 0 && !audioRuns_ && speaker_.Started() && !Unheard()) {
    WakeAudio(when, hz);
  } else {
    speaker_.Change(when, hz);
  }
  SessionHost::SpeakerChanged(when, hz);
}

void RealTimeHost::TraceLine(std::string_view line) {
  if (session_.Tracing()) session_.TraceLine(line);
  TellResult(line);
  if (line.starts_with(R"({"ev":"screen")") || line.starts_with(R"({"ev":"goal")")) PageTraceLine(std::string(line));
}

void RealTimeHost::TellResult(std::string_view line) {
  const bool wasPlaying = results_.Playing();
  const std::optional<run::MatchResult> before = results_.Last();
  results_.Line(line);
  // Said at the head from full time until the next match begins.
  if (results_.Playing() && !wasPlaying) Messages().Set(run::MessagePlace::Head, {});
  if (results_.Last() != before)
    Messages().Set(run::MessagePlace::Head, "full time: " + run::ResultText(*results_.Last()));
}

void RealTimeHost::Key(const PageKey& key) {
  if (clock_.Rate() != 0) pageKeys_.push_back(key);
}

void RealTimeHost::FocusLost() {
  pageKeys_.clear();
  releaseKeys_ = true;
}

void RealTimeHost::Visible(bool visible) {
  hidden_ = !visible;
  UpdateRate();
}

void RealTimeHost::Pause(bool on) {
  paused_ = on;
  UpdateRate();
}

void RealTimeHost::FastForward(bool on) {
  fastForward_ = on;
  UpdateRate();
}

void RealTimeHost::UpdateRate() {
  // A network game goes at both machines' pace: a hidden page does not
  // stop it, and the player has no pause or fast forward of their own.
  const bool stopped = !networked_ && (hidden_ || paused_);
  const bool fast = catchingUp_ || (!networked_ && fastForward_);
  const int rate = stopped ? 0 : fast ? run::kFastForwardRate : 1;
  if (rate == clock_.Rate()) return;
  // Keys let go while the clock stands must not stay held: the game sees
  // every key released when it stops, and nothing until it goes on.
  if (rate == 0) FocusLost();
  clock_.SetRate(rate);
  // The sound was silent meanwhile: it goes on from here.
  if (rate != 1) return;
  speaker_.Restart(Now(), pc::SpeakerHz());
  HearAgain();
}

void RealTimeHost::Volume(int percent) {
  volume_ = percent;
  speaker_.SetVolume(percent);
  HearAgain();
}

void RealTimeHost::ClockStarts() {
  networked_ = true;
  clock_.Restart();
  UpdateRate();
  speaker_.Restart(Now(), pc::SpeakerHz());
}

void RealTimeHost::ClockGoesOnFrom(pc::Clock at) {
  clock_.SetTo(at);
  speaker_.Restart(Now(), pc::SpeakerHz());
}

void RealTimeHost::CatchUp(bool fast) {
  catchingUp_ = fast;
  UpdateRate();
}

const int16_t* RealTimeHost::Audio(int count) {
  if (clock_.Rate() != 1 || silenced_) return web::Silence(count);
  return speaker_.Fill(count, Now());
}

void RealTimeHost::AudioStarted(int blockSamples) {
  speaker_.Started(blockSamples, pc::CurrentTime());
  audioRuns_ = true;
  if (pc::SpeakerHz() == 0) silentSince_ = Now();
}

bool RealTimeHost::Unheard() {
  if (clock_.Rate() == 0 || volume_ == 0) return true;
  return silentSince_ != run::RunSession::kNever && Now() >= silentSince_ + kAudioRestsAfter;
}

void RealTimeHost::RestAudioIfUnheard() {
  if (!audioRuns_ || !Unheard()) return;
  audioRuns_ = false;
  PageAudioRuns(false);
}

void RealTimeHost::HearAgain() {
  if (!audioRuns_ && speaker_.Started() && !Unheard()) WakeAudio(Now(), pc::SpeakerHz());
}

void RealTimeHost::WakeAudio(pc::Clock when, uint16_t hz) {
  audioRuns_ = true;
  speaker_.Restart(when, hz);
  PageAudioRuns(true);
}

}  // namespace web
