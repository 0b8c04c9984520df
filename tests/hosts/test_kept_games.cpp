// The last match's result as the window reads it from the trace, the kept
// game named after it (names made safe for a file name), and the list
// --list-games prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/run/match_result.h"
#include "hosts/window/user_files.h"

namespace {

namespace fs = std::filesystem;

// The string is raw, so its backslashes belong to the JSON: the second name decodes to C. "Z\" 1,
// and its escaped quotes must not end the name early.
const char* const kMatch =
    R"({"ev":"screen","ms":1199.9,"name":"match","adapter":0,"names":["PARTIZAN","C. \"Z\\\" 1"],"controls":[1,4],"pitch":"BLATO.TER"})";

TEST(MatchResult, TheLastMatchToFullTimeWithItsGoals) {
  run::ResultWatch watch;
  const std::string goal = R"({"ev":"goal","ms":48169.5,"side":-1,"score":[0,1]})";
  for (const char* line : {R"({"ev":"walkoff","ms":5,"half":2,"frames":56})", kMatch}) watch.Line(line);
  EXPECT_FALSE(watch.Last().has_value()) << "a walk off before any match";
  EXPECT_TRUE(watch.Playing());
  watch.Line(goal);
  // The score jumps from 0-1 to 12-1 in one event, so the 12 expected below can only come from the
  // score pair, not from counting goal lines.
  watch.Line(R"({"ev":"goal","ms":58169.5,"side":1,"score":[12,1]})");
  watch.Line(R"({"ev":"walkoff","ms":60747.4,"half":1,"frames":53})");
  EXPECT_FALSE(watch.Last().has_value()) << "half time is no result";
  watch.Line(R"({"ev":"walkoff","ms":122154.0,"half":2,"frames":56})");
  ASSERT_TRUE(watch.Last().has_value());
  EXPECT_EQ(*watch.Last(), (run::MatchResult{"PARTIZAN", "C. \"Z\\\" 1", 12, 1}));
  EXPECT_EQ(run::ResultText(*watch.Last()), "PARTIZAN 12 - 1 C. \"Z\\\" 1");
  EXPECT_FALSE(watch.Playing());
  // The next match: the result stands until it too goes to full time.
  watch.Line(kMatch);
  EXPECT_TRUE(watch.Playing());
  watch.Line(goal);
  // The second match stands at 0-1 by now, so 12 shows that the running score is kept apart from
  // the finished result.
  EXPECT_EQ(watch.Last()->score1, 12);
}

TEST(MatchResult, NamesMadeSafeForAFileNameReadBack) {
  struct Case {
    const char* team;
    const char* safe;
  };
  // Spaces are dropped, while a slash, a dash and each byte outside ASCII become "_", so the two
  // bytes of \xC4\x86 give two. The dash has to go because it separates the fields of the file
  // name. A name with nothing left becomes "_", since an empty field would not read back.
  for (const Case& c : {Case{"C. ZVEZDA", "C.ZVEZDA"}, Case{"A/B-C", "A_B_C"}, Case{"..", ".."}, Case{"", "_"},
                        Case{"  ", "_"}, Case{"\xC4\x86IRO", "__IRO"}, Case{"hajduk_99", "hajduk_99"}}) {
    const run::MatchResult result{c.team, "B", 3, 0};
    const std::string name = run::ResultFileName(result);
    EXPECT_EQ(name, std::string(c.safe) + "-3-0-B") << c.team;
    EXPECT_EQ(name.find('/'), std::string::npos);
    const std::optional<run::MatchResult> back = run::ResultFromFileName(name);
    ASSERT_TRUE(back.has_value()) << name;
    // What reads back is the safe name; the team's original spelling is lost.
    EXPECT_EQ(*back, (run::MatchResult{c.safe, "B", 3, 0}));
  }
  // Refused are a wrong number of fields, an empty team, a score that is no number and one too
  // large for a 32-bit int.
  for (const char* other : {"", "2", "A-1-B", "A-x-1-B", "A-1-1-", "-1-1-B", "A-1-1-B-C", "A-99999999999-1-B"}) {
    EXPECT_FALSE(run::ResultFromFileName(other).has_value()) << other;
  }
}

TEST(UserFiles, KeptGamesListedWithTheirResultAndLength) {
  const fs::path dir = fs::temp_directory_path() / ("fudbal_list_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The folder does not exist yet, and listing it gives a message rather than an error.
  EXPECT_EQ(window::ListKeptGames(dir), "No kept games in " + dir.string() + "\n");
  fs::create_directories(dir);
  const fs::path plain = dir / "game-20270102-162530.txt";
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the listing reads it.
  std::ofstream(plain) << "100 tap Enter\n41999 quit\n";
  const fs::path named = window::WithResult(dir / "game-20270102-162530-2.txt", {"C. ZVEZDA", "PARTIZAN", 2, 1});
  EXPECT_EQ(named.filename(), "game-20270102-162530-2-C.ZVEZDA-2-1-PARTIZAN.txt");
  // The length is the time of the last line in whole seconds: 5443012 ms is 5443 s, or 90:43, with
  // no carry into hours. The 41999 ms above are cut to 0:41, not rounded up.
  std::ofstream(named) << "100 tap Enter\n5000 down KP8\n5100 up KP8\n\n5443012 quit\n";
  std::ofstream(dir / "game-20270101-000000-PARTIZAN-0-0-B.txt") << "";
  std::ofstream(dir / "notes.txt") << "the player's own\n";
  // Two games share a date and time, and the one without a number comes first. Plain name order
  // would reverse them, as "-" sorts before ".". The file notes.txt is left out.
  EXPECT_EQ(
      window::ListKeptGames(dir),
      "Kept games in " + dir.string() +
          ", the newest last:\n"
          "2027-01-01 00:00:00  PARTIZAN 0 - 0 B                        0:00  game-20270101-000000-PARTIZAN-0-0-B.txt\n"
          "2027-01-02 16:25:30  no match to full time                   0:41  game-20270102-162530.txt\n"
          "2027-01-02 16:25:30  C.ZVEZDA 2 - 1 PARTIZAN                90:43  "
          "game-20270102-162530-2-C.ZVEZDA-2-1-PARTIZAN.txt\n");
  // Pruned by date and number, whatever the result says.
  window::PruneKeptGames(dir, 2);
  EXPECT_FALSE(fs::exists(dir / "game-20270101-000000-PARTIZAN-0-0-B.txt"));
  EXPECT_TRUE(fs::exists(plain));
  EXPECT_TRUE(fs::exists(named));
  fs::remove_all(dir);
}

}  // namespace
