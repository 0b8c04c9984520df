/*
 * Carries one run of the game from its options to its exit code. Start checks the names and opens
 * the script and the outputs. During the run a host asks WakeVirtually or LiveWake how long it may
 * wait, posts script and live input, passes on speaker changes, and asks EndNow whether to stop. A
 * failed output does not interrupt the call that met it: it sets outputFailed_, which EndNow and
 * Finish turn into exit code 1. Finish writes what is left.
 */
#include "hosts/run/run_session.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "hosts/run/live_input.h"
#include "hosts/run/os_files.h"
#include "hosts/run/run_files.h"
#include "hosts/run/stop_signals.h"
#include "hosts/run/user_folders.h"

namespace run {

void RunSession::Keep(std::string role, std::string path) {
  // The id stays empty; NoOutputs looks it up when the outputs are compared. Files have to be
  // named before Start, which does the checks.
  kept_.push_back(RunFile{std::move(role), std::move(path), {}});
}

bool RunSession::Start(const RunOptions& options, std::string& error) {
  // Comes first because a newly opened file gets the lowest free descriptor: with descriptor 2
  // closed, an output could otherwise receive the error messages.
  os::KeepStandardDescriptorsOpen();
  CatchStopSignals();
  if (const auto settings = SettingsFile()) Keep("the window's settings file", settings->string());
  if (!CheckRunFiles(options, kept_, error)) return false;
  if (!options.scriptFile.empty() && !feeder_.Open(options.scriptFile, error)) return false;
  if (!OpenOutputs(options, error)) return false;
  if (!options.wavFile.empty()) {
    synth_.emplace(sound::SynthOptions{.smallSpeaker = options.speakerFilter});
    // A failure here does not refuse the run, as the outputs are already emptied: it is noted, and
    // EndNow then gives 1.
    if (!wav_.Start()) OutputFailed(wav_.Error());
  }
  exitAtSetup_ = options.exitAtSetup;
  if (std::optional<int64_t> ms = EffectiveMaxMs(options)) timeLimit_ = pc::MsToClock(*ms);
  return true;
}

// What no output may be besides the script: the host's files, the run's
// own pipe, and the stand-ins of closed standard descriptors.
std::vector<RunFile> RunSession::NoOutputs() const {
  std::vector<RunFile> kept = kept_;
  for (RunFile& k : kept) k.id = os::IdOfPath(k.path);
  kept.push_back(RunFile{"the run's own pipe", "", os::IdOfDescriptor(StopDescriptor())});
  const char* const standard[] = {"standard input", "standard output", "standard error"};
  for (int fd = 0; fd <= 2; ++fd) {
    kept.push_back(RunFile{std::string(standard[fd]) + " (closed when the run began)", "", os::StandIn(fd)});
  }
  return kept;
}

// Every output opened as it is, then compared with the others by what it
// is on the disk; emptied only when all are open and none is another.
bool RunSession::OpenOutputs(const RunOptions& options, std::string& error) {
  // named and files run in parallel: the same index must mean the same output in both.
  const std::pair<const char*, const std::string*> named[] = {
      {"--record", &options.recordFile}, {"--trace", &options.traceFile}, {"--wav", &options.wavFile}};
  OutputFile* const files[] = {&recorder_.File(), &trace_.File(), &wav_.File()};
  std::vector<RunFile> opened;
  std::vector<OutputFile*> open;
  std::vector<std::string> folders;
  // Both lists grow as the steps succeed, so this undoes the right amount at any point.
  auto refuse = [&] {
    for (OutputFile* f : open) f->Abandon();
    RemoveMadeFolders(folders);
    return false;
  };
  for (std::size_t i = 0; i < std::size(named); ++i) {
    if (named[i].second->empty()) continue;
    if (!files[i]->Open(*named[i].second, error)) return refuse();
    open.push_back(files[i]);
    opened.push_back(RunFile{named[i].first, *named[i].second, files[i]->Id()});
  }
  const RunFile script{ScriptOption(options), options.scriptFile, os::IdOfPath(options.scriptFile)};
  if (!CheckOpenedFiles(opened, options.scriptFile.empty() ? nullptr : &script, NoOutputs(), error)) return refuse();
  // All locks are taken, and the snapshot folder is made, before the first Begin, so these steps
  // can still fail with the old contents in place.
  for (OutputFile* f : open) {
    if (!f->Lock(error)) return refuse();
  }
  if (options.headless && !options.snapDir.empty() && !MakeSnapFolder(options.snapDir, folders, error)) {
    return refuse();
  }
  for (OutputFile* f : open) {
    if (!f->Begin()) {
      error = f->Error();
      return refuse();
    }
  }
  return true;
}

namespace {

template <typename Run>
int Played(const Run& run) {
  // A game ends by returning (0) or by throwing ProgramExit with its own code; another
  // std::exception is reported and gives 1.
  try {
    run();
  } catch (const pc::ProgramExit& exit) {
    return exit.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fudbal: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

bool RunSession::Start(const RunOptions& options) {
  std::string error;
  if (Start(options, error)) return true;
  std::fprintf(stderr, "fudbal: %s\n", error.c_str());
  return false;
}

int PlayGame(void (*game)()) { return Played(game); }

int PlayGame(void (*game)(), pc::Host& host, HostLayer* layer, RunSession& session, HostFront& front) {
  return Played([&] {
    pc::AttachHost(layer != nullptr ? &layer->Wrap(host, session, front) : &host);
    game();
  });
}

// With now 100, until 500 and the script due at 300, a limit of 1000 gives {300, false} and a
// limit of 250 gives {250, true}. A target not after `now` is returned first and unflagged, even
// at the limit.
VirtualWake RunSession::WakeVirtually(pc::Clock now, pc::Clock until) const {
  const pc::Clock target = std::min(until, NextScriptDue());
  if (target <= now) return {target, false};
  if (target >= timeLimit_) return {timeLimit_, true};
  return {target, false};
}

pc::Clock RunSession::LiveWake(pc::Clock until) const {
  const pc::Clock wake = std::min(until, timeLimit_);
  // kNever is a mark, not a time: less the lead, it would give a wake time with no event behind
  // it.
  if (NextScriptDue() == kNever) return wake;
  return std::min(wake, NextScriptDue() - kScriptLead);
}

void RunSession::PostScriptInput(pc::Clock now) {
  for (const pc::InputEvent& ev : feeder_.TakeDue(now)) input_->Post(ev, false);
  RecordDelivered();
}

void RunSession::PostInput(const pc::InputEvent& event) { input_->Post(event, true); }

void RunSession::PostLiveBatch(std::vector<pc::InputEvent>& batch, pc::Clock due) {
  // lastLiveKey_ goes in and comes back updated, so the spacing carries over from one batch to the
  // next.
  lastLiveKey_ = SpreadLiveKeys(batch, due, lastLiveKey_);
  for (const pc::InputEvent& ev : batch) PostInput(ev);
  RecordDelivered();
}

void RunSession::RecordDelivered() {
  if (!recorder_.WriteDueBefore(pc::CurrentTime())) OutputFailed(recorder_.Error());
  // A host polls for input also while nothing else happens (a setup
  // screen, a pause): what was written goes onto the disk then too.
  for (OutputFile* f : {&recorder_.File(), &trace_.File(), &wav_.File()}) f->SyncIfDue();
}

void RunSession::TraceLine(std::string_view line) {
  if (!trace_.Line(line)) OutputFailed(trace_.Error());
}

void RunSession::SpeakerChanged(pc::Clock when, uint16_t hz) {
  if (!synth_) return;
  // Everything before the change is final, so it goes to the file now and
  // the synthesiser's queue never fills.
  samples_.clear();
  synth_->RenderUntil(when, samples_);
  if (!wav_.Write(samples_)) OutputFailed(wav_.Error());
  synth_->Change(when, hz);
}

void RunSession::ScreenBegins(pc::Screen screen) {
  if (screen == pc::Screen::Setup) ++setupScreens_;
}

std::optional<int> RunSession::EndNow() const {
  // The order decides which reason counts: a signal before a failure, and a failure before the
  // setup count, which would give 0.
  if (const int signal = StopSignal()) return StoppedRunCode(signal);
  if (!feeder_.Error().empty()) return 1;
  if (outputFailed_) return 1;
  if (exitAtSetup_ > 0 && setupScreens_ >= exitAtSetup_) return 0;
  return std::nullopt;
}

// Each failure is told once, however often the file is tried again.
void RunSession::OutputFailed(const std::string& message) {
  outputFailed_ = true;
  if (std::find(told_.begin(), told_.end(), message) != told_.end()) return;
  std::fprintf(stderr, "fudbal: %s\n", message.c_str());
  told_.push_back(message);
}

int RunSession::Finish(pc::Clock end, int code) {
  if (!feeder_.Error().empty()) std::fprintf(stderr, "fudbal: %s\n", feeder_.Error().c_str());
  if (synth_) {
    samples_.clear();
    synth_->RenderUntil(end, samples_);
    const bool written = wav_.Write(samples_);
    // Finish stands first so that it runs even after a failed write; the other way round, || would
    // skip it.
    if (!wav_.Finish() || !written) OutputFailed(wav_.Error());
  }
  if (!trace_.Finish(end, code)) OutputFailed(trace_.Error());
  if (!recorder_.Finish()) OutputFailed(recorder_.Error());
  // A failed file turns 0 into 1 but does not hide another code: 3 stays 3. The trace was given
  // the code as it was before this.
  return code == 0 && outputFailed_ ? 1 : code;
}

}  // namespace run
