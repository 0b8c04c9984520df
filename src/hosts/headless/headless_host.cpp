#include "hosts/headless/headless_host.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "hosts/run/png_writer.h"
#include "hosts/run/run_session.h"
#include "hosts/run/snapshot_plan.h"
#include "machine/pc/machine.h"
#include "machine/scanout/scanout.h"

namespace headless {
namespace {

class HeadlessHost final : public run::SessionHost {
 public:
  HeadlessHost(run::RunSession& session, const run::RunOptions& options)
      : SessionHost(session), options_(options), snapshots_(options) {}

  pc::Clock Now() override { return now_; }

  void Sleep(pc::Clock until) override {
    EndIfAsked();
    const run::VirtualWake wake = session_.WakeVirtually(now_, until);
    if (wake.at <= now_ && !wake.ends) return;
    SnapUntil(wake.at);
    now_ = std::max(now_, wake.at);
    if (wake.ends) throw pc::ProgramExit{0};
  }

  void PollInput() override {
    EndIfAsked();
    session_.PostScriptInput(now_);
  }


  void FrameDrawn() override {
    if (snapshots_.FrameDrawn()) Snapshot();
  }

 private:
  void EndIfAsked() {
    if (std::optional<int> code = session_.EndNow()) throw pc::ProgramExit{*code};
  }

  void SnapUntil(pc::Clock t) {
    while (snapshots_.TakeDueBy(t)) Snapshot();
  }

  // DIR/000123.png, named by the plan. After a failed write no more are
  // taken; the one that failed leaves nothing, and a file of that name the
  // run did not make stays as it was.
  void Snapshot() {
    if (session_.OutputsFailed()) return;
    scanout::ScanOut(pc::Video(), picture_, options_.hercules);
    const std::string path = (std::filesystem::path(options_.snapDir) / snapshots_.NextName()).string();
    std::string error;
    if (!run::WritePng(path, picture_, error)) session_.OutputFailed(error);
  }

  const run::RunOptions& options_;
  pc::Clock now_ = 0;
  run::SnapshotPlan snapshots_;
  scanout::Picture picture_;
};

}  // namespace

int RunHeadless(const run::RunOptions& options, void (*game)(), run::HostLayer* layer) {
  run::RunSession session;
  if (!session.Start(options)) return 2;

  pc::ResetMachine();
  HeadlessHost host(session, options);
  run::HostFront front;
  const int code = run::PlayGame(game, host, layer, session, front);
  // The run ends where the virtual clock stands, which a time limit may have
  // carried past the last thing delivered.
  const pc::Clock end = std::max(pc::CurrentTime(), host.Now());
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace headless
