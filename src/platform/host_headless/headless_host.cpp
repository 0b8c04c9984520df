#include "platform/host_headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

#include "platform/run/png_writer.h"
#include "platform/run/run_session.h"
#include "platform/pc/machine.h"
#include "platform/scanout/scanout.h"

namespace host_headless {
namespace {

class HeadlessHost final : public pc::Host {
 public:
  HeadlessHost(run::RunSession& session, const run::RunOptions& options) : session_(session), options_(options) {
    for (int64_t ms : options.snapAtMs) snapAt_.push_back(pc::MsToClock(ms));
  }

  pc::Clock Now() override { return now_; }

  void Sleep(pc::Clock until) override {
    EndAtSetupLimit();
    // Never past a scripted event: it has to be posted at its own time.
    const pc::Clock target = std::min(until, session_.NextScriptDue());
    if (target <= now_) return;
    const pc::Clock limit = session_.TimeLimit();
    if (target >= limit) {
      SnapUntil(limit);
      now_ = std::max(now_, limit);
      throw pc::ProgramExit{0};
    }
    SnapUntil(target);
    now_ = target;
  }

  void PollInput() override {
    EndAtSetupLimit();
    session_.PostScriptInput(now_);
  }

  void SpeakerChanged(pc::Clock when, uint16_t hz) override { session_.SpeakerChanged(when, hz); }
  bool Tracing() override { return session_.Tracing(); }
  void TraceLine(std::string_view line) override { session_.TraceLine(line); }
  void ScreenBegins(std::string_view name) override { session_.ScreenBegins(name); }

  void FrameDrawn() override {
    ++frames_;
    if (options_.snapEvery > 0 && frames_ % options_.snapEvery == 0) Snapshot();
  }

 private:
  void EndAtSetupLimit() {
    if (session_.SetupLimitReached()) throw pc::ProgramExit{0};
  }

  // The screen does not change while the game sleeps, so a snapshot due
  // before the wake-up is the screen as it stands.
  void SnapUntil(pc::Clock t) {
    while (nextSnapAt_ < snapAt_.size() && snapAt_[nextSnapAt_] <= t) {
      ++nextSnapAt_;
      Snapshot();
    }
  }

  // DIR/000123.png by the number of frames drawn; a second snapshot at the
  // same frame (a screen that changes without drawing frames, or two times
  // between the same frames) gets -2, -3, ... so that none is lost.
  void Snapshot() {
    scanout::ScanOut(pc::Video(), picture_, options_.hercules);
    char name[40];
    int taken = ++taken_[frames_];
    if (taken == 1) {
      std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frames_));
    } else {
      std::snprintf(name, sizeof name, "%06lld-%d.png", static_cast<long long>(frames_), taken);
    }
    std::string error;
    if (!run::WritePng((std::filesystem::path(options_.snapDir) / name).string(), picture_, error)) {
      if (!snapFailed_) session_.OutputFailed(error);
      snapFailed_ = true;
    }
  }

  run::RunSession& session_;
  const run::RunOptions& options_;
  pc::Clock now_ = 0;
  int64_t frames_ = 0;
  std::vector<pc::Clock> snapAt_;
  std::size_t nextSnapAt_ = 0;
  std::map<int64_t, int> taken_;
  scanout::Picture picture_;
  bool snapFailed_ = false;
};

}  // namespace

int RunHeadless(const run::RunOptions& options, void (*game)()) {
  run::RunSession session;
  std::string error;
  if (!options.snapDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.snapDir, ec);
    if (ec || !std::filesystem::is_directory(options.snapDir)) {
      std::fprintf(stderr, "%s: cannot make the snapshot folder: %s\n", options.snapDir.c_str(),
                   ec ? ec.message().c_str() : "not a folder");
      return 2;
    }
  }
  if (!session.Start(options, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  pc::ResetMachine();
  HeadlessHost host(session, options);
  pc::AttachHost(&host);
  int code = 0;
  try {
    game();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fudbal: %s\n", e.what());
    code = 1;
  }
  // The run ends where the virtual clock stands, which a time limit may have
  // carried past the last thing delivered.
  const pc::Clock end = std::max(pc::CurrentTime(), host.Now());
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace host_headless
