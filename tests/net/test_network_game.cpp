// Whole network games: two copies of the program, headless, each with one
// person's script, on loopback and through a bad network; and every way
// such a game can go wrong.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "net/net_fixture.h"
#include "platform/net/enet_link.h"
#include "platform/net/net_game.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using net_test::Headless;
using net_test::Player;
using net_test::Relay;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The two people's scripts of a whole match, cut from the two-person
// determinism script: the host plays team 1 on the keypad and runs the
// start and setup screens; the guest plays team 2 on its own keypad and
// cursor keys, which its machine turns into team 2's letters. `one.txt`
// is the same input as one process gets it.
void WriteMatchScripts(const fs::path& dir) {
  const std::map<std::string, std::string> guestKey = {
      {"W", "KP7"}, {"E", "Up"},   {"R", "KP9"},   {"S", "Left"}, {"F", "Right"},
      {"X", "KP1"}, {"C", "Down"}, {"V", "KP3"},   {"A", "Enter"}, {"Q", "Backspace"}};
  const std::string team1 = " KP1 KP2 KP3 KP4 KP6 KP7 KP8 KP9 Enter Backspace ";
  std::istringstream in(ReadFile(fs::path(FUDBAL_SOURCE_DIR) / "tests/determinism/two_people.txt"));
  std::string host, guest, one, line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string ms, what, key, rest;
    words >> ms >> what >> key;
    std::getline(words, rest);
    if (++lines <= 4 || team1.find(" " + key + " ") != std::string::npos) {
      host += line + "\n";  // the start screens' keys, then team 1's
      one += line + "\n";
    } else if (guestKey.count(key) != 0) {
      guest += ms + " " + what + " " + guestKey.at(key) + rest + "\n";
      one += line + "\n";
    }
  }
  WriteFile(dir / "host.txt", host);
  WriteFile(dir / "guest.txt", guest);
  WriteFile(dir / "one.txt", one);
}

struct Game {
  int hostCode = -1, guestCode = -1;
  std::string hostLog, guestLog;
};

// Host and guest headless with their scripts, to the second setup screen
// (the match over), the guest joining `joinPort` (the host's, or a relay's).
Game PlayMatch(const fs::path& dir, uint16_t hostPort, uint16_t joinPort, int patienceMs) {
  Player host(Headless({"--host", std::to_string(hostPort), "--script", (dir / "host.txt").string(), "--trace",
                        (dir / "host.jsonl").string(), "--exit-at-setup", "2"}),
              dir / "host.log");
  EXPECT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  Player guest(Headless({"--join", "127.0.0.1:" + std::to_string(joinPort), "--script", (dir / "guest.txt").string(),
                         "--trace", (dir / "guest.jsonl").string(), "--record", (dir / "record.txt").string(),
                         "--exit-at-setup", "2"}),
               dir / "guest.log");
  Game g;
  g.guestCode = guest.Await(patienceMs);
  g.hostCode = host.Await(patienceMs);
  g.hostLog = host.Log();
  g.guestLog = guest.Log();
  return g;
}

// One process playing `script` headless, its trace.
std::string PlayAlone(const fs::path& dir, const std::string& script, const std::string& name) {
  Player one(Headless({"--script", (dir / script).string(), "--trace", (dir / name).string(), "--exit-at-setup", "2"}),
             dir / (name + ".log"));
  EXPECT_EQ(one.Await(60000), 0) << one.Log();
  return ReadFile(dir / name);
}

void ExpectTheSameMatchAsOneProcess(const fs::path& dir, const Game& g) {
  ASSERT_EQ(g.hostCode, 0) << g.hostLog;
  ASSERT_EQ(g.guestCode, 0) << g.guestLog;
  const std::string host = ReadFile(dir / "host.jsonl");
  EXPECT_NE(host.find("\"ev\":\"goal\""), std::string::npos) << "a match with a goal";
  EXPECT_NE(host.find("\"ev\":\"walkoff\",\"ms\""), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "guest.jsonl"), host) << "both machines played the same match";
  EXPECT_EQ(PlayAlone(dir, "one.txt", "one.jsonl"), host) << "the match one process plays with the same input";
  EXPECT_EQ(PlayAlone(dir, "record.txt", "replay.jsonl"), host) << "the guest's recording plays back to it";
}

TEST(NetworkGame, BothEndsOnLoopbackPlayTheMatchOneProcessPlays) {
  ScratchDirectory dir("fudbal-net");
  WriteMatchScripts(dir.path());
  const uint16_t port = net_test::FreeUdpPort();
  const Game g = PlayMatch(dir.path(), port, port, 60000);
  ExpectTheSameMatchAsOneProcess(dir.path(), g);
  EXPECT_NE(g.hostLog.find("input delay 110 ms (2 ticks)"), std::string::npos) << g.hostLog;
}

TEST(NetworkGame, ABadNetworkChangesNothingInTheMatch) {
  ScratchDirectory dir("fudbal-net");
  WriteMatchScripts(dir.path());
  const uint16_t hostPort = net_test::FreeUdpPort();
  const uint16_t relayPort = net_test::FreeUdpPort();
  Game g;
  {
    Relay relay(relayPort, hostPort, {.delayMs = 100, .jitterMs = 30, .lossShare = 0.05, .seed = 7});
    g = PlayMatch(dir.path(), hostPort, relayPort, 240000);
    EXPECT_GT(relay.Lost(), 0u) << "the relay lost datagrams";
  }
  ExpectTheSameMatchAsOneProcess(dir.path(), g);
  std::fprintf(stderr, "host: %s\n", g.hostLog.c_str());
}

}  // namespace
