/*
 * Checks command-line parsing with two tables, one of argument lists that must be accepted and one
 * of lists that must be refused. Rows of both go through Parse, which builds the argc and argv
 * pair; accepted rows then run a predicate on the resulting options, refused rows compare the
 * error text. Each row starts from fresh options and an empty error, so rows do not depend on
 * their order. The last two tests search the usage text for fixed phrases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/run/run_options.h"

namespace {

// The pointers handed to the parser point into this function's own copy of the arguments and are
// valid only until it returns.
bool Parse(std::vector<std::string> args, run::RunOptions& options, std::string& error) {
  // The program name takes argv[0], so an empty row still gives a count of 1. Unlike main's argv,
  // no null pointer follows the last argument: the count is the only end mark.
  std::vector<const char*> argv = {"fudbal"};
  // The reference matters: c_str() of a per-iteration copy would dangle as soon as the loop moved
  // on.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return run::ParseRunOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

struct GoodCase {
  std::vector<std::string> args;
  // A predicate lets a row check just the fields it is about; a wrong value in another field goes
  // unnoticed.
  std::function<bool(const run::RunOptions&)> holds;
  const char* what;
};

TEST(RunOptions, GoodCommandLines) {
  const GoodCase cases[] = {
      {{},
       [](const run::RunOptions& o) {
         // The limit is asked of EffectiveMaxMs because it depends on the mode: without --max-ms
         // there is none here, but kHeadlessMaxMs in the next row.
         return !o.headless && o.scriptFile.empty() && o.scale == 3 && !o.fullscreen && !run::EffectiveMaxMs(o);
       },
       "no options: the DOS game in a window, no time limit"},
      {{"--headless"},
       [](const run::RunOptions& o) { return o.headless && run::EffectiveMaxMs(o) == run::kHeadlessMaxMs; },
       "headless defaults to an hour"},
      {{"--headless", "--max-ms", "2500"},
       [](const run::RunOptions& o) { return run::EffectiveMaxMs(o) == 2500; },
       "max-ms"},
      {{"--max-ms=40"},
       [](const run::RunOptions& o) { return !o.headless && run::EffectiveMaxMs(o) == 40; },
       "windowed with a limit, = form"},
      {{"--headless", "--script", "in.txt", "--record", "out.txt", "--trace", "t.jsonl", "--wav", "s.wav"},
       [](const run::RunOptions& o) {
         return o.scriptFile == "in.txt" && o.recordFile == "out.txt" && o.traceFile == "t.jsonl" &&
                o.wavFile == "s.wav";
       },
       "the files"},
      {{"--headless", "--snap", "shots", "--snap-every", "25"},
       [](const run::RunOptions& o) { return o.snapDir == "shots" && o.snapEvery == 25 && o.snapAtMs.empty(); },
       "snap every"},
      {{"--headless", "--snap", "shots", "--snap-at", "3000,0,1500"},
       [](const run::RunOptions& o) {
         // 0 is a valid moment for a snapshot, although --max-ms and --snap-every refuse it in the
         // bad table.
         return o.snapAtMs == std::vector<int64_t>{0, 1500, 3000};
       },
       "snap at, sorted"},
      {{"--exit-at-setup", "2", "--data", "/tmp"},
       [](const run::RunOptions& o) { return o.exitAtSetup == 2 && o.dataDir == "/tmp"; },
       "exit at setup, data"},
      {{"--scale", "5", "--fullscreen", "--integer-scale", "--hercules", "amber", "--speaker-filter"},
       [](const run::RunOptions& o) {
         return o.scale == 5 && o.fullscreen && o.integerScale && o.hercules == scanout::HerculesTint::Amber &&
                o.speakerFilter;
       },
       "window options"},
      {{"--hercules=green"},
       [](const run::RunOptions& o) { return o.hercules == scanout::HerculesTint::Green; },
       "green"},
      {{"--help"}, [](const run::RunOptions& o) { return o.help; }, "help"},
      {{"-h"}, [](const run::RunOptions& o) { return o.help; }, "help, short"},
      {{"--version", "--headless"}, [](const run::RunOptions& o) { return o.version && o.headless; }, "version"},
  };
  for (const GoodCase& c : cases) {
    run::RunOptions o;
    std::string error;
    // A failed parse does not stop the row, so its predicate may report a second failure; the
    // first one carries the parser's error.
    EXPECT_TRUE(Parse(c.args, o, error)) << c.what << ": " << error;
    EXPECT_TRUE(c.holds(o)) << c.what;
  }
}

struct BadCase {
  std::vector<std::string> args;
  const char* message;  // the error names the option
};

TEST(RunOptions, BadCommandLinesNameTheOption) {
  // The number rows cover trailing letters, a sign, values just outside the range (0 and 17 for
  // --scale) and twenty digits, more than 64 bits hold. The --snap rows each break a single rule:
  // the one without --headless is otherwise complete, so no other complaint can come first.
  const BadCase cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"match.ter"}, "unexpected argument 'match.ter'"},
      {{"--script"}, "--script needs FILE"},
      {{"--script="}, "--script needs FILE"},
      {{"--headless", "--max-ms", "0"}, "bad value '0' for --max-ms"},
      {{"--max-ms", "12x"}, "bad value '12x' for --max-ms"},
      {{"--max-ms", "-5"}, "bad value '-5' for --max-ms"},
      {{"--max-ms", "99999999999999999999"}, "bad value '99999999999999999999' for --max-ms"},
      {{"--scale", "0"}, "bad value '0' for --scale"},
      {{"--scale", "17"}, "bad value '17' for --scale"},
      {{"--hercules", "blue"}, "bad value 'blue' for --hercules"},
      {{"--exit-at-setup", "0"}, "bad value '0' for --exit-at-setup"},
      {{"--headless", "--snap", "d", "--snap-at", "1,,2"}, "bad value '1,,2' for --snap-at"},
      {{"--headless", "--snap", "d", "--snap-every", "0"}, "bad value '0' for --snap-every"},
      {{"--headless", "--snap", "d"}, "--snap needs --snap-every N or --snap-at"},
      {{"--headless", "--snap-every", "3"}, "--snap-every needs --snap DIR"},
      {{"--snap", "d", "--snap-every", "3"}, "--snap works only with --headless"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--trace", "a", "--trace", "b"}, "--trace given twice"},
  };
  for (const BadCase& c : cases) {
    run::RunOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.message;
    // A substring is enough, so the parser may put words around the message.
    EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    // Even a newline at the very end fails.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

TEST(RunOptions, UsageNamesEveryOption) {
  const std::string usage = run::RunUsage();
  // "--snap " keeps its trailing space because plain "--snap" would also be found inside
  // "--snap-every" and prove nothing.
  for (const char* name :
       {"--headless", "--script", "--record", "--trace", "--snap ", "--snap-every", "--snap-at", "--wav",
        "--exit-at-setup", "--max-ms", "--data", "--scale", "--fullscreen", "--integer-scale", "--hercules",
        "--speaker-filter", "--list-games", "--help", "--version"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

// The help is the guide at hand: both halves of the keyboard, kick and
// lift, the controller's buttons and the setup screen's keys, besides the
// window's own.
TEST(RunOptions, UsageListsTheGamesOwnKeys) {
  const std::string usage = run::RunUsage();
  // The phrases must match letter for letter, spaces included: wrapping the usage text in the
  // middle of "keypad 7 8 9" would fail here.
  for (const char* keys : {"keypad 7 8 9", "keypad 4 6", "keypad 1 2 3", "W E R", "S F", "X C V", "Enter, Backspace",
                           "A, Q", "B kicks and A lifts", "small cross", "F1 team 1's control", "F3 the pitch",
                           "E edits the names", "F9 or Pause", "F12"}) {
    EXPECT_NE(usage.find(keys), std::string::npos) << keys;
  }
}

}  // namespace
