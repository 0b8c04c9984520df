#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/web/canvas_screen.h"
#include "hosts/web/gamepads.h"
#include "hosts/web/page.h"
#include "hosts/web/page_events.h"
#include "hosts/web/web_speaker.h"
#include "machine/pc/machine.h"
#include "hosts/run/keyboard_input.h"
#include "hosts/run/live_input.h"
#include "hosts/run/real_clock.h"
#include "hosts/run/run_session.h"
#include "hosts/run/snapshot_plan.h"
#include "hosts/run/virtual_clock.h"

namespace web {
namespace {

// The longest the game sleeps in one go in real time: the page's key
// events cannot wake it early, so a key is seen at most this much later.
constexpr int kLongestSleepMs = 8;
// While hidden the game looks this often whether the page is back.
constexpr int kHiddenSleepMs = 100;
// In virtual time the page gets the processor back after this much work,
// so that it paints and answers.
constexpr auto kVirtualWork = std::chrono::milliseconds(20);

// A key event from the page, handled at the next poll.
struct PageKey {
  int usage = 0;
  bool down = false, repeat = false, command = false;
  std::string text;
};

class BrowserHost final : public run::SessionHost {
 public:
  BrowserHost(run::RunSession& session, const run::RunOptions& options)
      : SessionHost(session), options_(options), virtual_(options.headless), screen_(options.hercules),
        speaker_(options.speakerFilter), snapshots_(options) {}

  pc::Clock Now() override {
    if (virtual_) return virtualClock_.Now();
    return paused_ ? pausedAt_ : clock_.Now() - pausedFor_;
  }

  void Sleep(pc::Clock until) override {
    CheckEnds();
    if (virtual_) {
      SleepVirtually(until);
    } else {
      SleepReally(until);
    }
  }

  void PollInput() override {
    CheckEnds();
    if (virtual_) {
      session_.PostScriptInput(virtualClock_.Now());
      return;
    }
    batch_.clear();
    due_ = run::LiveDue(Now());
    if (releaseKeys_) keys_.ReleaseAll(due_, batch_);
    releaseKeys_ = false;
    for (const PageKey& k : pageKeys_) {
      keys_.Key(k.usage, k.down, k.repeat, k.command, due_, batch_);
      if (!k.text.empty()) keys_.Text(k.text, batch_);
    }
    pageKeys_.clear();
    keys_.EndBatch();
    pads_.Poll(due_, batch_);
    session_.PostLiveBatch(batch_, due_);
    session_.PostScriptInput(Now() + run::RunSession::kScriptLead);
  }

  void SpeakerChanged(pc::Clock when, uint16_t hz) override {
    speaker_.Change(when, hz);
    SessionHost::SpeakerChanged(when, hz);
  }
  void FrameDrawn() override {
    if (snapshots_.FrameDrawn()) Snapshot();
  }

  // ---- the page's events (page_events.h)
  // A key, kept for the next poll; a scripted run or a hidden page takes none.
  void Key(int usage, bool down, bool repeat, bool command, const char* text) {
    if (virtual_ || paused_) return;
    pageKeys_.push_back({usage, down, repeat, command, text});
  }
  // The keys held are let go at the next poll.
  void FocusLost() {
    pageKeys_.clear();
    releaseKeys_ = true;
  }
  // Hidden, the machine's clock stops where it is; shown, it goes on from there.
  void Visible(bool visible) {
    if (virtual_ || visible == !paused_) return;
    if (!visible) {
      pausedAt_ = Now();
      paused_ = true;
      FocusLost();
    } else {
      pausedFor_ = clock_.Now() - pausedAt_;
      paused_ = false;
    }
  }
  // The page paints: the screen, when it changed.
  void Present() { screen_.Show(); }
  // The page's sound has started; a virtual run stays silent.
  void AudioStarted(int blockSamples) {
    if (!virtual_) speaker_.Started(blockSamples, pc::CurrentTime());
  }
  // The page's audio asks for its next block.
  const int16_t* Audio(int count) { return speaker_.Fill(count, Now()); }
  // A virtual run ends where its clock stands, which a time limit may have
  // carried past the last thing delivered; a real-time one, as the window's,
  // at the last thing delivered (a script's quit ends it at its own time).
  pc::Clock EndTime() { return virtual_ ? virtualClock_.EndTime() : pc::CurrentTime(); }

 private:
  void CheckEnds() {
    if (virtual_) {
      EndIfAsked();
    } else {
      EndIfAsked(Now());
    }
  }

  // As a headless run: straight to the wake-up.
  void SleepVirtually(pc::Clock until) {
    if (!virtualClock_.Sleep(session_, until, snapshots_, [this] { Snapshot(); })) return;
    if (std::chrono::steady_clock::now() - lastYield_ >= kVirtualWork) {
      emscripten_sleep(0);
      lastYield_ = std::chrono::steady_clock::now();
    }
  }

