// Input goes one way through the run session's chain of sinks: the host's
// input and the script into the first, a layer's sink on into the next,
// and the recording holds what reached the last.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/run/input_script.h"
#include "hosts/run/run_session.h"
#include "machine/pc/machine.h"
#include "support/scratch_directory.h"

namespace {

struct Seen {
  pc::InputEvent event;
  bool live;
};

// A layer's link: keeps what comes in and passes on each scan code as the
// next code, a millisecond later.
class ShiftSink final : public run::InputSink {
 public:
  explicit ShiftSink(run::InputSink& next) : next_(next) {}
  void Post(const pc::InputEvent& event, bool live) override {
    seen.push_back({event, live});
    pc::InputEvent shifted = event;
    shifted.code = static_cast<uint8_t>(event.code + 1);
    shifted.due = event.due + pc::MsToClock(1);
    next_.Post(shifted, live);
  }
  std::vector<Seen> seen;

 private:
  run::InputSink& next_;
};

pc::InputEvent Key(uint8_t code, int64_t ms) {
  pc::InputEvent ev;
  ev.code = code;
  ev.due = pc::MsToClock(ms);
  return ev;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class InputChain : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    std::ofstream(script_) << "100 down A\n300 up A\n";
    options_.headless = true;
    options_.scriptFile = script_;
    options_.recordFile = record_;
    std::string error;
    ASSERT_TRUE(session_.Start(options_, error)) << error;
  }
  void TearDown() override { pc::ResetMachine(); }

  std::string Recorded() {
    EXPECT_EQ(session_.Finish(pc::MsToClock(1000), 0), 0);
    return Read(record_);
  }

  ScratchDirectory dir_{"fudbal-input-chain"};
  std::string script_ = (dir_.path() / "in.txt").string();
  std::string record_ = (dir_.path() / "rec.txt").string();
  run::RunOptions options_;
  run::RunSession session_;
};

TEST_F(InputChain, WithoutALayerTheScriptAndTheHostsInputAreRecordedAsPosted) {
  session_.PostScriptInput(pc::MsToClock(100));
  session_.PostInput(Key(0x10, 200));
  session_.PostScriptInput(pc::MsToClock(300));
  std::vector<pc::InputEvent> script;
  std::string error;
  ASSERT_TRUE(run::LoadInputScript(script_, script, error)) << error;
  const std::vector<pc::InputEvent> all = {script[0], Key(0x10, 200), script[1]};
  EXPECT_EQ(Recorded(), run::FormatInputScript(all));
}

TEST_F(InputChain, ALayerSeesAllInputFirstAndOnlyWhatItPassesOnIsRecorded) {
  ShiftSink layer(session_.Input());
  session_.SetInput(layer);
  session_.PostScriptInput(pc::MsToClock(100));
  session_.PostInput(Key(0x10, 200));
  // Read ahead by the layer itself: not posted a second time.
  for (const pc::InputEvent& ev : session_.TakeScript(pc::MsToClock(300))) layer.Post(ev, false);
  session_.PostScriptInput(pc::MsToClock(300));

  ASSERT_EQ(layer.seen.size(), 3u);
  EXPECT_FALSE(layer.seen[0].live);
  EXPECT_TRUE(layer.seen[1].live);
  EXPECT_EQ(layer.seen[1].event.code, 0x10);
  EXPECT_FALSE(layer.seen[2].live);
  std::vector<pc::InputEvent> passed;
  for (Seen s : layer.seen) {
    s.event.code = static_cast<uint8_t>(s.event.code + 1);
    s.event.due += pc::MsToClock(1);
    passed.push_back(s.event);
  }
  EXPECT_EQ(Recorded(), run::FormatInputScript(passed));
}

}  // namespace
