// The monitor hooks: trace lines with their time, screens and frames.
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "pc_fixture.h"

namespace {

// The host is a member, so it is built anew for each test and its records start out empty. It is
// attached only after the base set-up has run.
class MonitorTest : public PcTest {
 protected:
  RecordingHost host;
  void SetUp() override {
    PcTest::SetUp();
    pc::AttachHost(&host);
  }
};

TEST_F(MonitorTest, TraceLinesCarryTheEventTheTimeAndTheFields) {
  // An empty field string must leave no trailing comma after the time; a non-empty one is appended
  // after it as it stands.
  pc::TraceEvent("whistle", "");
  pc::Delay(1000);
  pc::TraceEvent("walkon", "\"half\":1,\"frames\":84");
  ASSERT_EQ(host.lines.size(), 2u);
  EXPECT_EQ(host.lines[0], R"({"ev":"whistle","ms":0})");
  EXPECT_EQ(host.lines[1], R"({"ev":"walkon","ms":1000,"half":1,"frames":84})");
}

TEST_F(MonitorTest, TheTimeReadsBackToTheSameDouble) {
  pc::WaitForInterrupt();  // the first tick, at a fraction of a millisecond
  pc::TraceEvent("frame", "\"half\":2");
  ASSERT_EQ(host.lines.size(), 1u);
  const std::string& line = host.lines[0];
  const std::string head = R"({"ev":"frame","ms":)";
  // This must stop the test on failure: a line that starts with the 19-character head is longer
  // than the 10-character tail, so the subtraction below cannot wrap round.
  ASSERT_EQ(line.rfind(head, 0), 0u) << line;
  const std::string tail = R"(,"half":2})";
  ASSERT_EQ(line.substr(line.size() - tail.size()), tail);
  const std::string number = line.substr(head.size(), line.size() - head.size() - tail.size());
  // Compared exactly, not within a tolerance: the printed digits must be enough to give back the
  // very same double.
  EXPECT_EQ(std::strtod(number.c_str(), nullptr), pc::ClockToMs(65536)) << number;
}

TEST_F(MonitorTest, AScreenIsTracedWithItsNameFirstThenTheHostIsTold) {
  pc::ScreenBegins(pc::Screen::Joystick);
  pc::ScreenBegins(pc::Screen::Match, "\"adapter\":1");
  // The host's own call is recorded in the same list as the trace lines, so one comparison also
  // fixes their order.
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{R"({"ev":"screen","ms":0,"name":"joystick"})", "<host screen joystick>",
                                      R"({"ev":"screen","ms":0,"name":"match","adapter":1})", "<host screen match>"}));
}

// The names are the trace's: scripts and readers of old traces match them.
TEST(ScreenName, EachScreenHasItsTraceName) {
  const std::pair<pc::Screen, std::string_view> cases[] = {{pc::Screen::Joystick, "joystick"},
                                                           {pc::Screen::Adapter, "adapter"},
                                                           {pc::Screen::Setup, "setup"},
                                                           {pc::Screen::Match, "match"}};
  for (const auto& [screen, name] : cases) EXPECT_EQ(pc::ScreenName(screen), name);
}

TEST_F(MonitorTest, WithoutTracingOnlyTheHostCallsRemain) {
  host.tracing = false;
  EXPECT_FALSE(pc::TraceOn());
  pc::TraceEvent("whistle", "");
  pc::ScreenBegins(pc::Screen::Setup);
  pc::FrameDrawn();
  pc::FrameDrawn();
  // Frames are counted apart from the lines, so two drawn frames add nothing here.
  EXPECT_EQ(host.lines, (std::vector<std::string>{"<host screen setup>"}));
  EXPECT_EQ(host.frames, 2);
  pc::AttachHost(nullptr);
  EXPECT_FALSE(pc::TraceOn());
  pc::ScreenBegins(pc::Screen::Setup);  // nobody to tell: nothing happens
  pc::FrameDrawn();
  EXPECT_EQ(host.frames, 2);
}

}  // namespace
