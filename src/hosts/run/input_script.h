// Input scripts: the input of a run written down, one event a line, times in
// virtual milliseconds since the program started.
//
//   <ms> down <key> [<char>]       key pressed (held until up)
//   <ms> up <key>
//   <ms> tap <key> [<holdms>]      down at ms, up holdms later (default 60)
//   <ms> type <text>               the rest of the line, a character every 60 ms,
//                                  each released 30 ms after it was pressed
//   <ms> stick <1|2> <x> <y>       stick deflection, each -1..1
//   <ms> button <1|2> <1|2> <down|up>
//   <ms> connect <1|2>             a stick plugged in ...
//   <ms> disconnect <1|2>          ... or pulled out
//   <ms> quit
//
// Blank lines and lines starting with # are skipped; times never decrease;
// events at the same time take effect in file order. A stick that a stick or
// button line mentions is connected from time 0, unless the script plugs it
// in and out itself with connect / disconnect lines.
//
// <char> is what the BIOS is to store for the key (a character 33..126 as
// itself, any byte as 0xNN); without it the BIOS translates the key as a US
// keyboard does. Recordings use it, so that a run typed on another keyboard
// layout plays back the same.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc/machine.h"
#include "hosts/run/output_file.h"

namespace run {

constexpr int64_t kDefaultTapMs = 60;
constexpr int64_t kTypeIntervalMs = 60;
constexpr int64_t kTypeHoldMs = 30;
// A script's bounds: a longer script or line is refused with its limit (an
// endless device or a pipe that never ends is read no further).
constexpr uint64_t kMaxScriptBytes = 64ull << 20;
constexpr std::size_t kMaxScriptLineBytes = 4096;
// Events of lines read that are due at or after the line being read: what
// the run holds of a script at once (events due at one moment are handed
// to the machine together). Beyond it a script is refused, so that a run's
// memory stays within a few megabytes whatever its script.
constexpr std::size_t kMaxWaitingEvents = 65536;

// Reads a script into events in delivery order (due times non-decreasing,
// same-time events in file order). On a bad script returns false with
// `error` = "NAME:LINE: reason".
bool ParseInputScript(std::string_view text, std::string_view name, std::vector<pc::InputEvent>& events,
                      std::string& error);
// The same from a file; an unreadable file or a folder gives "FILE: reason".
bool LoadInputScript(const std::string& path, std::vector<pc::InputEvent>& events, std::string& error);

// Hands a script's events out as their time comes. The script is read
// twice: once whole before the run, to find every error then, and again as
// the run goes, holding only the events not yet due, so that a run's memory
// does not grow with its script. A script that cannot be read twice (from a
// pipe or a device) is held whole, up to kMaxScriptBytes.
class ScriptFeeder {
 public:
  static constexpr pc::Clock kNever = INT64_MAX;

  ScriptFeeder();
  ScriptFeeder(const ScriptFeeder&) = delete;
  ScriptFeeder& operator=(const ScriptFeeder&) = delete;
  ~ScriptFeeder();

  // Checks the whole script; false with `error` ("FILE:LINE: reason").
  bool Open(const std::string& path, std::string& error);
  // Events already in delivery order (as ParseInputScript gives them).
  void Load(std::vector<pc::InputEvent> events);
  // The due time of the first event not yet taken, or kNever (also after
  // an Error()).
  pc::Clock NextDue() const;
  // The events due by `now`, in order; each is handed out once.
  std::span<const pc::InputEvent> TakeDue(pc::Clock now);
  // The second reading failed (a read error, or the file changed since it
  // was checked): the run cannot go on as scripted. "" while all is well.
  const std::string& Error() const;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::vector<pc::InputEvent> taken_;
};

// Writes input events back as a script that plays back to the same events:
// times in whole milliseconds (events due at whole milliseconds come back
// due at the same machine time), an extended key's E0h prefix and the byte
// after it as one key, stick values with all their digits. Events are
// written in delivery order, whatever order they were posted in, as soon
// as the machine has delivered past them, so that a killed run keeps its
// recording.
class InputRecorder {
 public:
  bool IsOpen() const { return file_.IsOpen(); }
  // The file, for the run's opening of all its files at once.
  OutputFile& File() { return file_; }
  // Each event as it is posted to the machine.
  void Add(const pc::InputEvent& event);
  // Writes the events due before `bound`: the machine has delivered
  // everything before its present, and nothing posted later is due before
  // it. False once a write has failed (then see Error()).
  bool WriteDueBefore(pc::Clock bound);
  const std::string& Error() const { return file_.Error(); }
  // Writes the rest and closes the file (false on a write error).
  bool Finish();

 private:
  OutputFile file_;
  std::vector<pc::InputEvent> pending_;  // in delivery order
  pc::Clock lastWritten_ = 0;
};

// Events in delivery order as script text (what InputRecorder writes).
std::string FormatInputScript(std::span<const pc::InputEvent> events);

// Machine time to the whole milliseconds a recording writes.
int64_t ClockToWholeMs(pc::Clock t);

}  // namespace run
