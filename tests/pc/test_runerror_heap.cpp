// The run-time error report and the heap that ends the run with error 203.
#include <cstring>
#include <string>

#include "pc_fixture.h"

namespace {

// Checks that a run-time error ends the program with its number as exit code and reports it on
// stderr and, in text mode, on the screen. TextRow reads a row back from the character bytes of
// text memory, which alternate with attributes, and drops trailing blanks; a blank row gives an
// empty string. ExitOf catches the ProgramExit that such an end throws and returns it with the
// captured output.
std::string TextRow(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>(pc::Video().b800[2 * (row * 80 + c)]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Runs `f`, which must end the run; returns the exit code and what went to stderr.
template <typename F>
std::pair<int, std::string> ExitOf(F f) {
  testing::internal::CaptureStderr();
  // Stays 9999 if `f` returns normally, so the comparison with the expected code fails.
  int code = 9999;
  try {
    f();
  } catch (const pc::ProgramExit& e) {
    code = e.code;
  }
  return {code, testing::internal::GetCapturedStderr()};
}

class RunErrorTest : public PcTest {};

TEST_F(RunErrorTest, TheReportNamesTheErrorAndThePlace) {
  struct Case {
    uint16_t code, segment, offset;
    const char* text;
  };
  for (Case c : {Case{2, 0x0000, 0x1A2F, "Runtime error 2 at 0000:1A2F."},
                 Case{100, 0x0123, 0x0004, "Runtime error 100 at 0123:0004."},
                 Case{203, 0xABCD, 0xEF01, "Runtime error 203 at ABCD:EF01."}}) {
    pc::ResetMachine();
    // Occupies row 0, so the report must go to row 1 and leave the cursor on row 2.
    pc::ConsoleWriteLine("before");
    auto [code, err] = ExitOf([&] { pc::RunError(c.code, c.segment, c.offset); });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(err, std::string(c.text) + "\n");
    EXPECT_EQ(TextRow(0), "before");
    EXPECT_EQ(TextRow(1), c.text);
    EXPECT_EQ(pc::Video().cursorRow, 2);
  }
}

TEST_F(RunErrorTest, InGraphicsTheReportGoesOnlyToStderr) {
  pc::SetBiosVideoMode(0x13);
  // A full copy, not a reference, because it is compared with the state after the report.
  const pc::VideoState before = pc::Video();
  auto [code, err] = ExitOf([] { pc::RunError(3, 0, 0x10); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(err, "Runtime error 3 at 0000:0010.\n");
  EXPECT_TRUE(pc::Video().vga == before.vga);
  EXPECT_EQ(pc::Video().generation, before.generation);
}

TEST_F(RunErrorTest, TheHeapHandsOutZeroedBlocksUpToItsLimit) {
  // The default heap holds 480 KiB and not a byte more.
  auto* a = static_cast<uint8_t*>(pc::HeapAlloc(400 * 1024, 1, 2));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[400 * 1024 - 1], 0);
  auto* b = static_cast<uint8_t*>(pc::HeapAlloc(80 * 1024, 1, 2));
  ASSERT_NE(b, nullptr);
  std::memset(b, 0xAB, 80 * 1024);
  // 400 KiB and 80 KiB fill the 480 KiB exactly, so one more byte must fail. The last two
  // arguments are the segment and offset that the report names.
  auto [code, err] = ExitOf([] { pc::HeapAlloc(1, 0x0042, 0x00C3); });
  EXPECT_EQ(code, 203);
  EXPECT_EQ(err, "Runtime error 203 at 0042:00C3.\n");

  pc::ResetMachine();
  pc::SetHeapLimit(64);
  EXPECT_NE(pc::HeapAlloc(60, 0, 0), nullptr);  // takes 64 in 8-byte granules
  EXPECT_EQ(ExitOf([] { pc::HeapAlloc(1, 0, 0); }).first, 203);
}

}  // namespace
