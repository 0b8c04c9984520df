/*
 * Follows a match through the game's trace lines and turns its result into a line to show, or into
 * a file name and back. A match screen line starts the score at 0-0, goal lines replace it, and
 * the walk off of the second half copies it to the last result; goals and walk offs outside a
 * match are ignored. File names are parted at dashes, which cleaned team names never contain, so a
 * result reads back from exactly four parts.
 */
#include "hosts/run/match_result.h"

#include <charconv>
#include <vector>

namespace run {
namespace {

// The text of the JSON string that starts at `at` (a '"'), escapes read;
// `at` moves past it. Nothing when it is not a string.
std::optional<std::string> JsonString(std::string_view line, std::size_t& at) {
  // The bounds check also covers a caller that stepped past the end of the line for a comma.
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string text;
  for (++at; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      ++at;
      return text;
    }
    if (c != '\\' || at + 1 >= line.size()) {
      text += c;
      continue;
    }
    const char e = line[++at];
    if (e == 'u' && at + 4 < line.size()) {
      unsigned code = 0;
      std::from_chars(line.data() + at + 1, line.data() + at + 5, code, 16);
      text += static_cast<char>(code & 0xFF);
      at += 4;
    } else {
      text += e;
    }
  }
  return std::nullopt;
}

// The whole number after `"key":[` (first) or after its comma (second).
std::optional<int> PairMember(std::string_view line, std::string_view key, bool second) {
  const std::string start = "\"" + std::string(key) + "\":[";
  std::size_t at = line.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  at += start.size();
  if (second) {
    // For [2,1] this steps on to the 1; the number then ends at the bracket.
    at = line.find(',', at);
    if (at == std::string_view::npos) return std::nullopt;
    ++at;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(line.data() + at, line.data() + line.size(), value);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// The closing quote keeps an event from matching a longer one that starts the same.
bool Is(std::string_view line, std::string_view ev) { return line.starts_with("{\"ev\":\"" + std::string(ev) + "\""); }

std::string SafeName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (plain) {
      out += c;
    } else if (c != ' ') {
      out += '_';
    }
  }
  // An empty name would be refused on reading back.
  return out.empty() ? "_" : out;
}

// Empty parts are kept, so A--1-2-B has five and is no result. The parts point into `text`.
std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t dash = text.find('-', from);
    parts.push_back(text.substr(from, dash == std::string_view::npos ? text.npos : dash - from));
    if (dash == std::string_view::npos) return parts;
    from = dash + 1;
  }
}

std::optional<int> Score(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole part: 2x is refused.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void ResultWatch::Line(std::string_view line) {
  if (Is(line, "screen") && line.find("\"name\":\"match\"") != std::string_view::npos) {
    std::size_t at = line.find("\"names\":[");
    if (at == std::string_view::npos) return;
    at += 9;
    const std::optional<std::string> first = JsonString(line, at);
    ++at;  // the comma
    const std::optional<std::string> second = JsonString(line, at);
    if (!first || !second) return;
    // A new match screen drops a match left unfinished; the last full-time result stays.
    current_ = {*first, *second, 0, 0};
    playing_ = true;
  } else if (Is(line, "goal") && playing_) {
    // A score that cannot be read leaves the old one.
    current_.score1 = PairMember(line, "score", false).value_or(current_.score1);
    current_.score2 = PairMember(line, "score", true).value_or(current_.score2);
  } else if (Is(line, "walkoff") && playing_ && line.find("\"half\":2") != std::string_view::npos) {
    last_ = current_;
    playing_ = false;
  }
}

std::string ResultText(const MatchResult& r) {
  return r.team1 + " " + std::to_string(r.score1) + " - " + std::to_string(r.score2) + " " + r.team2;
}

std::string ResultFileName(const MatchResult& r) {
  return SafeName(r.team1) + "-" + std::to_string(r.score1) + "-" + std::to_string(r.score2) + "-" + SafeName(r.team2);
}

std::optional<MatchResult> ResultFromFileName(std::string_view text) {
  const std::vector<std::string_view> parts = Parts(text);
  if (parts.size() != 4) return std::nullopt;
  const std::optional<int> s1 = Score(parts[1]), s2 = Score(parts[2]);
  if (!s1 || !s2 || parts[0].empty() || parts[3].empty()) return std::nullopt;
  return MatchResult{std::string(parts[0]), std::string(parts[3]), *s1, *s2};
}

}  // namespace run
