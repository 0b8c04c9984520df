/*
 * Checks the text form of input in both directions, and the feeder that reads a script while a run
 * goes on. Events built by hand with Scan and Other are the yardstick: parsed, formatted or fed
 * events are turned into text by Describe and compared with them or with each other. The feeder is
 * held to the parser's result for the same script, so the two have to agree on order, times and
 * sticks plugged in at the start. The last tests cover scripts that come through a pipe or change
 * after the check.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/run/input_script.h"
#include "hosts/run/run_session.h"

namespace {

using pc::InputEvent;
using run::FormatInputScript;
using run::ParseInputScript;
using Kind = pc::InputEvent::Kind;

// One byte from the keyboard: the code with 0x80 added is the key's release, and an 0xE0 prefix is
// an event of its own. A character of 0 means that none is given.
InputEvent Scan(int64_t ms, uint8_t code, uint8_t character = 0) {
  InputEvent ev;
  ev.kind = Kind::ScanCode;
  ev.due = pc::MsToClock(ms);
  ev.code = code;
  ev.character = character;
  return ev;
}

// An event that is not a scan code. Sticks and buttons count from 0 here but from 1 in a script,
// so "stick 2" is stick 1.
InputEvent Other(Kind kind, int64_t ms, uint8_t stick = 0, uint8_t button = 0, bool down = false, double x = 0,
                 double y = 0) {
  InputEvent ev;
  ev.kind = kind;
  ev.due = pc::MsToClock(ms);
  ev.stick = stick;
  ev.button = button;
  ev.down = down;
  ev.x = x;
  ev.y = y;
  return ev;
}

// Every field as text, so events can be compared as strings and a failure shows what differs. 17
// significant digits tell any two different doubles apart.
std::string Describe(const InputEvent& e) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{kind %d due %lld code %02X char %d stick %d button %d down %d x %.17g y %.17g}",
                static_cast<int>(e.kind), static_cast<long long>(e.due), e.code, e.character, e.stick, e.button, e.down,
                e.x, e.y);
  return buf;
}

std::string Describe(const std::vector<InputEvent>& events) {
  std::string s;
  for (const InputEvent& e : events) s += Describe(e) + "\n";
  return s;
}

// EXPECT and not ASSERT, because gtest's fatal checks work only in functions that return void.
// After a failure the test goes on with whatever is in events.
std::vector<InputEvent> MustParse(const std::string& text) {
  std::vector<InputEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, "t.txt", events, error)) << error;
  return events;
}

TEST(InputScript, EventsInTimeOrderWithSameTimeEventsInFileOrder) {
  const std::vector<InputEvent> got = MustParse(
      "# a comment line\n"
      "\n"
      "   \t\n"
      "0 tap Up 100\n"
      "50 down KP8\r\n"
      "100 down Down\n"
      "100 up KP8\n"
      "200 type a+\n"
      "230 stick 2 -0.25 1\n"
      "260 button 2 1 down\n"
      "300 tap Enter\n"
      "300 quit\n");
  // Worked out from the lines above: the tap at 0 held for 100 releases at 100; "a" is down at 200
  // and up at 230, "+" follows 60 ms after the "a"; Enter, with no hold time given, is released at
  // 360, which is after the quit and still kept.
  const std::vector<InputEvent> want = {
      Other(Kind::StickConnected, 0, 1, 0, true),  // stick 2 is mentioned, so it is there from the start
      Scan(0, 0xE0),
      Scan(0, 0x48),
      Scan(50, 0x48),
      Scan(100, 0xE0),
      Scan(100, 0xC8),  // the tap's release, from the earlier line, comes first
      Scan(100, 0xE0),
      Scan(100, 0x50),
      Scan(100, 0xC8),
      Scan(200, 0x1E, 'a'),
      Scan(230, 0x9E),
      Other(Kind::Stick, 230, 1, 0, false, -0.25, 1.0),
      Scan(260, 0x0D, '+'),
      Other(Kind::Button, 260, 1, 0, true),
      Scan(290, 0x8D),
      Scan(300, 0x1C),
      Other(Kind::Quit, 300),
      Scan(360, 0x9C),
  };
  EXPECT_EQ(Describe(got), Describe(want));
}

TEST(InputScript, TypeKeepsLeadingSpacesAndSpacesWithin) {
  const std::vector<InputEvent> got = MustParse("1000 type  a b\n");
  // Four characters, each a press and a release. The first space after "type" only separates; the
  // second is already text. The count is asserted because the loop indexes by it.
  ASSERT_EQ(got.size(), 8u);
  const uint8_t chars[] = {' ', 'a', ' ', 'b'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(got[2 * i].due, pc::MsToClock(1000 + 60 * i));
    EXPECT_EQ(got[2 * i].character, chars[i]);
    // A typed key is held for 30 ms, half the 60 ms to the next one.
    EXPECT_EQ(got[2 * i + 1].due, pc::MsToClock(1000 + 60 * i + 30));
    EXPECT_EQ(got[2 * i + 1].code, got[2 * i].code | 0x80);
  }
}

TEST(InputScript, ScriptThatPlugsItsSticksItselfIsNotPluggedAtStart) {
  const std::vector<InputEvent> got = MustParse("500 connect 1\n600 stick 1 0.5 0\n700 disconnect 1\n");
  // The first event is the script's own connect at 500; none is added at 0, as happens for a stick
  // that is used but not connected by the script.
  const std::vector<InputEvent> want = {Other(Kind::StickConnected, 500, 0, 0, true),
                                        Other(Kind::Stick, 600, 0, 0, false, 0.5, 0),
                                        Other(Kind::StickConnected, 700, 0, 0, false)};
  EXPECT_EQ(Describe(got), Describe(want));
}

struct ErrorCase {
  const char* text;
  const char* error;
};

TEST(InputScript, BadLinesAreRefusedWithFileAndLine) {
  const ErrorCase cases[] = {
      {"0 down Up\nx down Up\n", "t.txt:2: bad time 'x'"},
      {"-5 down Up\n", "t.txt:1: bad time '-5'"},
      {"100 down A\n50 up A\n", "t.txt:2: time 50 is before the previous line's 100"},
      {"# c\n\n10\n", "t.txt:3: an event is missing"},
      {"10 press A\n", "t.txt:1: unknown event 'press'"},
      {"10 down Foo\n", "t.txt:1: unknown key 'Foo'"},
      {"10 up\n", "t.txt:1: expected '<ms> up <key>'"},
      {"10 up A a\n", "t.txt:1: expected '<ms> up <key>'"},
      {"10 down A ab\n", "t.txt:1: bad character 'ab'"},
      {"10 tap A 5x\n", "t.txt:1: bad hold time '5x'"},
      {"10 tap A -1\n", "t.txt:1: bad hold time '-1'"},
      {"10 type\n", "t.txt:1: expected '<ms> type <text>'"},
      {"10 type caf\xC3\xA9\n", "t.txt:1: cannot type the character 0xC3"},
      {"10 stick 3 0 0\n", "t.txt:1: bad stick '3'"},
      {"10 stick 1 1.5 0\n", "t.txt:1: bad deflection '1.5'"},
      {"10 stick 1 0 -1.01\n", "t.txt:1: bad deflection '-1.01'"},
      {"10 stick 1 0 nan\n", "t.txt:1: bad deflection 'nan'"},
      {"10 stick 1 0\n", "t.txt:1: expected '<ms> stick <1|2> <x> <y>'"},
      {"10 button 1 3 down\n", "t.txt:1: bad button '3'"},
      {"10 button 1 1 pressed\n", "t.txt:1: bad button state 'pressed'"},
      {"10 connect 0\n", "t.txt:1: bad stick '0'"},
      {"10 quit now\n", "t.txt:1: expected '<ms> quit'"},
      {"99999999999 down A\n", "t.txt:1: bad time '99999999999'"},
  };
  for (const ErrorCase& c : cases) {
    std::vector<InputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.text, "t.txt", events, error)) << c.text;
    // rfind from position 0 matches only at the start, so a message may go on after the expected
    // text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "want " << c.error << "\n got " << error;
    // Nothing is handed out from a refused script, not even the good lines before the bad one, as
    // in the first case.
    EXPECT_TRUE(events.empty());
  }
}

TEST(InputScript, UnreadableFileIsNamed) {
  std::vector<InputEvent> events;
  std::string error;
  const std::string path = (std::filesystem::temp_directory_path() / "fudbal-no-such-script.txt").string();
  EXPECT_FALSE(run::LoadInputScript(path, events, error));
  // The message begins with the path as given, with no line number, since no line was read.
  EXPECT_EQ(error.rfind(path + ": cannot read", 0), 0u) << error;
}

// What the recorder writes reads back to the very same events, the odd
// ones included: a character from another layout, keys without a name, a
// prefix with nothing after it, a sequence like the Pause key's.
TEST(InputScript, RecordingReadsBackToTheSameEvents) {
  // Given in time order, as a recorder would meet them. Events at the same time have to keep their
  // order as well, or a prefix would join the wrong code.
  const std::vector<InputEvent> events = {
      Other(Kind::StickConnected, 0, 0, 0, true),
      Scan(0, 0xE0),
      Scan(0, 0x48),   // Up
      Scan(16, 0x48),  // KP8
      Scan(17, 0xE0),
      Scan(17, 0xC8),
      Scan(20, 0x0D, '+'),
      Scan(21, 0x8D),        // the + key
      Scan(22, 0x15, 'z'),   // Y of a German keyboard
      Scan(23, 0x27, 0x94),  // a character beyond ASCII
      Scan(24, 0x54),
      Scan(25, 0xE0),
      Scan(25, 0x6F),                                        // keys without names
      Scan(30, 0xE0),                                        // a prefix alone ...
      Other(Kind::Stick, 30, 0, 0, false, 0.1, -1.0 / 3.0),  // ... then something else at its time
      Scan(31, 0xE1),
      Scan(31, 0x1D),
      Scan(31, 0x45),  // Pause
      Other(Kind::Button, 40, 0, 1, true),
      Other(Kind::StickConnected, 41, 1, 0, true),
      Other(Kind::StickConnected, 42, 1, 0, false),
      Scan(3600000, 0xE0),
      Scan(3600000, 0x9C),  // KPEnter released an hour in
      Other(Kind::Quit, 3600001),
      Scan(3600002, 0xE0),  // a prefix at the very end
  };
  const std::string text = FormatInputScript(events);
  // The prefix and its code become one line with the key's name, while the same code without a
  // prefix is KP8.
  EXPECT_NE(text.find("0 down Up\n"), std::string::npos) << text;
  EXPECT_NE(text.find("17 up Up\n"), std::string::npos) << text;
  EXPECT_NE(text.find("16 down KP8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("20 down +\n"), std::string::npos) << text;
  // The key is named by its place on a US keyboard and the character is added because it is not
  // the one that key gives there.
  EXPECT_NE(text.find("22 down Y z\n"), std::string::npos) << text;
  EXPECT_NE(text.find("3600000 up KPEnter\n"), std::string::npos) << text;
  // Deflections in the fewest digits that read back the same.
  EXPECT_NE(text.find("30 stick 1 0.1 -0.3333333333333333\n"), std::string::npos) << text;
  std::vector<InputEvent> back;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, "rec", back, error)) << error << "\n" << text;
  // Compared as events first, then as text: writing what was read back must give the same script
  // again, so a recording does not drift from one replay to the next.
  EXPECT_EQ(Describe(back), Describe(events)) << text;
  EXPECT_EQ(FormatInputScript(back), text);
}

}  // namespace

namespace {

// Drains the feeder the way a run does, going from one due time to the next until kNever. It ends
// only because TakeDue hands over what is due at that time, which moves NextDue on.
std::vector<InputEvent> FedAll(run::ScriptFeeder& feeder) {
  std::vector<InputEvent> fed;
  for (pc::Clock due = feeder.NextDue(); due != run::ScriptFeeder::kNever; due = feeder.NextDue()) {
    for (const InputEvent& e : feeder.TakeDue(due)) fed.push_back(e);
  }
  return fed;
}

// One string per event, so that gtest can point at the first element that differs.
std::vector<std::string> Described(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) out.push_back(Describe(e));
  return out;
}

// A script read as the run goes hands out exactly what the whole script
// parses to: releases that fall after later lines, typed text, a stick
// first named on the last line but plugged in from the start.
TEST(ScriptFeeder, ReadAsTheRunGoesGivesWhatTheWholeScriptParsesTo) {
  // In the first script Enter is released at 5000, after the lines for 4000. In the second the
  // typing lasts until 280, well past the quit at 30. In the third stick 2 is first named at 7000
  // but has to be plugged in at 0.
  const std::string scripts[] = {
      "0 tap Enter 5000\n100 tap V\n100 down KP8\n4000 type ab c\n4000 up KP8\n",
      "10 type hello\n20 tap Up\n30 quit\n",
      "0 tap A\n# a comment\n\n7000 button 2 1 down\n",
      "5 down Esc\r\n5 up Esc\r\n",
  };
  const std::string path = (std::filesystem::temp_directory_path() / "fudbal-feeder-script.txt").string();
  for (const std::string& text : scripts) {
    std::vector<InputEvent> whole;
    std::string error;
    ASSERT_TRUE(ParseInputScript(text, "s", whole, error)) << error;
    // Opened anew for each script, which empties the file, and in binary, so the line ends in the
    // last script stay \r\n.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    // A new feeder for each script, so no state is carried over from the one before.
    run::ScriptFeeder feeder;
    ASSERT_TRUE(feeder.Open(path, error)) << error;
    EXPECT_EQ(Described(FedAll(feeder)), Described(whole)) << text;
    // Running out of events is not enough: a feeder that stopped on an error would also have
    // nothing more to give.
    EXPECT_EQ(feeder.Error(), "");
  }
  std::filesystem::remove(path);
}

// A script from a pipe is read once and held; a bad line in it is found
// before anything is handed out.
TEST(ScriptFeeder, APipeIsReadOnceAndCheckedFirst) {
  // Two taps make four events; the second script goes back from 100 to 50 on its second line.
  for (const auto& [text, good] :
       {std::pair{"100 tap Enter\n200 tap V\n", true}, std::pair{"100 tap Enter\n50 tap V\n", false}}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The text is short enough for the pipe to hold with nobody reading yet. The write end is then
    // closed, so that the reader meets the end of the input instead of waiting for more.
    ASSERT_EQ(::write(ends[1], text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
    ::close(ends[1]);
    run::ScriptFeeder feeder;
    std::string error;
    // The /dev/fd path opens the pipe's read end by name, as if it were a script file. What is
    // read from it is gone, so the check and the run cannot each read it for themselves.
    EXPECT_EQ(feeder.Open("/dev/fd/" + std::to_string(ends[0]), error), good) << error;
    if (good) {
      EXPECT_EQ(FedAll(feeder).size(), 4u);
    } else {
      EXPECT_NE(error.find(":2: time 50 is before"), std::string::npos) << error;
    }
    ::close(ends[0]);
  }
}

// A script changed after it was checked stops the scripted run with a
// message instead of playing on with something else.
TEST(ScriptFeeder, AScriptChangedWhileTheRunReadsItIsTold) {
  const std::string path = (std::filesystem::temp_directory_path() / "fudbal-feeder-changed.txt").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("100 tap Enter\n200 tap V\n", f);
  std::fclose(f);
  run::ScriptFeeder feeder;
  std::string error;
  ASSERT_TRUE(feeder.Open(path, error)) << error;
  // "r+b" writes over the file in place without emptying it first. Only V becomes W and the length
  // stays the same, so a check of the size alone would not notice.
  f = std::fopen(path.c_str(), "r+b");
  std::fputs("100 tap Enter\n200 tap W\n", f);
  std::fclose(f);
  // The events are of no interest here; draining the feeder makes it read the changed text and set
  // its error.
  FedAll(feeder);
  EXPECT_NE(feeder.Error().find("changed while the run read it"), std::string::npos) << feeder.Error();

  // The run has written its files by then: it ends as a failed run (1),
  // not as one refused before it began (2).
  f = std::fopen(path.c_str(), "wb");
  // Puts the first text back, so that Start checks a good script and the change again comes after
  // the check.
  std::fputs("100 tap Enter\n200 tap V\n", f);
  std::fclose(f);
  run::RunSession session;
  run::RunOptions options;
  options.headless = true;
  options.scriptFile = path;
  ASSERT_TRUE(session.Start(options, error)) << error;
  f = std::fopen(path.c_str(), "r+b");
  std::fputs("100 tap Enter\n200 tap W\n", f);
  std::fclose(f);
  while (session.NextScriptDue() != run::RunSession::kNever) session.PostScriptInput(session.NextScriptDue());
  // Once the script has been played out, the session has an exit code ready: EndNow gives 1, where
  // an empty optional would mean that the run goes on.
  EXPECT_EQ(session.EndNow(), std::optional<int>(1));
  std::filesystem::remove(path);
}

}  // namespace
