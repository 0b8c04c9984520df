/*
 * Hands each trace line to the hash and to a short tail of recent lines; Frame then adds the
 * screen and files the result in the check book. A frame's trace lines must come before its Frame
 * call, and checks are matched by a count of those calls, so both sides must make one for each
 * frame.
 */
#include "net/desync_report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hosts/run/input_script.h"

namespace net {
namespace {

// The trace lines kept for the report.
constexpr std::size_t kKeptTraceLines = 400;

// The process id keeps two games with the same seat on one machine from sharing a file.
std::string DesyncPath(const std::string& traceFile, const char* seat) {
  if (!traceFile.empty()) return traceFile + ".desync";
  return (std::filesystem::temp_directory_path() /
          ("fudbal-desync-" + std::string(seat) + "-" + std::to_string(getpid()) + ".txt"))
      .string();
}

}  // namespace

void DesyncReport::TraceLine(std::string_view line) {
  hash_.TraceLine(line);
  recent_.emplace_back(line);
  if (recent_.size() > kKeptTraceLines) recent_.pop_front();
}

Message DesyncReport::Frame(std::optional<Mismatch>& apart) {
  Message check;
  check.type = MessageType::Check;
  // Counted before use, so the first frame is 1.
  check.number = ++frames_;
  check.momentMs = run::ClockToWholeMs(pc::CurrentTime());
  check.hash = hash_.Frame(pc::Video());
  // Assigned on every call, replacing whatever the caller still had in it.
  apart = book_.Own(check.number, check.momentMs, check.hash);
  return check;
}

std::string DesyncReport::Write(const Mismatch& m, const std::vector<pc::InputEvent>& delivered) const {
  const std::string path = DesyncPath(traceFile_, seat_);
  char line[256];
  std::snprintf(line, sizeof line,
                "the two games went apart at frame %llu (%lld ms): this side's state hash %016llx, the other's "
                "%016llx; see %s",
                static_cast<unsigned long long>(m.frame), static_cast<long long>(m.momentMs),
                static_cast<unsigned long long>(m.own), static_cast<unsigned long long>(m.peer), path.c_str());
  std::ofstream out(path, std::ios::trunc);
  // Everything but the script itself is put behind '#', so that the whole file can be played as a
  // script.
  out << "# " << who_ << "\n# " << line << "\n";
  out << "# the input delivered so far, as a script (play it with --headless --script):\n";
  out << run::FormatInputScript(delivered);
  out << "# the last " << recent_.size() << " trace lines:\n";
  for (const std::string& l : recent_) out << "# " << l << '\n';
  return line;
}

}  // namespace net
