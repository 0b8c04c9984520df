// Whether the two games are still one: each frame's state hash (the trace
// and the screen) is compared with the other side's, and when they part
// this side writes what it knows: the input so far as a script and the
// last trace lines.
#pragma once

#include "net/net_side.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/pc/machine.h"
#include "net/protocol.h"
#include "net/state_check.h"

namespace net {

class DesyncReport {
 public:
  // `who` heads the report ("fudbal 1.0 (build), the host"); it is
  // written beside the trace, or else to a temporary file named by `seat`.
  DesyncReport(std::string who, std::string traceFile, const char* seat)
      : who_(std::move(who)), traceFile_(std::move(traceFile)), seat_(seat) {}

  void TraceLine(std::string_view line);
  // The frame just drawn: the check to send, also kept as this side's.
  // A mismatch already known from the other side's check is returned.
  Message Frame(std::optional<Mismatch>& apart);
  // The other side's check.
  std::optional<Mismatch> Peer(const Message& check) { return book_.Peer(check.number, check.momentMs, check.hash); }
  // Writes the report; returns the line that tells the person.
  std::string Write(const Mismatch& m, const std::vector<pc::InputEvent>& delivered) const;
  uint64_t Compared() const { return book_.Compared(); }

 private:
  std::string who_, traceFile_;
  const char* seat_;
  StateHash hash_;
  CheckBook book_;
  uint64_t frames_ = 0;
  std::deque<std::string> recent_;
};

}  // namespace net
