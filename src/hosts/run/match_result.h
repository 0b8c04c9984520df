// How the last match ended, read from the trace lines the game writes
// (the match screen's team names, each goal's score, the walk off at full
// time), so that a host can say it once the setup screen is back and name
// the kept game after it. The game is told nothing and asked nothing.
#pragma once

#include "hosts/hosts_side.h"

#include <optional>
#include <string>
#include <string_view>

namespace run {

struct MatchResult {
  std::string team1, team2;
  int score1 = 0, score2 = 0;
  friend bool operator==(const MatchResult&, const MatchResult&) = default;
};

class ResultWatch {
 public:
  // One trace line, as pc::Host::TraceLine gets it.
  void Line(std::string_view line);
  // The last match played to full time, if any.
  const std::optional<MatchResult>& Last() const { return last_; }
  // A match has begun since the last full time (it has no result yet).
  bool Playing() const { return playing_; }

 private:
  MatchResult current_;
  std::optional<MatchResult> last_;
  bool playing_ = false;
};

// "PARTIZAN 2 - 1 C. ZVEZDA".
std::string ResultText(const MatchResult& result);

// "PARTIZAN-2-1-C.ZVEZDA": the part of a file name that tells the result.
// A team name keeps its letters, digits, "." and "_"; spaces go, and any
// other character becomes "_" (never a "-", which parts the name).
std::string ResultFileName(const MatchResult& result);

// The result ResultFileName told, with the names as it has them; nothing
// for any other text.
std::optional<MatchResult> ResultFromFileName(std::string_view text);

}  // namespace run
