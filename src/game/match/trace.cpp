/*
 * Turns the match state into lines of the developer's trace. Each public routine builds a
 * comma-separated run of JSON members in a local string, without outer braces, and passes it to
 * the pc layer. The small helpers append to that string in call order, so the order of calls is
 * the order of the fields. The match state is only read here.
 */
#include "game/match/trace.h"

#include <charconv>
#include <type_traits>
#include <utility>

#include "game/graphics/pitch_window.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "math/json.h"
#include "machine/pc/pc.h"
#include "game/setup/pitch_files.h"

namespace game {

namespace {

// Sixteen characters hold any 32-bit int, at most 11 with its sign, so the conversion cannot run
// out of room. to_chars writes no terminating zero; the length comes from result.ptr.
void AppendInt(std::string& out, int v) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

void AppendBool(std::string& out, bool v) { out += v ? "true" : "false"; }

// The comma depends only on whether out is empty: "half" then "clock" gives "half":1,"clock":0.
// The key is not escaped, so it must be plain text.
void Key(std::string& out, std::string_view key) {
  if (!out.empty()) out += ',';
  out += '"';
  out += key;
  out += "\":";
}

// Element i of the array is figure i - 11: side -1 from shirt 11 down to 1, the referee at 11,
// then side +1.
template <typename T>
void AppendFigures(std::string& out, std::string_view key, const PerFigure<T>& values) {
  Key(out, key);
  out += '[';
  for (int p = -11; p <= 11; ++p) {
    if (p > -11) out += ',';
    if constexpr (std::is_floating_point_v<T>) {
      json::AppendNumber(out, values[p]);
    } else {
      AppendInt(out, values[p]);
    }
  }
  out += ']';
}

void AppendTriple(std::string& out, std::string_view key, double a, double b, double c) {
  Key(out, key);
  out += '[';
  json::AppendNumber(out, a);
  out += ',';
  json::AppendNumber(out, b);
  out += ',';
  json::AppendNumber(out, c);
  out += ']';
}

void AppendPair(std::string& out, std::string_view key, int a, int b) {
  Key(out, key);
  out += '[';
  AppendInt(out, a);
  out += ',';
  AppendInt(out, b);
  out += ']';
}

// The side each restart waits for (0: none), as {"throwIn":s,...}.
void AppendRestarts(std::string& out) {
  const MatchState& m = match;
  const std::pair<std::string_view, int16_t> restarts[] = {{"throwIn", m.throwInSide},
                                                           {"corner", m.cornerSide},
                                                           {"goalKick", m.goalKickSide},
                                                           {"freeKick", m.freeKickSide},
                                                           {"penalty", m.penaltySide}};
  Key(out, "restart");
  // The opening brace serves as the first separator. Key would not do here, since out is no longer
  // empty and a comma would follow the brace.
  char before = '{';
  for (const auto& [name, side] : restarts) {
    out += before;
    out += '"';
    out += name;
    out += "\":";
    AppendInt(out, side);
    before = ',';
  }
  out += '}';
}

}  // namespace

void TraceMatchScreen() {
  // The screen is announced even with the trace off; only its fields are left out.
  if (!pc::TraceOn()) {
    pc::ScreenBegins(pc::Screen::Match);
    return;
  }
  std::string f;
  Key(f, "adapter");
  AppendInt(f, videoCard.adapter);
  Key(f, "names");
  f += '[';
  json::AppendString(f, match.teamName1);
  f += ',';
  json::AppendString(f, match.teamName2);
  f += ']';
  AppendPair(f, "controls", match.team1Control, match.team2Control);
  Key(f, "pitch");
  json::AppendString(f, pitchList.chosen);
  pc::ScreenBegins(pc::Screen::Match, f);
}

void TraceFrame() {
  if (!pc::TraceOn()) return;
  const MatchState& m = match;
  std::string f;
  f.reserve(2048);
  Key(f, "half");
  AppendInt(f, HalfNumber());
  Key(f, "clock");
  AppendInt(f, m.matchClock);
  Key(f, "minute");
  AppendInt(f, m.clockMinute);
  Key(f, "running");
  AppendBool(f, m.clockRunning);
  AppendPair(f, "score", m.scoreTeam1, m.scoreTeam2);
  AppendTriple(f, "ball", m.ballX, m.ballY, m.ballZ);
  AppendTriple(f, "vel", m.ballVX, m.ballVY, m.ballVZ);
  AppendTriple(f, "live", m.liveBallX, m.liveBallY, m.liveBallZ);
  Key(f, "flight");
  AppendBool(f, m.ballInFlight);
  Key(f, "poss");
  AppendInt(f, m.possessionSide);
  // Side +1 comes first here, unlike the figure arrays, which start at -11.
  AppendPair(f, "ctrl", m.controlled[+1], m.controlled[-1]);
  AppendRestarts(f);
  Key(f, "goal");
  AppendInt(f, m.goalSide);
  Key(f, "ready");
  AppendBool(f, m.setPieceReady);
  Key(f, "scroll");
  AppendInt(f, pitchWindow.scrollPos);
  AppendFigures(f, "x", m.playerX);
  AppendFigures(f, "y", m.playerY);
  AppendFigures(f, "pose", m.pose);
  pc::TraceEvent("frame", f);
}

void TraceGoal(int16_t scoringSide) {
  if (!pc::TraceOn()) return;
  std::string f;
  Key(f, "side");
  AppendInt(f, scoringSide);
  AppendPair(f, "score", match.scoreTeam1, match.scoreTeam2);
  pc::TraceEvent("goal", f);
}

void TraceWalk(std::string_view ev, int16_t frames) {
  if (!pc::TraceOn()) return;
  std::string f;
  Key(f, "half");
  // The first half's walk-off still reports 1, because viewSign turns only when the second half
  // begins.
  AppendInt(f, HalfNumber());
  Key(f, "frames");
  AppendInt(f, frames);
  pc::TraceEvent(ev, f);
}

}  // namespace game
