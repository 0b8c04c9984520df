#include "hosts/headless/headless_host.h"

#include <filesystem>
#include <string>

#include "hosts/run/file_path.h"
#include "hosts/run/png_writer.h"
#include "hosts/run/run_session.h"
#include "hosts/run/snapshot_plan.h"
#include "hosts/run/virtual_clock.h"
#include "machine/pc/machine.h"
#include "machine/scanout/scanout.h"

namespace headless {
namespace {

class HeadlessHost final : public run::SessionHost {
 public:
  HeadlessHost(run::RunSession& session, const run::RunOptions& options)
      : SessionHost(session), options_(options), snapshots_(options) {}

  pc::Clock Now() override { return clock_.Now(); }

  void Sleep(pc::Clock until) override {
    EndIfAsked();
    clock_.Sleep(session_, until, snapshots_, [this] { Snapshot(); });
  }

  void PollInput() override {
    EndIfAsked();
    session_.PostScriptInput(clock_.Now());
  }

  pc::Clock EndTime() const { return clock_.EndTime(); }

  void FrameDrawn() override {
    if (snapshots_.FrameDrawn()) Snapshot();
  }

 private:
  // DIR/000123.png, named by the plan. After a failed write no more are
  // taken; the one that failed leaves nothing, and a file of that name the
  // run did not make stays as it was.
  void Snapshot() {
    if (session_.OutputsFailed()) return;
    scanout::ScanOut(pc::Video(), picture_, options_.hercules);
    const std::string path = (run::PathOf(options_.snapDir) / snapshots_.NextName()).string();
    std::string error;
    if (!run::WritePng(path, picture_, error)) session_.OutputFailed(error);
  }

  const run::RunOptions& options_;
  run::VirtualClock clock_;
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
  const pc::Clock end = host.EndTime();
  pc::AttachHost(nullptr);
  return session.Finish(end, code);
}

}  // namespace headless
