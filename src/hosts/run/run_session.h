// What a run does besides the game, in a window or headless: scripted input
// (--script), the recording of all input (--record), the trace (--trace),
// the speaker as a WAV file (--wav), and the ends a run can be given
// (--exit-at-setup, --max-ms, a stop signal, a failed write). A host owns
// one session and forwards its calls to it.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/run/host_layer.h"
#include "hosts/run/input_sink.h"
#include "hosts/run/input_script.h"
#include "hosts/run/live_input.h"
#include "hosts/run/run_files.h"
#include "hosts/run/run_options.h"
#include "hosts/run/trace_writer.h"
#include "hosts/run/wav_file.h"
#include "machine/pc/machine.h"
#include "machine/sound/speaker_synth.h"

namespace run {

// Where a wait in virtual time wakes: never past a scripted event (it has
// to be posted at its own time), at most at the time limit, where the run
// ends. A moment not after the present is no wait at all.
struct VirtualWake {
  pc::Clock at = 0;
  bool ends = false;
};

// Runs game() until it ends: the code a ProgramExit carries, or 1 after an
// unexpected exception, told on stderr.
int PlayGame(void (*game)());
// The same with `host` attached first, or what `layer` (the network game)
// wraps it in, which may end the run before the game begins.
int PlayGame(void (*game)(), pc::Host& host, HostLayer* layer, RunSession& session, HostFront& front);

class RunSession {
 public:
  static constexpr pc::Clock kNever = ScriptFeeder::kNever;
  // A live host posts scripted input this long before it is due, so that
  // it is queued in its place among the ticks even when the game is busy.
  static constexpr pc::Clock kScriptLead = pc::MsToClock(100);

  // A file of the host's that no output of the run may be, whatever name
  // leads to it: `role` says what it is in the refusal ("the window's
  // settings file"). Before Start.
  void Keep(std::string role, std::string path);
  // Catches the stop signals, checks every file and folder the options
  // name and the whole script, opens the outputs as they are and compares
  // them with each other, the script, the game's data files and the files
  // kept; then makes the snapshot folder (headless) and empties the
  // outputs. On failure returns false with `error` ("FILE:LINE: reason" for
  // a script line) and nothing made or changed (what was made is removed);
  // the run must not start and the program exits with 2.
  bool Start(const RunOptions& options, std::string& error);
  // The same, telling `error` on stderr.
  bool Start(const RunOptions& options);

  // ---- input
  // The due time of the next script event not yet posted, or kNever.
  pc::Clock NextScriptDue() const { return feeder_.NextDue(); }
  // A virtual-time host's wait from `now` until `until`.
  VirtualWake WakeVirtually(pc::Clock now, pc::Clock until) const;
  // The latest a live host's wait until `until` may sleep to: not past the
  // time limit, and early enough to post the next script event kScriptLead
  // ahead of it.
  pc::Clock LiveWake(pc::Clock until) const;
  // Posts every script event due by `now` into the input chain.
  void PostScriptInput(pc::Clock now);
  // The script events due by `now`, taken out of the script for a layer
  // that reads it ahead (the network game promises its input early).
  std::span<const pc::InputEvent> TakeScript(pc::Clock now) { return feeder_.TakeDue(now); }
  // A host's own input (a window's keys and sticks) into the input chain.
  // For a recording that plays back exactly, give it a due time at a whole
  // millisecond (pc::MsToClock).
  void PostInput(const pc::InputEvent& event);
  // What a live host gathered between two polls, all due at `due`, posted
  // in order, its keys a millisecond apart (SpreadLiveKeys).
  void PostLiveBatch(std::vector<pc::InputEvent>& batch, pc::Clock due);
  // The first sink of the input chain: at first the recorder and machine.
  // A layer makes a sink that passes on into this one and puts it first
  // (SetInput).
  InputSink& Input() { return *input_; }
  void SetInput(InputSink& first) { input_ = &first; }

  // ---- monitor
  bool Tracing() const { return trace_.IsOpen(); }
  void TraceLine(std::string_view line);
  // For the WAV file; the window's own audio is the host's affair.
  void SpeakerChanged(pc::Clock when, uint16_t hz);
  // Counts the setup screens for --exit-at-setup.
  void ScreenBegins(pc::Screen screen);
  // The code the run is to end with at the host's next wait, if it is to
  // end: a stop signal's (StoppedRunCode), 1 after a failed write or when
  // the script changed under the run, 0 once the Nth setup screen has
  // begun (by then it has been drawn).
  std::optional<int> EndNow() const;
  // The moment the run ends with 0 (--max-ms, headless default), or kNever.
  pc::Clock TimeLimit() const { return timeLimit_; }

  // Something written alongside the run failed (a snapshot): told on
  // stderr, and the run ends with 1 at the next wait.
  void OutputFailed(const std::string& message);
  bool OutputsFailed() const { return outputFailed_; }

  // Ends the run at `end` with `code`: the sound up to `end`, the trace's
  // end line, the rest of the recording; closes the files. Returns the exit
  // code (1 for a run that would end with 0 after a failed write).
  int Finish(pc::Clock end, int code);

 private:
  bool OpenOutputs(const RunOptions& options, std::string& error);
  std::vector<RunFile> NoOutputs() const;
  // The recording takes what the machine has delivered.
  void RecordDelivered();

  ScriptFeeder feeder_;
  InputRecorder recorder_;
  TraceWriter trace_;
  std::optional<sound::SpeakerSynth> synth_;
  WavFile wav_;
  std::vector<int16_t> samples_;
  int64_t exitAtSetup_ = 0;
  int64_t setupScreens_ = 0;
  pc::Clock timeLimit_ = kNever;
  pc::Clock lastLiveKey_ = kNoLiveKey;
  bool outputFailed_ = false;
  RecordedInput recorded_{recorder_};
  InputSink* input_ = &recorded_;
  std::vector<std::string> told_;
  std::vector<RunFile> kept_;
};

// A host whose monitor hooks go to its run session: the trace, the setup
// screens counted, the speaker for the WAV file.
class SessionHost : public pc::Host {
 public:
  explicit SessionHost(RunSession& session) : session_(session) {}
  void SpeakerChanged(pc::Clock when, uint16_t hz) override { session_.SpeakerChanged(when, hz); }
  bool Tracing() override { return session_.Tracing(); }
  void TraceLine(std::string_view line) override { session_.TraceLine(line); }
  void ScreenBegins(pc::Screen screen) override { session_.ScreenBegins(screen); }

 protected:
  // At a wait: ends the run (ProgramExit) when the session says it is to
  // end. The setup screen counted by --exit-at-setup has been drawn by the
  // time the game waits.
  void EndIfAsked() const {
    if (std::optional<int> code = session_.EndNow()) throw pc::ProgramExit{*code};
  }
  // The same for a host in real time, where --max-ms counts real
  // milliseconds: the run ends at the time limit too.
  void EndIfAsked(pc::Clock now) const {
    EndIfAsked();
    if (now >= session_.TimeLimit()) throw pc::ProgramExit{0};
  }

  RunSession& session_;
};

}  // namespace run
