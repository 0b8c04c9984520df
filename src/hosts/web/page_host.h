// What a run in the browser is to the page: the picture on the canvas, the
// snapshots a test asks for, and the page's events (page_events.h), which
// each kind of run takes or leaves. A run is in real time (a player's) or,
// with --headless, in virtual time (a scripted test's).
#pragma once

#include <cstdint>
#include <string>

#include "hosts/hosts_side.h"
#include "hosts/run/run_options.h"
#include "hosts/run/run_session.h"
#include "hosts/run/snapshot_plan.h"
#include "hosts/web/canvas_screen.h"
#include "machine/pc/machine.h"

namespace web {

// A key event from the page, in the game's terms.
struct PageKey {
  int usage = 0;
  bool down = false, repeat = false, command = false;
  std::string text;
};

// `count` samples of silence, for audio without a run.
const int16_t* Silence(int count);

class PageHost : public run::SessionHost {
 public:
  PageHost(run::RunSession& session, const run::RunOptions& options)
      : SessionHost(session), options_(options), screen_(options.hercules), snapshots_(options) {}

  void FrameDrawn() override;
  void ScreenBegins(pc::Screen screen) override;

  // ---- the page's events; a run that has no use for one leaves it
  virtual void Key(const PageKey&) {}
  // The page lost the keyboard: the keys held are let go.
  virtual void FocusLost() {}
  // The page was hidden or shown again.
  virtual void Visible(bool) {}
  // The player's controls: pause, fast forward while held, the volume
  // (per cent; 0 is the sound turned off).
  virtual void Pause(bool) {}
  virtual void FastForward(bool) {}
  virtual void Volume(int) {}
  // How many times as fast as real time the clock runs (0: stopped).
  virtual int Rate() const { return 1; }
  // The page's sound has started, asking for blocks of `blockSamples`.
  virtual void AudioStarted(int) {}
  // The page's audio asks for its next `count` samples.
  virtual const int16_t* Audio(int count);
  // The page paints: the screen, when it changed.
  void Present() { screen_.Show(); }
  // The moment the run ends at, once the game has returned.
  virtual pc::Clock EndTime() const = 0;

 protected:
  // The page paints at its next frame when the picture has changed.
  void AskPaintIfStale() const;
  // The canvas as it stands, for the page to keep under the name a
  // headless run gives the same snapshot.
  void Snapshot();

  const run::RunOptions& options_;
  CanvasScreen screen_;
  run::SnapshotPlan snapshots_;
};

}  // namespace web
