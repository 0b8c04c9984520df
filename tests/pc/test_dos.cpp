// DOS file services over a directory of the host, with DOS names and errors.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs file search, open, read and close against a scratch directory that mixes names fitting the
// 8.3 form with names that do not. SetUp fills the directory and makes it the current one, so the
// tests can pass bare names. TearDown closes the handles, returns to the old directory and deletes
// the scratch one. FindAll turns a whole search into a vector of Found values, so a test compares
// one complete listing, order included.
class DosTest : public PcTest {
 protected:
  fs::path dir;
  fs::path home;

  void SetUp() override {
    PcTest::SetUp();
    // Must be read before the change of directory below, because TearDown returns to it.
    home = fs::current_path();
    // The process id and the test name keep tests that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("fudbal_dos_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Dir.ter");
    Write("Pitch.ter", "0123456789");
    Write("GRASS.TER", "g");
    Write("lower.ter", "");
    Write(".hidden.ter", "h");
    Write("longfilename.ter", "l");
    Write("a.b.ter", "x");
    Write("two words.ter", "x");
    Write("noext", "n");
    fs::current_path(dir);
  }
  void TearDown() override {
    pc::ResetMachine();  // closes what a test left open
    // Leave the directory before it is deleted, so that the process does not stand in a removed
    // one.
    fs::current_path(home);
    fs::remove_all(dir);
    PcTest::TearDown();
  }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
  }
};

struct Found {
  std::string name;
  // An int rather than a byte, so that the stream operator prints 32 and not a space character.
  int attributes;
  uint32_t size;
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << f.name << "/" << f.attributes << "/" << f.size;
}

std::vector<Found> FindAll(const std::string& pattern, uint8_t attributes) {
  std::vector<Found> all;
  pc::SearchRec rec;
  // The loop ends at the first result other than kDosOk; the check below then asks once more and
  // wants the end of the search reported again.
  for (uint16_t e = pc::FindFirst(pattern, attributes, rec); e == pc::kDosOk; e = pc::FindNext(rec)) {
    all.push_back({rec.name, rec.attributes, rec.size});
  }
  EXPECT_EQ(pc::FindNext(rec), pc::kDosNoMoreFiles);  // and it stays at the end
  return all;
}

TEST_F(DosTest, FindSeesEveryDosNameInNameOrderWithoutRegardToCase) {
  // 20h marks a plain file, 10h a directory and 22h a plain file that is also hidden, which is how
  // the host's .hidden.ter appears. The names longfilename.ter, a.b.ter and two words.ter match
  // the pattern on the host but have no DOS form, so they must be absent.
  const std::vector<Found> any{{"DIR.TER", 0x10, 0},
                               {"GRASS.TER", 0x20, 1},
                               {"HIDDEN.TER", 0x22, 1},
                               {"LOWER.TER", 0x20, 0},
                               {"PITCH.TER", 0x20, 10}};
  EXPECT_EQ(FindAll("*.TER", pc::kAnyFile), any);
  EXPECT_EQ(FindAll("*.ter", pc::kAnyFile), any);
  // Without the hidden and directory bits DOS leaves those entries out.
  EXPECT_EQ(FindAll("*.TER", 0), (std::vector<Found>{any[1], any[3], any[4]}));
}

// BLATO.TER and blato.ter are one DOS name: listed once, and opened as the
// file listed.
TEST_F(DosTest, NamesThatDifferOnlyInCaseAreOneFile) {
  // The three contents tell the files apart: a listed size of 5 and the text "upper" can only come
  // from BLATO.TER, as the other two hold 6 bytes.
  Write("BLATO.TER", "upper");
  Write("blato.ter", "lower!");
  Write(".Blato.ter", "hidden");
  const std::vector<Found> blato = FindAll("BLATO.*", pc::kAnyFile);
  EXPECT_EQ(blato, (std::vector<Found>{{"BLATO.TER", 0x20, 5}}));
  uint16_t handle = 0;
  ASSERT_EQ(pc::OpenFile("Blato.Ter", handle), pc::kDosOk);
  char text[16] = {};
  uint16_t got = 0;
  ASSERT_EQ(pc::ReadFile(handle, text, sizeof text, got), pc::kDosOk);
  EXPECT_EQ(std::string(text, got), "upper");
  EXPECT_EQ(pc::CloseFile(handle), pc::kDosOk);
}

