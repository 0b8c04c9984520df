// Two real windows on two virtual X displays, a network game between them:
// the host's person types the start and setup screens, the guest's plays a
// few keys of the walk-on, and both windows show the same pictures; the
// guest closes its window and both games end.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "net/match_scripts.h"
#include "net/net_fixture.h"
#include "support/scratch_directory.h"
#include "support/xvfb.h"

namespace {

namespace fs = std::filesystem;

using net_test::ReadFile;

class NetworkWindows : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
      if (!xvfb::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_TRUE(hostDisplay_.Start(300, 340)) << "no free X display in :300..:340";
    ASSERT_TRUE(guestDisplay_.Start(hostDisplay_.Number() + 1, 345)) << "no second free X display";
  }

  std::unique_ptr<net_test::Player> Start(const xvfb::Display& display, std::vector<std::string> args,
                                          const std::string& name) {
    args.insert(args.begin(),
                {FUDBAL_BINARY, "--data", FUDBAL_DATA_DIR, "--trace", (dir_.path() / (name + ".jsonl")).string()});
    return std::make_unique<net_test::Player>(
        args, dir_.path() / (name + ".log"),
        std::vector<std::string>{"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11",
                                 "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + dir_.path().string(),
                                 "XDG_DATA_HOME=" + dir_.path().string()});
  }

  // The game's 320 x 200 picture as a window shows it.
  std::optional<std::vector<uint32_t>> Picture(const xvfb::Display& display, const std::string& window) {
    xvfb::Screenshot shot;
    std::string why;
    if (!display.Shoot(shot, why)) return std::nullopt;
    return xvfb::ReadPicture(shot, display.Geometry(window), 320, 200);
  }

  // Both windows show the same picture: shot both at once, so that a
  // moving match may need a few tries to catch both in one frame. On a
  // loaded machine a shot takes longer than a frame, so the tries go on for
  // a few seconds.
  bool SamePicture(const std::string& hostWindow, const std::string& guestWindow) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    while (std::chrono::steady_clock::now() < end) {
      auto host = std::async(std::launch::async, [&] { return Picture(hostDisplay_, hostWindow); });
      const auto guest = Picture(guestDisplay_, guestWindow);
      const auto hostShot = host.get();
      if (hostShot && guest && *hostShot == *guest) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(37));
    }
    return false;
  }

  ScratchDirectory dir_{"fudbal-net-windows"};
  xvfb::Display hostDisplay_, guestDisplay_;
};

TEST_F(NetworkWindows, BothWindowsShowTheSameGame) {
  const uint16_t port = net_test::FreeUdpPort();
  auto host = Start(hostDisplay_, {"--host", std::to_string(port)}, "host");
  ASSERT_TRUE(host->AwaitLog("waiting for the other player", 20000)) << host->Log();
  auto guest =
      Start(guestDisplay_, {"--join", "127.0.0.1:" + std::to_string(port), net_test::CodeIn(host->Log())}, "guest");
  // Each title names the person's team, the input delay and the round trip.
  const auto hostWindow = hostDisplay_.FindWindow("fudbal - team 1 .host., input delay .* ms .*, round trip .* ms", 20);
  const auto guestWindow =
      guestDisplay_.FindWindow("fudbal - team 2 .guest., input delay .* ms .*, round trip .* ms", 20);
  ASSERT_TRUE(hostWindow && guestWindow) << host->Log() << guest->Log();
  ASSERT_TRUE(hostDisplay_.Focus(*hostWindow));
  ASSERT_TRUE(guestDisplay_.Focus(*guestWindow));

  // The guest's keys on the start screens reach nobody's game; the host's
  // run them: Enter, VGA, team 2 to the letter keys, a colour, the match.
  ASSERT_EQ(guestDisplay_.Run("xdotool key --delay 80 Return e").status, 0);
  ASSERT_EQ(hostDisplay_.Run("xdotool key --delay 300 Return v F2 plus").status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(SamePicture(*hostWindow, *guestWindow)) << "the setup screen";
  ASSERT_EQ(hostDisplay_.Run("xdotool key Return").status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(guestDisplay_.Run("xdotool keydown Left sleep 0.4 keyup Left key --delay 200 Return Up").status, 0);
  EXPECT_TRUE(SamePicture(*hostWindow, *guestWindow)) << "the walk-on";

  // The guest's machine stops for a moment: the host's window says it is
  // waiting, and goes on as before when the guest does.
  guest->Signal(SIGSTOP);
  EXPECT_TRUE(hostDisplay_.FindWindow("fudbal - waiting for the other player .[0-9]+ s.", 5)) << host->Log();
  guest->Signal(SIGCONT);
  EXPECT_TRUE(hostDisplay_.FindWindow("fudbal - team 1 .host., input delay .*, round trip .* ms", 5)) << host->Log();

  // The guest closes its window: both games end, the host's saying why.
  ASSERT_TRUE(guestDisplay_.SendClose(*guestWindow));
  EXPECT_EQ(guest->Await(20000), 0) << guest->Log();
  EXPECT_EQ(host->Await(20000), 0) << host->Log();
  EXPECT_NE(host->Log().find("the other player left the game"), std::string::npos) << host->Log();

  // Both played the same game up to the guest's end, which the host's
  // follows by the input delay.
  const std::string hostTrace = ReadFile(dir_.path() / "host.jsonl");
  std::string guestTrace = ReadFile(dir_.path() / "guest.jsonl");
  guestTrace.erase(guestTrace.rfind("{\"ev\":\"end\""));
  EXPECT_EQ(hostTrace.compare(0, guestTrace.size(), guestTrace), 0);
  EXPECT_NE(guestTrace.find("\"name\":\"match\",\"adapter\":2"), std::string::npos) << guestTrace;
  EXPECT_NE(guestTrace.find("\"controls\":[1,1]"), std::string::npos) << "team 2 played by the guest's keys";
}

// A host that waits for a player shows in its title what the friend is to
// type, the code with it; closing its window ends it cleanly.
TEST_F(NetworkWindows, AHostWaitingForAPlayerCanBeClosed) {
  const uint16_t port = net_test::FreeUdpPort();
  auto host = Start(hostDisplay_, {"--host", std::to_string(port)}, "host");
  ASSERT_TRUE(host->AwaitLog("the game's code is", 20000)) << host->Log();
  const auto window =
      hostDisplay_.FindWindow("fudbal - waiting for the other player: fudbal --join .*:" + std::to_string(port) + " " +
                                  net_test::CodeIn(host->Log()),
                              20);
  ASSERT_TRUE(window) << host->Log();
  ASSERT_TRUE(hostDisplay_.SendClose(*window));
  EXPECT_EQ(host->Await(10000), 0) << host->Log();
}

}  // namespace
