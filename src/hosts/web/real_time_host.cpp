#include "hosts/web/real_time_host.h"

#include <emscripten.h>

#include <algorithm>

namespace web {
namespace {

// The longest the game sleeps in one go: the page's key events cannot wake
// it early, so a key is seen at most this much later.
constexpr int kLongestSleepMs = 8;
// While hidden the game looks this often whether the page is back.
constexpr int kHiddenSleepMs = 100;

}  // namespace

void RealTimeHost::Sleep(pc::Clock until) {
  CheckEnds();
  while (Hidden()) emscripten_sleep(kHiddenSleepMs);
  const pc::Clock now = Now();
  if (now >= until || !pageKeys_.empty() || releaseKeys_) return;
  pc::Clock wake = std::min(until, session_.TimeLimit());
  if (session_.NextScriptDue() != run::RunSession::kNever) {
    wake = std::min(wake, session_.NextScriptDue() - run::RunSession::kScriptLead);
  }
  // The last fraction of a millisecond passes while the machine looks
  // again, so that a tick is delivered at its time.
  const int64_t ms = wake > now ? run::WholeMsIn(wake - now) : 0;
  if (ms > 0) emscripten_sleep(static_cast<unsigned>(std::min<int64_t>(ms, kLongestSleepMs)));
}

void RealTimeHost::PollInput() {
  CheckEnds();
  batch_.clear();
  // Everything that came in since the last poll is due at the next whole
  // millisecond, after every item the machine has delivered.
  const pc::Clock due = run::DueAfter(std::max(Now(), pc::CurrentTime()));
  if (releaseKeys_) keys_.ReleaseAll(due, batch_);
  releaseKeys_ = false;
  for (const PageKey& k : pageKeys_) {
    keys_.Key(k.usage, k.down, k.repeat, k.command, due, batch_);
    if (!k.text.empty()) keys_.Text(k.text, batch_);
  }
  pageKeys_.clear();
  keys_.EndBatch();
  pads_.Poll(due, batch_);
  session_.PostLiveBatch(batch_, due);
  session_.PostScriptInput(Now() + run::RunSession::kScriptLead);
}

void RealTimeHost::SpeakerChanged(pc::Clock when, uint16_t hz) {
  speaker_.Change(when, hz);
  SessionHost::SpeakerChanged(when, hz);
}

void RealTimeHost::Key(const PageKey& key) {
  if (!Hidden()) pageKeys_.push_back(key);
}

void RealTimeHost::FocusLost() {
  pageKeys_.clear();
  releaseKeys_ = true;
}

void RealTimeHost::Visible(bool visible) {
  if (visible != Hidden()) return;
  if (!visible) FocusLost();
  clock_.SetRate(visible ? 1 : 0);
}

void RealTimeHost::AudioStarted(int blockSamples) { speaker_.Started(blockSamples, pc::CurrentTime()); }

void RealTimeHost::CheckEnds() {
  EndIfAsked();
  if (Now() >= session_.TimeLimit()) throw pc::ProgramExit{0};
}

}  // namespace web
