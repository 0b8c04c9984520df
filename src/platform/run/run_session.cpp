/*
 * Joins a run to its input sources and output files. Start has to come first, as it opens what the
 * options name. Script and live events go to the route when one is set, and otherwise to Deliver,
 * which records each event before posting it to the machine. Sound is rendered up to each speaker
 * change, and Finish renders the remainder and closes the outputs.
 */
#include "platform/run/run_session.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/run/key_names.h"
#include "platform/run/real_clock.h"

namespace run {

bool RunSession::Start(const RunOptions& options, std::string& error) {
  if (!options.scriptFile.empty()) {
    std::vector<pc::InputEvent> events;
    if (!LoadInputScript(options.scriptFile, events, error)) return false;
    feeder_.Load(std::move(events));
  }
  if (!options.recordFile.empty() && !recorder_.Open(options.recordFile, error)) return false;
  if (!options.traceFile.empty() && !trace_.Open(options.traceFile, error)) return false;
  if (!options.wavFile.empty()) {
    if (!wav_.Open(options.wavFile, error)) return false;
    synth_.emplace(sound::SynthOptions{.smallSpeaker = options.speakerFilter});
  }
  exitAtSetup_ = options.exitAtSetup;
  if (std::optional<int64_t> ms = EffectiveMaxMs(options)) timeLimit_ = pc::MsToClock(*ms);
  return true;
}

int PlayGame(void (*game)()) {
  try {
    game();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fudbal: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The flag says that the time limit is reached. With now 100, until 500, a script event at 300 and
// a limit of 250 the result is 250 and true. Input already due returns before the limit is looked
// at.
VirtualWake RunSession::WakeVirtually(pc::Clock now, pc::Clock until) const {
  const pc::Clock target = std::min(until, NextScriptDue());
  if (target <= now) return {target, false};
  if (target >= timeLimit_) return {timeLimit_, true};
  return {target, false};
}

void RunSession::PostScriptInput(pc::Clock now) {
  for (const pc::InputEvent& ev : feeder_.TakeDue(now)) {
    if (route_ != nullptr) {
      route_->Take(ev, false);
    } else {
      Deliver(ev);
    }
  }
}

void RunSession::PostInput(const pc::InputEvent& event) {
  if (route_ != nullptr) {
    route_->Take(event, true);
  } else {
    Deliver(event);
  }
}

void RunSession::Deliver(const pc::InputEvent& event) {
  recorder_.Add(event);
  pc::PostInput(event);
}

// Each key byte after the first moves to a later millisecond unless it follows an extended prefix,
// because FormatInputScript joins those two bytes only at equal times.
void RunSession::PostLiveBatch(std::vector<pc::InputEvent>& batch, pc::Clock due) {
  bool seenKey = false, afterPrefix = false;
  for (pc::InputEvent& ev : batch) {
    if (ev.kind == pc::InputEvent::Kind::ScanCode) {
      if (seenKey && !afterPrefix) due = DueAfter(due);
      seenKey = true;
      afterPrefix = ev.code == keys::kExtendedPrefix;
    }
    ev.due = std::max(ev.due, due);
    PostInput(ev);
  }
}

void RunSession::SpeakerChanged(pc::Clock when, uint16_t hz) {
  if (!synth_) return;
  // Everything before the change is final, so it goes to the file now and
  // the synthesiser's queue never fills.
  samples_.clear();
  synth_->RenderUntil(when, samples_);
  wav_.Write(samples_);
  synth_->Change(when, hz);
}

void RunSession::ScreenBegins(std::string_view name) {
  if (name == "setup") ++setupScreens_;
}

void RunSession::OutputFailed(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  outputFailed_ = true;
}

int RunSession::Finish(pc::Clock end, int code) {
  std::string error;
  if (synth_) {
    samples_.clear();
    synth_->RenderUntil(end, samples_);
    wav_.Write(samples_);
    if (!wav_.Finish(error)) OutputFailed(error);
  }
  if (!trace_.Finish(end, code, error)) OutputFailed(error);
  if (!recorder_.Finish(error)) OutputFailed(error);
  // A failed output turns code 0 into 1, but a nonzero code from the game is kept.
  return code == 0 && outputFailed_ ? 1 : code;
}

}  // namespace run
