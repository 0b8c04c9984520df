// The speaker played as it happens, on a sound card or in a browser: tone
// changes come from the game at machine times, and the audio side renders
// them a fixed delay behind its own present, so that a change the game has
// just made is always in the queue by the time its moment is rendered.
//
// The audio side's clock and the computer's drift apart over an hour; the
// mapping follows the computer's clock in small steps, never by a jump that
// could be heard.
#pragma once

#include <atomic>
#include <cstdint>

#include "machine/machine_side.h"
#include "machine/pc/machine.h"
#include "machine/sound/speaker_synth.h"

namespace sound {

class LiveSpeaker {
 public:
  // `delay`: how far behind its present the audio side renders.
  LiveSpeaker(const SynthOptions& options, pc::Clock delay) : synth_(options), delay_(delay) {}

  // The game's side: the speaker changes at `when`. A full queue means the
  // audio side has stopped; the change is lost, as the sound is anyway.
  void Change(pc::Clock when, uint16_t hz) { changes_.Push({when, hz}); }
  // The audio side: the next `count` samples, the first of which is to be
  // heard at machine time `now` less the delay.
  void Fill(int16_t* out, int count, pc::Clock now);
  // While the audio side is held (not filling): the sound goes on from
  // machine time `now` with the tone `hz`, placed afresh, when it fills
  // again. For a clock that stopped or ran fast meanwhile.
  void Restart(pc::Clock now, uint16_t hz) {
    placed_ = false;
    changes_.Push({now, hz});
  }
  // The level, 0..100 per cent of full; either side may set it.
  void SetVolume(int percent) { volume_.store(percent, std::memory_order_relaxed); }

 private:
  ToneQueue changes_;  // game's side -> audio side, in machine time

  // The audio side's own: the synthesiser on its sample clock, and the
  // offset from machine time to that clock.
  SpeakerSynth synth_;
  pc::Clock delay_ = 0;
  bool placed_ = false;
  double offset_ = 0;
  double error_ = 0;  // the offset's error, smoothed
  pc::Clock lastMapped_ = 0;
  std::atomic<int> volume_{100};
};

}  // namespace sound
