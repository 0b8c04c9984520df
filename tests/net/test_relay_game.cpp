// Whole games through `fudbal --relay` on loopback: two native players and
// a watcher, and the relay's bounds as its sockets meet them.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "net/match_scripts.h"
#include "net/net_fixture.h"
#include "net/relay.h"
#include "net/relay_socket.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net_test::Headless;
using net_test::Player;
using net_test::ReadFile;

// `fudbal --relay` on a port of the relay tests' own.
struct RelayProgram {
  explicit RelayProgram(const fs::path& dir)
      : port(net_test::FreeTcpPort()),
        program({FUDBAL_BINARY, "--relay", std::to_string(port), "--listen", "127.0.0.1"}, dir / "relay.log") {
    EXPECT_TRUE(program.AwaitLog("relaying games on TCP port", 10000)) << program.Log();
  }
  std::string At() const { return "127.0.0.1:" + std::to_string(port); }
  uint16_t port;
  Player program;
};

// The friend's code a relayed host tells: "GAMEID.CODE".
std::string RelayedCodeIn(const std::string& log) {
  const std::string says = "the game's code is ";
  const std::size_t at = log.find(says);
  if (at == std::string::npos) return "";
  return log.substr(at + says.size(), 24);
}

TEST(RelayGame, AHostAndAGuestThroughTheRelayPlayTheMatchOneProcessPlays) {
  ScratchDirectory dir("fudbal-relay");
  net_test::WriteMatchScripts(dir.path());
  RelayProgram relay(dir.path());
  Player host(Headless({"--host", "--relay-at", relay.At(), "--script", (dir.path() / "host.txt").string(), "--trace",
                        (dir.path() / "host.jsonl").string(), "--exit-at-setup", "2"}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player through the relay", 10000)) << host.Log();
  const std::string code = RelayedCodeIn(host.Log());
  EXPECT_NE(host.Log().find("fudbal --join " + relay.At() + " " + code), std::string::npos) << host.Log();
  Player guest(Headless({"--join", relay.At(), code, "--script", (dir.path() / "guest.txt").string(), "--trace",
                         (dir.path() / "guest.jsonl").string(), "--exit-at-setup", "2"}),
               dir.path() / "guest.log");
  ASSERT_EQ(guest.Await(120000), 0) << guest.Log();
  ASSERT_EQ(host.Await(120000), 0) << host.Log();
  const std::string trace = ReadFile(dir.path() / "host.jsonl");
  EXPECT_NE(trace.find("\"ev\":\"goal\""), std::string::npos) << "a match with a goal";
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), trace) << "both machines played the same match";
  EXPECT_EQ(net_test::PlayAlone(dir.path(), "one.txt", "one.jsonl"), trace) << "as one process plays it";
  relay.program.Signal(SIGTERM);
  relay.program.Await(20000);
  const std::string log = relay.program.Log();
  EXPECT_NE(log.find("relay: game " + code.substr(0, 4) + ".. ended after "), std::string::npos) << log;
  EXPECT_EQ(log.find(code.substr(0, 12)), std::string::npos) << "the log names the game by a part of its id alone";
  EXPECT_EQ(log.find(code.substr(13)), std::string::npos) << "and never its code";
}

