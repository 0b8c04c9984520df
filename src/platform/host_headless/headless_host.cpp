/*
 * Runs the game without a window, on a virtual clock that moves only in Sleep, so waiting costs no
 * real time. RunHeadless starts the session, attaches the host, inside a layer if one is given,
 * and runs the game; the session then gets the end time and exit code. Sleep saves the screen at
 * each snapshot moment it passes, and PollInput has the session post scripted input for the
 * current time. Reaching the time or setup limit throws pc::ProgramExit, which RunHeadless
 * catches.
 */
#include "platform/host_headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/run/png_writer.h"
#include "platform/run/run_session.h"
#include "platform/run/snapshot_plan.h"
#include "platform/pc/machine.h"
#include "platform/scanout/scanout.h"

namespace host_headless {
namespace {

class HeadlessHost final : public pc::Host {
 public:
  HeadlessHost(run::RunSession& session, const run::RunOptions& options)
      : session_(session), options_(options), snapshots_(options) {}

  pc::Clock Now() override { return now_; }

  // May return before `until`: at clock 100, with `until` 500, a script event due at 300 and a
  // later time limit, it stops at 300.
  void Sleep(pc::Clock until) override {
    EndAtSetupLimit();
    // Never past a scripted event: it has to be posted at its own time.
    const pc::Clock target = std::min(until, session_.NextScriptDue());
    if (target <= now_) return;
    const pc::Clock limit = session_.TimeLimit();
    // Snapshots up to the limit are taken before the run ends; max keeps the clock from going back
    // if it already stands past the limit.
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
    if (snapshots_.FrameDrawn()) Snapshot();
  }

 private:
  void EndAtSetupLimit() {
    if (session_.SetupLimitReached()) throw pc::ProgramExit{0};
  }

  // One jump of the clock can pass several snapshot moments, hence the loop.
  void SnapUntil(pc::Clock t) {
    while (snapshots_.TakeDueBy(t)) Snapshot();
  }

  // DIR/000123.png, named by the plan.
  void Snapshot() {
    scanout::ScanOut(pc::Video(), picture_, options_.hercules);
    const std::string name = snapshots_.NextName();
    std::string error;
    if (!run::WritePng((std::filesystem::path(options_.snapDir) / name).string(), picture_, error)) {
      // Only the first failure is reported; later snapshots are still tried.
      if (!snapFailed_) session_.OutputFailed(error);
      snapFailed_ = true;
    }
  }

  run::RunSession& session_;
  const run::RunOptions& options_;
  pc::Clock now_ = 0;
  run::SnapshotPlan snapshots_;
  scanout::Picture picture_;
  bool snapFailed_ = false;
};

}  // namespace

int RunHeadless(const run::RunOptions& options, void (*game)(), run::HostLayer* layer) {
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
  run::HostFront front;
  int code = 0;
  try {
    // Wrap is called inside the try, so a ProgramExit it throws also becomes the exit code.
    pc::AttachHost(layer != nullptr ? &layer->Wrap(host, session, front) : &host);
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
  // `host` is a local, so the machine must let go of it before this function returns.
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace host_headless
