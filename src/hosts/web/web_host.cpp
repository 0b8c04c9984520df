#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/run/keyboard_input.h"
#include "hosts/run/run_session.h"
#include "hosts/web/canvas_screen.h"
#include "hosts/web/page.h"
#include "hosts/web/page_messages.h"
#include "hosts/web/page_events.h"
#include "hosts/web/page_host.h"
#include "hosts/web/real_time_host.h"
#include "hosts/web/virtual_time_host.h"
#include "machine/pc/machine.h"

namespace web {
namespace {

PageHost* g_host = nullptr;
// The page's audio block once its audio has started, whether or not a run
// was going then (0 = not started).
int g_audioBlock = 0;
// The volume the page last asked for, per cent.
int g_volume = 100;
// The page's game area in device pixels, as last told, and whether the
// picture keeps to whole multiples there (--integer-scale of the run).
int g_areaWidth = 0, g_areaHeight = 0;
bool g_wholeNumbers = false;

void PlaceCanvas() {
  if (g_areaWidth > 0 && g_areaHeight > 0) Messages().Place(FitCanvas(g_areaWidth, g_areaHeight, g_wholeNumbers));
}

// What the page shows of a network game: its status line. A run in
// virtual time (a scripted test's) has no clock of the page's to set.
class PageFront : public run::HostFront {
 public:
  void ShowStatus(std::string_view text) override { PageNetworkStatus(std::string(text)); }
};

// A player's run: the clock and the speaker follow the network game's
// waits, as the window's do.
class RealTimeFront final : public PageFront {
 public:
  explicit RealTimeFront(RealTimeHost& host) : host_(host) {}
  void Silence(bool silent) override { host_.Silence(silent); }
  void GameStarts() override { host_.ClockStarts(); }
  void Resume(pc::Clock at) override { host_.ClockGoesOnFrom(at); }
  void CatchUp(bool fast) override { host_.CatchUp(fast); }

 private:
  RealTimeHost& host_;
};

int Play(PageHost& host, run::HostFront& front, run::RunSession& session, const run::RunOptions& options,
         void (*game)(), run::HostLayer* layer) {
  pc::AttachHost(&host);
  g_host = &host;
  host.Volume(g_volume);
  if (g_audioBlock > 0) host.AudioStarted(g_audioBlock);
  Messages().Set(run::MessagePlace::Head, {});
  g_wholeNumbers = options.integerScale;
  PlaceCanvas();
  const int code = run::PlayGame(game, host, layer, session, front);
  host.Present();
  const pc::Clock end = host.EndTime();
  g_host = nullptr;
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace

int RunInBrowser(const run::RunOptions& given, void (*game)(), run::HostLayer* layer) {
  // A watched game plays its file.
  run::RunOptions options = given;
  if (!options.watchReplay.empty()) options.scriptFile = options.watchReplay;
  run::RunSession session;
  if (!session.Start(options)) return 2;
  pc::ResetMachine();
  if (options.headless) {
    const auto host = std::make_unique<VirtualTimeHost>(session, options);
    PageFront front;
    return Play(*host, front, session, options, game, layer);
  }
  const auto host = std::make_unique<RealTimeHost>(session, options, !options.watchReplay.empty());
  RealTimeFront front(*host);
  return Play(*host, front, session, options, game, layer);
}

}  // namespace web

extern "C" {

namespace {
constexpr std::size_t kKeyTextAt = 64;
char g_keyNames[2 * kKeyTextAt] = {};
char g_messageText[256] = {};
}  // namespace

EMSCRIPTEN_KEEPALIVE char* fudbal_key_names() { return g_keyNames; }

EMSCRIPTEN_KEEPALIVE int fudbal_key(int down, int repeat, int command) {
  // The page's strings end within their halves; a 0 byte there makes sure.
  g_keyNames[kKeyTextAt - 1] = g_keyNames[2 * kKeyTextAt - 1] = 0;
  const std::optional<int> usage = run::keys::UsageOfCode(g_keyNames);
  if (!usage || !run::keys::KeyAtUsage(*usage)) return 0;
  if (web::g_host) web::g_host->Key({*usage, down != 0, repeat != 0, command != 0, g_keyNames + kKeyTextAt});
  return 1;
}

EMSCRIPTEN_KEEPALIVE char* fudbal_message_text() { return g_messageText; }

EMSCRIPTEN_KEEPALIVE void fudbal_message() {
  g_messageText[sizeof g_messageText - 1] = 0;
  web::Messages().Set(run::MessagePlace::Foot, g_messageText);
}

EMSCRIPTEN_KEEPALIVE void fudbal_focus_lost() {
  if (web::g_host) web::g_host->FocusLost();
}

EMSCRIPTEN_KEEPALIVE void fudbal_visible(int visible) {
  if (web::g_host) web::g_host->Visible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void fudbal_pause(int on) {
  if (web::g_host) web::g_host->Pause(on != 0);
}

EMSCRIPTEN_KEEPALIVE void fudbal_fast_forward(int on) {
  if (web::g_host) web::g_host->FastForward(on != 0);
}

EMSCRIPTEN_KEEPALIVE void fudbal_volume(int percent) {
  web::g_volume = std::clamp(percent, 0, 100);
  if (web::g_host) web::g_host->Volume(web::g_volume);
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

EMSCRIPTEN_KEEPALIVE int fudbal_clock_rate() { return web::g_host ? web::g_host->Rate() : 1; }

EMSCRIPTEN_KEEPALIVE double fudbal_machine_ms() { return web::g_host ? pc::ClockToMs(pc::CurrentTime()) : 0; }

EMSCRIPTEN_KEEPALIVE const int16_t* fudbal_audio(int count) {
  return web::g_host ? web::g_host->Audio(count) : web::Silence(count);
}

}  // extern "C"
