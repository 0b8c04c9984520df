// A run on the page in real time, a player's: the page's keyboard and game
// controllers, the speaker through Web Audio, a clock that stops while the
// page is hidden. A script (--script) is played in real time beside them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/hosts_side.h"
#include "hosts/run/keyboard_input.h"
#include "hosts/run/match_result.h"
#include "hosts/run/real_clock.h"
#include "hosts/run/run_session.h"
#include "hosts/web/gamepads.h"
#include "hosts/web/page_host.h"
#include "hosts/web/quiet_watch.h"
#include "hosts/web/web_speaker.h"

namespace web {

class RealTimeHost final : public PageHost {
 public:
  // `watching`: a recording is played back (--watch-replay), and the
  // player's keys and controllers are not its input.
  RealTimeHost(run::RunSession& session, const run::RunOptions& options, bool watching)
      : PageHost(session, options), speaker_(options.speakerFilter), watching_(watching) {}

  pc::Clock Now() override { return clock_.Now(); }
  void Sleep(pc::Clock until) override;
  void PollInput() override;
  void SpeakerChanged(pc::Clock when, uint16_t hz) override;
  // The page lists each kept game with its teams and score, which it reads
  // from the trace's match and goal lines: the game makes them only while
  // a trace is wanted, so one always is.
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override;

  // A key, kept for the next poll; a hidden page takes none.
  void Key(const PageKey& key) override;
  void FocusLost() override;
  // Hidden, the machine's clock stops where it is; shown, it goes on from there.
  void Visible(bool visible) override;
  void Pause(bool on) override;
  void FastForward(bool on) override;
  void Volume(int percent) override;
  int Rate() const override { return clock_.Rate(); }
  void AudioStarted(int blockSamples) override;
  // Silent while the clock is stopped or runs fast.
  const int16_t* Audio(int count) override;
  // As the window's: at the last thing delivered (a script's quit ends it
  // at its own time).
  pc::Clock EndTime() const override { return pc::CurrentTime(); }

  // ---- a network game's front (web_host.cpp): the clock starts when both
  // machines power on, goes on from where a wait for the other machine
  // stopped it, and runs fast while a late watcher catches up; the speaker
  // is silent while the game waits.
  void ClockStarts();
  void ClockGoesOnFrom(pc::Clock at);
  void CatchUp(bool fast);
  void Silence(bool silent) { silenced_ = silent; }

 private:
  // The clock's rate for the page as it is: stopped while hidden or
  // paused, fast while fast forward is held.
  void UpdateRate();
  // Nothing is to be heard: the clock stands, the sound is off, or the
  // speaker has been silent a while. The page's audio then rests, and the
  // browser stops asking for blocks of silence every few milliseconds.
  bool Unheard();
  void RestAudioIfUnheard();
  // The audio runs again where something is to be heard once more.
  void HearAgain();
  // The last match's result over the picture, as the window shows it.
  void TellResult(std::string_view line);
  // The speaker sounds `hz` from `when` after the page's audio rested: it
  // runs again from there.
  void WakeAudio(pc::Clock when, uint16_t hz);

  run::RealClock clock_;
  WebSpeaker speaker_;
  run::keys::KeyboardInput keys_;
  Gamepads pads_;
  QuietWatch quiet_;
  run::ResultWatch results_;
  std::vector<PageKey> pageKeys_;
  bool releaseKeys_ = false;
  const bool watching_;
  bool hidden_ = false, paused_ = false, fastForward_ = false;
  bool networked_ = false, catchingUp_ = false, silenced_ = false;
  bool audioRuns_ = false;
  int volume_ = 100;
  pc::Clock silentSince_ = 0;  // kNever while the speaker sounds
  std::vector<pc::InputEvent> batch_;
};

}  // namespace web