  void SleepReally(pc::Clock until) {
    while (paused_) emscripten_sleep(kHiddenSleepMs);
    const pc::Clock now = Now();
    if (now >= until || !pageKeys_.empty() || releaseKeys_) return;
    const pc::Clock wake = session_.LiveWake(until);
    // The last fraction of a millisecond passes while the machine looks
    // again, so that a tick is delivered at its time.
    const int64_t ms = wake > now ? run::WholeMsIn(wake - now) : 0;
    if (ms > 0) emscripten_sleep(static_cast<unsigned>(std::min<int64_t>(ms, kLongestSleepMs)));
  }

  // The canvas as it stands, for the page to keep under the name a
  // headless run gives the same snapshot.
  void Snapshot() {
    screen_.Show();
    PageTakeSnapshot(options_.snapDir + "/" + snapshots_.NextName());
  }

  const run::RunOptions& options_;
  const bool virtual_;
  const run::RealClock clock_;
  CanvasScreen screen_;
  WebSpeaker speaker_;
  run::SnapshotPlan snapshots_;
  run::keys::KeyboardInput keys_;
  Gamepads pads_;

  run::VirtualClock virtualClock_;
  std::chrono::steady_clock::time_point lastYield_ = std::chrono::steady_clock::now();
  bool paused_ = false;
  pc::Clock pausedAt_ = 0, pausedFor_ = 0;
  std::vector<PageKey> pageKeys_;
  bool releaseKeys_ = false;
  std::vector<pc::InputEvent> batch_;
  pc::Clock due_ = 0;
};

BrowserHost* g_host = nullptr;
// The page's audio block once its audio has started, whether or not a run
// was going then (0 = not started).
int g_audioBlock = 0;
// The page's game area in device pixels, as last told, and whether the
// picture keeps to whole multiples there (--integer-scale of the run).
int g_areaWidth = 0, g_areaHeight = 0;
bool g_wholeNumbers = false;

void PlaceCanvas() {
  if (g_areaWidth > 0 && g_areaHeight > 0) FitCanvas(g_areaWidth, g_areaHeight, g_wholeNumbers);
}

}  // namespace

int RunInBrowser(const run::RunOptions& options, void (*game)()) {
  run::RunSession session;
  if (!session.Start(options)) return 2;
  pc::ResetMachine();
  BrowserHost host(session, options);
  pc::AttachHost(&host);
  g_host = &host;
  if (g_audioBlock > 0) host.AudioStarted(g_audioBlock);
  g_wholeNumbers = options.integerScale;
  PlaceCanvas();
  const int code = run::PlayGame(game);
  host.Present();
  const pc::Clock end = host.EndTime();
  g_host = nullptr;
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace web

extern "C" {

namespace {
constexpr std::size_t kKeyTextAt = 64;
char g_keyNames[2 * kKeyTextAt] = {};
}  // namespace

EMSCRIPTEN_KEEPALIVE char* fudbal_key_names() { return g_keyNames; }

EMSCRIPTEN_KEEPALIVE int fudbal_key(int down, int repeat, int command) {
  // The page's strings end within their halves; a 0 byte there makes sure.
  g_keyNames[kKeyTextAt - 1] = g_keyNames[2 * kKeyTextAt - 1] = 0;
  const std::optional<int> usage = run::keys::UsageOfCode(g_keyNames);
  if (!usage || !run::keys::KeyAtUsage(*usage)) return 0;
  if (web::g_host) web::g_host->Key(*usage, down != 0, repeat != 0, command != 0, g_keyNames + kKeyTextAt);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void fudbal_focus_lost() {
  if (web::g_host) web::g_host->FocusLost();
}

EMSCRIPTEN_KEEPALIVE void fudbal_visible(int visible) {
  if (web::g_host) web::g_host->Visible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void fudbal_fit(int width, int height) {
  web::g_areaWidth = width;
  web::g_areaHeight = height;
  web::PlaceCanvas();
}

EMSCRIPTEN_KEEPALIVE void fudbal_present() {
  if (web::g_host) web::g_host->Present();
}

EMSCRIPTEN_KEEPALIVE void fudbal_audio_started(int blockSamples) {
  web::g_audioBlock = blockSamples;
  if (web::g_host) web::g_host->AudioStarted(blockSamples);
}

EMSCRIPTEN_KEEPALIVE double fudbal_machine_ms() { return web::g_host ? pc::ClockToMs(pc::CurrentTime()) : 0; }

EMSCRIPTEN_KEEPALIVE const int16_t* fudbal_audio(int count) {
  static std::vector<int16_t> silence;
  if (web::g_host) return web::g_host->Audio(count);
  silence.assign(static_cast<std::size_t>(count), 0);
  return silence.data();
}

}  // extern "C"