TEST_F(DosTest, WildcardsMatchAsDosMatchesThem) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"?RASS.*", {"GRASS.TER"}},
      {"p*.t?r", {"PITCH.TER"}},
      {"*", {"NOEXT"}},  // no extension in the pattern: only names without one
      {"*.*", {"DIR.TER", "GRASS.TER", "HIDDEN.TER", "LOWER.TER", "NOEXT", "PITCH.TER"}},
      {"G*XYZ.TER", {"GRASS.TER"}},  // what follows a * in its part is ignored
      {"pitch.ter", {"PITCH.TER"}},
      {"nothing.*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> names;
    for (const Found& f : FindAll(c.pattern, pc::kAnyFile)) names.push_back(f.name);
    EXPECT_EQ(names, c.names);
  }
  pc::SearchRec rec;
  // A search without a match reports the end of the list at once, while a pattern with a directory
  // part is a path error. After that failure FindNext on the same record must still answer with
  // the end.
  EXPECT_EQ(pc::FindFirst("nothing.*", pc::kAnyFile, rec), pc::kDosNoMoreFiles);
  EXPECT_EQ(pc::FindFirst("sub/*.TER", pc::kAnyFile, rec), pc::kDosPathNotFound);
  EXPECT_EQ(pc::FindNext(rec), pc::kDosNoMoreFiles);
}

TEST_F(DosTest, OpenReadAndCloseGiveDosErrors) {
  uint16_t h = 0;
  ASSERT_EQ(pc::OpenFile("pitch.TER", h), pc::kDosOk);
  char buf[16] = {};
  uint16_t got = 0;
  EXPECT_EQ(pc::ReadFile(h, buf, 4, got), pc::kDosOk);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // 4 of the 10 bytes are gone, so a request for 16 yields 6. The read after it yields 0 and still
  // returns kDosOk: the end of the file shows in the count, not in the error.
  EXPECT_EQ(pc::ReadFile(h, buf, 16, got), pc::kDosOk);  // a short read at the end
  EXPECT_EQ(got, 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(pc::ReadFile(h, buf, 16, got), pc::kDosOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(pc::CloseFile(h), pc::kDosOk);
  EXPECT_EQ(pc::CloseFile(h), pc::kDosInvalidHandle);
  EXPECT_EQ(pc::ReadFile(h, buf, 1, got), pc::kDosInvalidHandle);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(pc::ReadFile(0, buf, 1, got), pc::kDosInvalidHandle);
  EXPECT_EQ(pc::CloseFile(200), pc::kDosInvalidHandle);

  struct Case {
    const char* name;
    uint16_t error;
  };
  for (Case c : {Case{"missing.ter", pc::kDosFileNotFound}, Case{"DIR.TER", pc::kDosAccessDenied},
                 Case{"longfilename.ter", pc::kDosFileNotFound}, Case{"*.ter", pc::kDosFileNotFound},
                 Case{"", pc::kDosFileNotFound}, Case{"../Pitch.ter", pc::kDosPathNotFound},
                 Case{"HIDDEN.TER", pc::kDosOk}, Case{"Grass.Ter", pc::kDosOk}}) {
    SCOPED_TRACE(c.name);
    // Starts at a value no check expects, so a failed open has to store 0 itself.
    uint16_t handle = 99;
    EXPECT_EQ(pc::OpenFile(c.name, handle), c.error);
    if (c.error == pc::kDosOk) {
      EXPECT_EQ(pc::ReadFile(handle, buf, 16, got), pc::kDosOk);
      // Both files that open, HIDDEN.TER and GRASS.TER, hold a single byte, so one expected count
      // serves both.
      EXPECT_EQ(got, 1);
      EXPECT_EQ(pc::CloseFile(handle), pc::kDosOk);
    } else {
      EXPECT_EQ(handle, 0);
    }
  }
}

TEST_F(DosTest, FifteenFilesMayBeOpenAtOnce) {
  std::vector<uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    uint16_t h = 0;
    ASSERT_EQ(pc::OpenFile("GRASS.TER", h), pc::kDosOk) << i;
    handles.push_back(h);
  }
  uint16_t h = 0;
  EXPECT_EQ(pc::OpenFile("GRASS.TER", h), pc::kDosTooManyOpenFiles);
  EXPECT_EQ(pc::CloseFile(handles[3]), pc::kDosOk);
  EXPECT_EQ(pc::OpenFile("GRASS.TER", h), pc::kDosOk);
  // With the other fourteen still open, the handle just closed is the one that must be given out
  // again.
  EXPECT_EQ(h, handles[3]);
}

}  // namespace