TEST(RelayGame, AWatcherThroughTheRelayFollowsTheGameToItsEnd) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  net_test::WriteFile(dir.path() / "host.txt", "500 tap Enter\n1500 tap V\n3000 tap KP8\n");
  net_test::WriteFile(dir.path() / "guest.txt", "4000 tap W\n20000 quit\n");
  Player host(Headless({"--host", "--relay-at", relay.At(), "--script", (dir.path() / "host.txt").string(), "--trace",
                        (dir.path() / "host.jsonl").string()}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  const std::string code = RelayedCodeIn(host.Log());
  Player watcher(Headless({"--watch", relay.At(), code, "--trace", (dir.path() / "watcher.jsonl").string()}),
                 dir.path() / "watcher.log");
  ASSERT_TRUE(watcher.AwaitLog("waiting for its game to begin", 20000)) << watcher.Log();
  Player guest(Headless({"--join", relay.At(), code, "--script", (dir.path() / "guest.txt").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(60000), 0) << guest.Log();
  EXPECT_EQ(host.Await(60000), 0) << host.Log();
  EXPECT_EQ(watcher.Await(60000), 0) << watcher.Log();
  EXPECT_EQ(ReadFile(dir.path() / "watcher.jsonl"), ReadFile(dir.path() / "host.jsonl"));
}

TEST(RelayGame, AWrongCodeThroughTheRelayIsLetGoAndTheRealGuestStillPlays) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  net_test::WriteFile(dir.path() / "host.txt", "500 tap Enter\n1500 tap V\n3000 tap KP8\n");
  net_test::WriteFile(dir.path() / "guest.txt", "4000 tap W\n6000 quit\n");
  Player host(Headless({"--host", "--relay-at", relay.At(), "--script", (dir.path() / "host.txt").string()}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  const std::string code = RelayedCodeIn(host.Log());
  const std::string wrong = code.substr(0, 13) + (code[13] == 'a' ? 'b' : 'a') + code.substr(14);
  Player stranger(Headless({"--join", relay.At(), wrong}), dir.path() / "stranger.log");
  EXPECT_NE(stranger.Await(60000), 0) << stranger.Log();
  Player guest(Headless({"--join", relay.At(), code, "--script", (dir.path() / "guest.txt").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(60000), 0) << guest.Log();
  EXPECT_EQ(host.Await(60000), 0) << host.Log();
}

// The relay in this process with small bounds, and sides of our own.
struct SmallRelay {
  explicit SmallRelay(net::RelayBounds bounds) : port(net_test::FreeTcpPort()), relay(bounds, {}) {
    std::string error;
    EXPECT_TRUE(relay.Listen(port, "127.0.0.1", error)) << error;
    thread = std::thread([this] { relay.Serve([this] { return stop.load(); }); });
  }
  ~SmallRelay() {
    stop = true;
    thread.join();
  }
  std::unique_ptr<net::RelaySocket> Side(net::RelayRole role, const std::string& id = "abcdefghjkmn") {
    auto socket = std::make_unique<net::RelaySocket>();
    std::string error;
    if (!socket->Connect("127.0.0.1", port, id, role, 5000ms, error)) return nullptr;
    socket->Service(200ms);
    return socket;
  }
  uint16_t port;
  net::Relay relay;
  std::atomic<bool> stop{false};
  std::thread thread;
};

// Services `socket` until it is closed, at most `patience`.
bool ClosedWithin(net::RelaySocket& socket, std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!socket.Closed() && std::chrono::steady_clock::now() < until) socket.Service(50ms);
  return socket.Closed();
}

TEST(RelayGame, TheRelaysBoundsHoldOnItsSockets) {
  net::RelayBounds bounds;
  bounds.perAddress = 6;
  bounds.frameBytes = 4096;
  bounds.bytesPerSecond = 20000;
  bounds.burstBytes = 40000;
  SmallRelay r(bounds);
  auto host = r.Side(net::RelayRole::Host);
  ASSERT_TRUE(host && host->Open());
  auto second = r.Side(net::RelayRole::Host);
  ASSERT_TRUE(second);
  EXPECT_TRUE(ClosedWithin(*second, 10s)) << "a second host for one id";
  auto guest = r.Side(net::RelayRole::Guest);
  ASSERT_TRUE(guest);
  auto other = r.Side(net::RelayRole::Guest);
  ASSERT_TRUE(other);
  EXPECT_TRUE(ClosedWithin(*other, 10s)) << "a second guest";
  guest->Send(std::vector<uint8_t>{1, 2, 3});
  guest->Service(50ms);
  host->Service(1000ms);
  EXPECT_TRUE(host->Next()) << "the guest's joining";
  std::optional<std::vector<uint8_t>> data = host->Next();
  for (int i = 0; !data && i < 40; ++i) {
    host->Service(50ms);
    data = host->Next();
  }
  EXPECT_EQ(data, (std::vector<uint8_t>{'D', 1, 1, 2, 3}));
  // A flood from one address: a few upgrades, the rest refused.
  std::vector<std::unique_ptr<net::RelaySocket>> flood;
  int upgraded = 0;
  for (int i = 0; i < 12; ++i) {
    auto s = r.Side(net::RelayRole::Watcher, "nnnnnnnnnnnn");
    upgraded += s && !s->Closed() ? 1 : 0;
    flood.push_back(std::move(s));
  }
  EXPECT_LE(upgraded, 6 - 2);
  flood.clear();
  EXPECT_TRUE(host->Open() && guest->Open()) << "the game goes on";
  guest->Send(std::vector<uint8_t>(5000, 7));
  guest->Service(50ms);
  EXPECT_TRUE(ClosedWithin(*guest, 10s)) << "a frame too big";
  auto again = r.Side(net::RelayRole::Guest);
  ASSERT_TRUE(again);
  for (int i = 0; i < 20 && !again->Closed(); ++i) {
    again->Send(std::vector<uint8_t>(4000, 7));
    again->Service(10ms);
  }
  EXPECT_TRUE(ClosedWithin(*again, 10s)) << "more bytes a second than the bucket";
  EXPECT_TRUE(host->Open()) << "the host's game stays";
}

TEST(RelayGame, AGameNobodySaysAnythingInIsDropped) {
  net::RelayBounds bounds;
  bounds.idle = 1000ms;
  SmallRelay r(bounds);
  auto host = r.Side(net::RelayRole::Host);
  ASSERT_TRUE(host && host->Open());
  EXPECT_TRUE(ClosedWithin(*host, 30s));
  auto guest = r.Side(net::RelayRole::Guest);
  ASSERT_TRUE(guest);
  EXPECT_TRUE(ClosedWithin(*guest, 10s)) << "the game is gone";
}

}  // namespace
