// The speaker through the page's Web Audio: the page's audio node asks for
// blocks of samples, which the live speaker renders a fixed delay behind
// the host's clock from the tone changes the game makes. Browsers start
// audio only after a key press or click, so until the page has started it
// the speaker is silent, and it starts with the tone sounding then.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/hosts_side.h"
#include "machine/pc/machine.h"
#include "machine/sound/live_speaker.h"

namespace web {

// Room beyond one block for the game to be late with a change: the page's
// audio is asked for on the game's own thread, between its waits.
constexpr pc::Clock kAudioMargin = pc::MsToClock(10);

class WebSpeaker {
 public:
  explicit WebSpeaker(bool smallSpeaker) : smallSpeaker_(smallSpeaker) {}

  // The game: the speaker changes at `when`.
  void Change(pc::Clock when, uint16_t hz);
  // The page's audio has started at machine time `now`, asking for
  // `blockSamples` at a time.
  void Started(int blockSamples, pc::Clock now);
  // The level, 0..100 per cent, now and from the start on.
  void SetVolume(int percent);
  bool Started() const { return live_.has_value(); }
  // The page's audio was held: it goes on from machine time `now`, with the
  // tone `hz`.
  void Restart(pc::Clock now, uint16_t hz);
  // The next `count` samples, asked for at machine time `now`.
  const int16_t* Fill(int count, pc::Clock now);

 private:
  bool smallSpeaker_;
  int volume_ = 100;
  std::optional<sound::LiveSpeaker> live_;
  std::vector<int16_t> block_;
};

}  // namespace web
