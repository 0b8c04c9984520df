// A run on the page in real time, a player's: the page's keyboard and game
// controllers, the speaker through Web Audio, a clock that stops while the
// page is hidden. A script (--script) is played in real time beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/hosts_side.h"
#include "hosts/run/keyboard_input.h"
#include "hosts/run/real_clock.h"
#include "hosts/run/run_session.h"
#include "hosts/web/gamepads.h"
#include "hosts/web/page_host.h"
#include "hosts/web/web_speaker.h"

namespace web {

class RealTimeHost final : public PageHost {
 public:
  RealTimeHost(run::RunSession& session, const run::RunOptions& options)
      : PageHost(session, options), speaker_(options.speakerFilter) {}

  pc::Clock Now() override { return clock_.Now(); }
  void Sleep(pc::Clock until) override;
  void PollInput() override;
  void SpeakerChanged(pc::Clock when, uint16_t hz) override;

  // A key, kept for the next poll; a hidden page takes none.
  void Key(const PageKey& key) override;
  void FocusLost() override;
  // Hidden, the machine's clock stops where it is; shown, it goes on from there.
  void Visible(bool visible) override;
  void AudioStarted(int blockSamples) override;
  const int16_t* Audio(int count) override { return speaker_.Fill(count, Now()); }
  // As the window's: at the last thing delivered (a script's quit ends it
  // at its own time).
  pc::Clock EndTime() const override { return pc::CurrentTime(); }

 private:
  void RestAudioIfQuiet();
  // The speaker sounds `hz` from `when` after the page's audio rested: it
  // runs again from there.
  void WakeAudio(pc::Clock when, uint16_t hz);

  run::RealClock clock_;
  WebSpeaker speaker_;
  run::keys::KeyboardInput keys_;
  Gamepads pads_;
  std::vector<PageKey> pageKeys_;
  bool releaseKeys_ = false;
  bool hidden_ = false;
  bool audioRuns_ = false;
  pc::Clock silentSince_ = 0;  // kNever while the speaker sounds
  std::vector<pc::InputEvent> batch_;
};

}  // namespace web
