// Whole network games: two copies of the program, headless, each with one
// person's script, on loopback and through a bad network; and every way
// such a game can go wrong.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "net/match_scripts.h"
#include "net/net_fixture.h"
#include "net/enet_link.h"
#include "net/protocol.h"
#include "net/net_game.h"
#include "net/seal.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using net_test::Headless;
using net_test::PlayAlone;
using net_test::Player;
using net_test::ReadFile;
using net_test::Relay;
using net_test::WriteFile;
using net_test::WriteMatchScripts;

struct Game {
  int hostCode = -1, guestCode = -1;
  std::string hostLog, guestLog;
};

// Host and guest headless with their scripts, to the second setup screen
// (the match over), the guest joining `joinPort` (the host's, or a relay's).
Game PlayMatch(const fs::path& dir, uint16_t hostPort, uint16_t joinPort, int patienceMs,
               const std::string& hostAddress = "127.0.0.1") {
  Player host(Headless({"--host", std::to_string(hostPort), "--script", (dir / "host.txt").string(), "--trace",
                        (dir / "host.jsonl").string(), "--exit-at-setup", "2"}),
              dir / "host.log");
  EXPECT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  Player guest(Headless({"--join", hostAddress + ":" + std::to_string(joinPort), net_test::CodeIn(host.Log()),
                         "--script", (dir / "guest.txt").string(), "--trace", (dir / "guest.jsonl").string(),
                         "--record", (dir / "record.txt").string(), "--exit-at-setup", "2"}),
               dir / "guest.log");
  Game g;
  g.guestCode = guest.Await(patienceMs);
  g.hostCode = host.Await(patienceMs);
  g.hostLog = host.Log();
  g.guestLog = guest.Log();
  return g;
}

// Compares four traces byte by byte: the host's, the guest's, that of one process given the
// undivided script, and that of one process given the guest's recording. The exit codes are
// asserted first, since the trace of a game that broke off would only add confusing differences.
void ExpectTheSameMatchAsOneProcess(const fs::path& dir, const Game& g) {
  ASSERT_EQ(g.hostCode, 0) << g.hostLog;
  ASSERT_EQ(g.guestCode, 0) << g.guestLog;
  const std::string host = ReadFile(dir / "host.jsonl");
  // The goal and the walkoff show that a real match was played; without them, two empty traces
  // would also compare equal.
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
  EXPECT_NE(g.hostLog.find("input delay 55 ms (1 tick), round trip "), std::string::npos) << g.hostLog;
}

TEST(NetworkGame, OverIPv6TooBothPlayTheMatchOneProcessPlays) {
  if (!net_test::HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  ScratchDirectory dir("fudbal-net");
  WriteMatchScripts(dir.path());
  const uint16_t port = net_test::FreeUdpPort();
  const Game g = PlayMatch(dir.path(), port, port, 60000, "[::1]");
  ExpectTheSameMatchAsOneProcess(dir.path(), g);
  EXPECT_NE(g.guestLog.find("playing with [::1]:" + std::to_string(port)), std::string::npos) << g.guestLog;
  // Only the guest's log is checked for a full port number: the test chose the host's port, but
  // not the one the guest sends from.
  EXPECT_NE(g.hostLog.find("playing with [::1]:"), std::string::npos) << g.hostLog;
}

// The whole match through a bad network, one row each: the two machines
// and a single process play the same match, and the input delay chosen is
// told.
struct BadNetwork {
  const char* name;
  Relay::Options relay;
};

void PrintTo(const BadNetwork& row, std::ostream* out) { *out << row.name; }

class NetworkGameThrough : public testing::TestWithParam<BadNetwork> {};

TEST_P(NetworkGameThrough, ABadNetworkChangesNothingInTheMatch) {
  ScratchDirectory dir("fudbal-net");
  WriteMatchScripts(dir.path());
  const uint16_t hostPort = net_test::FreeUdpPort();
  const uint16_t relayPort = net_test::FreeUdpPort();
  Game g;
  {
    Relay relay(relayPort, hostPort, GetParam().relay);
    g = PlayMatch(dir.path(), hostPort, relayPort, 300000);
    if (GetParam().relay.lossShare > 0) {
      EXPECT_GT(relay.Lost(), 0u) << "the relay lost datagrams";
    }
  }
  ExpectTheSameMatchAsOneProcess(dir.path(), g);
  std::fprintf(stderr, "%s\nhost: %s\nguest: %s\n", GetParam().name, g.hostLog.c_str(), g.guestLog.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NetworkGameThrough,
    testing::Values(BadNetwork{"100ms30jitter5loss", {.delayMs = 50, .jitterMs = 15, .lossShare = 0.05, .seed = 7}},
                    BadNetwork{"200ms2loss", {.delayMs = 100, .jitterMs = 0, .lossShare = 0.02, .seed = 3}},
                    BadNetwork{"300ms100jitter10loss", {.delayMs = 150, .jitterMs = 50, .lossShare = 0.10, .seed = 5}},
                    BadNetwork{"duplicatedAndReordered",
                               {.delayMs = 40, .jitterMs = 40, .lossShare = 0, .duplicateShare = 0.3, .seed = 11}}),
    [](const testing::TestParamInfo<BadNetwork>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- faults

namespace faults {

// ENet clients of a stranger's own, without the code, each asking to
// connect: they would hold the host's places half open.
struct StrangersEnet {
  std::vector<ENetHost*> hosts;
  std::vector<ENetPeer*> peers;
  StrangersEnet(uint16_t port, int count) {
    enet_initialize();
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    for (int i = 0; i < count; ++i) {
      hosts.push_back(enet_host_create(nullptr, 1, 1, 0, 0));
      peers.push_back(enet_host_connect(hosts.back(), &to, 1, net::kProtocolMagic));
    }
  }
  // Whether any of them got in, after servicing them for `ms`.
  bool AnyConnected(int ms) {
    bool any = false;
    for (int t = 0; t < ms / 10; ++t) {
      for (ENetHost* h : hosts) {
        ENetEvent e;
        while (enet_host_service(h, &e, 0) > 0) any = any || e.type == ENET_EVENT_TYPE_CONNECT;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return any;
  }
  ~StrangersEnet() {
    for (ENetHost* h : hosts) enet_host_destroy(h);
    enet_deinitialize();
  }
};

// A game that lasts: each side taps a key every half second, in turn, for
// ten minutes of play, through a relay slow enough that each waits for the
// other's tap to come, so that there is time to do something to it.
struct SlowGame {
  ScratchDirectory dir{"fudbal-net"};
  uint16_t hostPort = net_test::FreeUdpPort();
  uint16_t relayPort = net_test::FreeUdpPort();
  Relay relay{relayPort, hostPort, {.delayMs = 50, .jitterMs = 0, .lossShare = 0, .seed = 1}};
  std::unique_ptr<Player> host, guest;
  std::string code;

  // `guestQuitMs`: the guest's script quits then (0: it never does).
  explicit SlowGame(std::vector<std::string> hostArgs = {}, std::vector<std::string> guestArgs = {},
                    int guestQuitMs = 0) {
    std::string taps = "500 tap Enter\n1500 tap V\n";
    std::string guestTaps;
    for (int ms = 3000; ms <= 600000; ms += 500) {
      taps += std::to_string(ms + 250) + " tap KP8\n";
      if (guestQuitMs == 0 || ms < guestQuitMs) guestTaps += std::to_string(ms) + " tap W\n";
    }
    if (guestQuitMs != 0) guestTaps += std::to_string(guestQuitMs) + " quit\n";
    WriteFile(dir.path() / "host.txt", taps);
    WriteFile(dir.path() / "guest.txt", guestTaps);
    hostArgs.insert(hostArgs.begin(),
                    {"--host", std::to_string(hostPort), "--script", (dir.path() / "host.txt").string(), "--trace",
                     (dir.path() / "host.jsonl").string()});
    guestArgs.insert(guestArgs.begin(),
                     {"--join", "127.0.0.1:" + std::to_string(relayPort), "--script",
                      (dir.path() / "guest.txt").string(), "--trace", (dir.path() / "guest.jsonl").string()});
    host = std::make_unique<Player>(Headless(hostArgs), dir.path() / "host.log");
    EXPECT_TRUE(host->AwaitLog("waiting for the other player", 10000)) << host->Log();
    code = net_test::CodeIn(host->Log());
    guestArgs.insert(guestArgs.begin() + 2, code);
    guest = std::make_unique<Player>(Headless(guestArgs), dir.path() / "guest.log");
    EXPECT_TRUE(host->AwaitLog("playing with", 10000)) << host->Log();
  }
};

TEST(NetworkGameFaults, TheOtherSideSilentFor30SecondsEndsTheGame) {
  SlowGame game;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.guest->Signal(SIGSTOP);
  EXPECT_EQ(game.host->Await(90000), net::kExitLost) << game.host->Log();
  EXPECT_NE(game.host->Log().find("the other player has not answered for 30 seconds"), std::string::npos)
      << game.host->Log();
  game.guest->Signal(SIGCONT);
  // The host's goodbye may have been lost behind what filled the stopped
  // guest's socket: then the guest finds the silence itself.
  EXPECT_EQ(game.guest->Await(90000), net::kExitLost) << game.guest->Log();
  const std::string log = game.guest->Log();
  EXPECT_TRUE(log.find("the other player's game heard nothing from this one for 30 seconds") != std::string::npos ||
              log.find("the other player has not answered for 30 seconds") != std::string::npos)
      << log;
}

TEST(NetworkGameFaults, ALostConnectionEndsBothGames) {
  SlowGame game;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.relay.Cut();
  EXPECT_EQ(game.host->Await(90000), net::kExitLost) << game.host->Log();
  EXPECT_EQ(game.guest->Await(90000), net::kExitLost) << game.guest->Log();
  for (const std::string& log : {game.host->Log(), game.guest->Log()}) {
    EXPECT_NE(log.find("the other player has not answered for 30 seconds, at "), std::string::npos) << log;
  }
}

TEST(NetworkGameFaults, AQuitOnOneSideEndsBothAndStrangersChangeNothing) {
  SlowGame game({}, {}, 12000);
  // Meanwhile a third player tries to join the host, and datagrams of
  // nobody's come to its port.
  Player stranger(Headless({"--join", "127.0.0.1:" + std::to_string(game.hostPort), game.code}),
                  game.dir.path() / "third.log");
  std::optional<Player> stranger6;
  if (net_test::HasIpv6Loopback()) {
    stranger6.emplace(Headless({"--join", "[::1]:" + std::to_string(game.hostPort), game.code}),
                      game.dir.path() / "fourth.log");
  }
  for (int i = 0; i < 50; ++i) {
    const std::vector<uint8_t> junk(i * 7 % 60, static_cast<uint8_t>(i));
    net_test::SendDatagram(game.hostPort, junk);
    if (net_test::HasIpv6Loopback()) net_test::SendDatagram(game.hostPort, junk, true);
  }
  EXPECT_EQ(stranger.Await(20000), net::kExitRefused) << stranger.Log();
  EXPECT_NE(stranger.Log().find("has its two players"), std::string::npos) << stranger.Log();
  if (stranger6) {
    EXPECT_EQ(stranger6->Await(20000), net::kExitRefused) << stranger6->Log();
    EXPECT_NE(stranger6->Log().find("has its two players"), std::string::npos) << stranger6->Log();
  }
  EXPECT_EQ(game.guest->Await(20000), 0) << game.guest->Log();
  EXPECT_EQ(game.host->Await(20000), 0) << game.host->Log();
  EXPECT_NE(game.host->Log().find("the other player left the game"), std::string::npos) << game.host->Log();
  const std::string trace = ReadFile(game.dir.path() / "host.jsonl");
  EXPECT_NE(trace.find("{\"ev\":\"end\",\"ms\":12000,\"code\":0}"), std::string::npos) << "both end at the quit";
  EXPECT_EQ(ReadFile(game.dir.path() / "guest.jsonl"), trace);
}

// ENet's own disconnect, as 10 bytes (peer, command, sequence, data) and
// as 14 with a made-up checksum, for the first peers and every session,
// from the guest's own address; and ENet connects of nobody's: none of it
// reaches ENet without the game's key, and the game plays to its end.
TEST(NetworkGameFaults, ForgedEnetDatagramsFromThePlayersAddressChangeNothing) {
  SlowGame game({}, {}, 12000);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  for (int peer = 0; peer < 4; ++peer) {
    for (int session = 0; session < 4; ++session) {
      for (const bool withChecksum : {false, true}) {
        std::vector<uint8_t> d = {static_cast<uint8_t>(session << 4), static_cast<uint8_t>(peer)};
        if (withChecksum) d.insert(d.end(), {0x12, 0x34, 0x56, static_cast<uint8_t>(peer * 4 + session)});
        // DISCONNECT, unsequenced; channel 0xFF; sequence 0; data 0.
        d.insert(d.end(), {0x44, 0xFF, 0, 0, 0, 0, 0, 0});
        game.relay.SendToHostAsGuest(d);
      }
    }
  }
  StrangersEnet strangers(game.hostPort, 10);
  EXPECT_FALSE(strangers.AnyConnected(1000));
  EXPECT_EQ(game.guest->Await(30000), 0) << game.guest->Log();
  EXPECT_EQ(game.host->Await(30000), 0) << game.host->Log();
  const std::string trace = ReadFile(game.dir.path() / "host.jsonl");
  EXPECT_NE(trace.find("{\"ev\":\"end\",\"ms\":12000,\"code\":0}"), std::string::npos) << "both end at the quit";
  EXPECT_EQ(ReadFile(game.dir.path() / "guest.jsonl"), trace);
}

// The line goes dead for a while and comes back: the game waits, then goes
// on where both agree, and both play the same game to its end.
TEST(NetworkGameFaults, ALineDeadForAWhileComesBackAndTheGameGoesOn) {
  for (const int blackoutMs : {4500, 20000}) {
    SlowGame game({}, {}, 16000);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    game.relay.Cut();
    std::this_thread::sleep_for(std::chrono::milliseconds(blackoutMs));
    game.relay.Restore();
    EXPECT_EQ(game.guest->Await(60000), 0) << blackoutMs << game.guest->Log();
    EXPECT_EQ(game.host->Await(60000), 0) << blackoutMs << game.host->Log();
    const std::string trace = ReadFile(game.dir.path() / "host.jsonl");
    EXPECT_NE(trace.find("{\"ev\":\"end\",\"ms\":16000,\"code\":0}"), std::string::npos) << blackoutMs;
    EXPECT_EQ(ReadFile(game.dir.path() / "guest.jsonl"), trace) << blackoutMs;
  }
}

// The game lasts a minute of play, some ten seconds on a quiet machine:
// time enough for the watcher to come in while it is on, however slowly a
// busy machine starts it.
TEST(NetworkGame, AWatcherFollowsTheGameToItsEnd) {
  faults::SlowGame game({}, {}, 60000);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the game is on
  Player watcher(Headless({"--watch", "127.0.0.1:" + std::to_string(game.hostPort), game.code, "--trace",
                           (game.dir.path() / "watcher.jsonl").string()}),
                 game.dir.path() / "watcher.log");
  EXPECT_EQ(game.guest->Await(120000), 0) << game.guest->Log();
  EXPECT_EQ(game.host->Await(120000), 0) << game.host->Log();
  EXPECT_EQ(watcher.Await(120000), 0) << watcher.Log();
  EXPECT_NE(game.host->Log().find("a watcher follows the game"), std::string::npos) << game.host->Log();
  EXPECT_NE(watcher.Log().find("watching the game at 127.0.0.1:"), std::string::npos) << watcher.Log();
  const std::string trace = ReadFile(game.dir.path() / "host.jsonl");
  EXPECT_NE(trace.find("{\"ev\":\"end\",\"ms\":60000,\"code\":0}"), std::string::npos);
  EXPECT_EQ(ReadFile(game.dir.path() / "watcher.jsonl"), trace) << "the watcher saw the same game";
}

// The host of a short game waiting for its player (its script in
// host.txt, the guest's in guest.txt: a tap of W at 4 s, a quit at 6 s).
struct ShortGameHost {
  ShortGameHost(const fs::path& dir, uint16_t port) {
    WriteFile(dir / "host.txt", "500 tap Enter\n1500 tap V\n3000 tap KP8\n");
    WriteFile(dir / "guest.txt", "4000 tap W\n6000 quit\n");
    player = std::make_unique<Player>(Headless({"--host", std::to_string(port), "--script", (dir / "host.txt").string(),
                                                "--trace", (dir / "host.jsonl").string()}),
                                      dir / "host.log");
    EXPECT_TRUE(player->AwaitLog("waiting for the other player", 10000)) << player->Log();
    code = net_test::CodeIn(player->Log());
  }
  std::unique_ptr<Player> player;
  std::string code;
};

// A watcher who calls before the second player waits for the game, and
// the player who comes after it still joins and plays.
TEST(NetworkGame, AWatcherBeforeThePlayerWaitsForTheGame) {
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeUdpPort();
  ShortGameHost shortGame(dir.path(), port);
  Player& host = *shortGame.player;
  const std::string code = shortGame.code;
  Player watcher(Headless({"--watch", "127.0.0.1:" + std::to_string(port), code, "--trace",
                           (dir.path() / "watcher.jsonl").string()}),
                 dir.path() / "watcher.log");
  ASSERT_TRUE(watcher.AwaitLog("waiting for its game to begin", 10000)) << watcher.Log();
  // Longer than a caller's patience: the host keeps the watcher waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(6000));
  Player guest(
      Headless({"--join", "127.0.0.1:" + std::to_string(port), code, "--script", (dir.path() / "guest.txt").string()}),
      dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(30000), 0) << guest.Log();
  EXPECT_EQ(host.Await(30000), 0) << host.Log();
  EXPECT_EQ(watcher.Await(30000), 0) << watcher.Log();
  EXPECT_EQ(ReadFile(dir.path() / "watcher.jsonl"), ReadFile(dir.path() / "host.jsonl"));
}

TEST(NetworkGameFaults, TheOtherGameEndingWithoutAQuitEndsThisOne) {
  // The guest stops at its own limit of 8000 ms, far below the host's. It ends with code 0, but
  // the host must report kExitPeerEnded, unlike after a quit, where both end with 0.
  SlowGame game({"--max-ms", "600000"}, {"--max-ms", "8000"});
  EXPECT_EQ(game.guest->Await(20000), 0) << game.guest->Log();
  EXPECT_EQ(game.host->Await(20000), net::kExitPeerEnded) << game.host->Log();
  EXPECT_NE(game.host->Log().find("the other player's game has ended"), std::string::npos) << game.host->Log();
}

TEST(NetworkGameFaults, NobodyAtTheAddressIsToldAfterAWhile) {
  ScratchDirectory dir("fudbal-net");
  Player guest(Headless({"--join", "127.0.0.1:" + std::to_string(net_test::FreeUdpPort()), "abcde-fghjk"}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(30000), net::kExitRefused) << guest.Log();
  EXPECT_NE(guest.Log().find("cannot join: nobody answered at 127.0.0.1:"), std::string::npos) << guest.Log();
}

// A stop signal ends every wait before a game at once, as it ends a run
// alone: the trace finished with the signal's code, then the program ended
// by the signal. A join to nobody would otherwise give up after 10 s with
// 12, a host or a watcher would wait for ever.
TEST(NetworkGameFaults, AStopSignalEndsEveryWaitBeforeTheGame) {
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeUdpPort();
  const std::string nobody = "127.0.0.1:" + std::to_string(net_test::FreeUdpPort());
  const std::string trace = (dir.path() / "host.jsonl").string();
  Player host(Headless({"--host", std::to_string(port), "--trace", trace}), dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  const std::string code = net_test::CodeIn(host.Log());
  struct Case {
    const char* what;
    std::vector<std::string> args;  // none: the host itself
    const char* ready;
    int signal;
  };
  const Case cases[] = {
      {"a watcher whose host still waits",
       {"--watch", "127.0.0.1:" + std::to_string(port), code},
       "waiting for its game to begin",
       SIGTERM},
      {"a join to nobody", {"--join", nobody, "abcde-fghjk"}, "calling", SIGINT},
      {"a join to nobody", {"--join", nobody, "abcde-fghjk"}, "calling", SIGHUP},
      {"the host waiting for its player", {}, "", SIGINT},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(++n);
    const std::string own = (dir.path() / (name + ".jsonl")).string();
    std::optional<Player> p;
    if (!c.args.empty()) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--trace", own});
      p.emplace(Headless(args), dir.path() / (name + ".log"));
      ASSERT_TRUE(p->AwaitLog(c.ready, 10000)) << c.what << p->Log();
    }
    Player& who = p ? *p : host;
    who.Signal(c.signal);
    EXPECT_EQ(who.Await(20000), -2) << c.what << " ends by its signal, not by giving up\n" << who.Log();
    EXPECT_NE(ReadFile(p ? own : trace).find("\"code\":" + std::to_string(128 + c.signal) + "}"), std::string::npos)
        << c.what << ": the trace finished first";
  }
}

TEST(NetworkGameFaults, CommandLinesThatCannotMakeAGame) {
  ScratchDirectory dir("fudbal-net");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"--join", "::1", "abcde-fghjk"}, 2, "not an address"},
      {{"--join", "[example.org]:27700", "abcde-fghjk"}, net::kExitRefused, "[example.org] is not an IPv6 address"},
      {{"--host", "0"}, 2, "a UDP port, 1 to 65535"},
      {{"--host", "--join", "127.0.0.1", "abcde-fghjk"}, 2, "--host and --join cannot go together"},
      {{"--join", "127.0.0.1"}, 2, "--join needs the game's code after the address"},
      {{"--watch", "127.0.0.1", "--trace", "t"}, 2, "--watch needs the game's code after the address"},
      {{"--join", "127.0.0.1", "abcde-fghj1"}, 2, "abcde-fghj1: not a game's code"},
      {{"--join", "127.0.0.1", "ABCDEFGHJKM"}, 2, "ABCDEFGHJKM: not a game's code"},
      {{"--listen", "127.0.0.1"}, 2, "--listen goes with --host"},
      {{"--host", "--listen", "[::1"}, 2, "--listen [::1: not an address"},
      {{"--host", "--listen", "192.0.2.77"}, net::kExitRefused, "cannot open UDP port 29400 on 192.0.2.77"},
      {{"--no-web"}, 2, "--no-web goes with --host"},
      {{"--site", "."}, 2, "--site goes with --host"},
      {{"--host", "--no-web", "--site", "."}, 2, "--no-web serves no page: not with --site"},
  };
  for (const Case& c : cases) {
    Player p(Headless(c.args), dir.path() / "p.log");
    EXPECT_EQ(p.Await(20000), c.code) << c.args[1] << p.Log();
    EXPECT_NE(p.Log().find(c.says), std::string::npos) << p.Log();
  }
}

// The test itself plays the other side, as another version of the game.
net::Message Hello(net::MessageType type, const char* version) {
  // Builds the Refuse of the second test below as well as the Hello of the first. The fixed build
  // name is what the expected log lines spell out.
  net::Message m;
  m.type = type;
  m.version = version;
  m.build = "elsewhere";
  return m;
}

// Messages from `link` until one comes or about five seconds pass.
std::optional<net::Message> Answer(net::EnetLink& link) {
  std::optional<net::Message> answer;
  for (int i = 0; i < 100 && !answer; ++i) {
    link.Service(std::chrono::milliseconds(50), [&](const net::Message& m) { answer = m; });
  }
  return answer;
}

// Before its player comes, whoever else reaches the host's port is turned
// away, told nothing of the host, and the host waits on: then its player
// joins and plays.
TEST(NetworkGameFaults, StrangersBeforeThePlayerLeaveTheHostWaiting) {
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeUdpPort();
  ShortGameHost shortGame(dir.path(), port);
  Player& host = *shortGame.player;
  const std::string code = shortGame.code;
  ASSERT_EQ(code.size(), 11u) << host.Log();
  const std::string address = "127.0.0.1:" + std::to_string(port);

  // Without the code: a stranger's ENet, junk, and a player with a wrong code.
  StrangersEnet strangers(port, 10);
  for (int i = 0; i < 50; ++i) net_test::SendDatagram(port, std::vector<uint8_t>(i * 7 % 60, static_cast<uint8_t>(i)));
  Player wrongCode(Headless({"--join", address, "zzzzz-zzzzz"}), dir.path() / "wrong.log");
  EXPECT_FALSE(strangers.AnyConnected(1500)) << "no ENet connection without the code";

  // With the code: a caller who says nothing, and one of another build.
  net::EnetLink silent(net::DeriveGameKeys(code));
  std::string error;
  ASSERT_TRUE(silent.Connect(
      {"127.0.0.1", port, false}, std::chrono::milliseconds(5000), [] { return true; }, error))
      << error;
  silent.Flush();  // ENet's acknowledgement of the connect, and then not a word
  ASSERT_TRUE(host.AwaitLog("let go a caller who said nothing", 10000)) << host.Log();
  {
    net::EnetLink other(net::DeriveGameKeys(code));
    ASSERT_TRUE(other.Connect(
        {"127.0.0.1", port, false}, std::chrono::milliseconds(5000), [] { return true; }, error))
        << error;
    other.Send(Hello(net::MessageType::Hello, "0.9"));
    other.Flush();
    const std::optional<net::Message> answer = Answer(other);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, net::MessageType::Refuse);
    EXPECT_EQ(answer->version, "") << "the refusal names nothing of the host";
    EXPECT_EQ(answer->build, "");
  }
  ASSERT_TRUE(host.AwaitLog("turned away a caller with another version or build", 10000)) << host.Log();

  EXPECT_EQ(wrongCode.Await(30000), net::kExitRefused) << wrongCode.Log();
  EXPECT_NE(wrongCode.Log().find("nobody answered at " + address + " to this code"), std::string::npos)
      << wrongCode.Log();

  Player guest(Headless({"--join", address, code, "--script", (dir.path() / "guest.txt").string(), "--trace",
                         (dir.path() / "guest.jsonl").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(30000), 0) << guest.Log();
  EXPECT_EQ(host.Await(30000), 0) << host.Log();
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), ReadFile(dir.path() / "host.jsonl"));
  EXPECT_EQ(host.Log().find(" 0.9"), std::string::npos) << host.Log();
}

// More IPv6 callers than the bridge has places, one after the other, each
// turned away: each one's place is freed when its connection ends, and the
// player who comes after them still joins over IPv6 and plays.
TEST(NetworkGameFaults, IPv6CallersLeaveTheirPlacesForThePlayer) {
  if (!net_test::HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeUdpPort();
  ShortGameHost shortGame(dir.path(), port);
  Player& host = *shortGame.player;
  const std::string code = shortGame.code;
  const net::GameKeys keys = net::DeriveGameKeys(code);
  // Each caller keeps its socket, as callers from other machines would: no
  // two of them from the same address and port.
  std::vector<std::unique_ptr<net::EnetLink>> callers;
  for (int i = 0; i < 10; ++i) {
    net::EnetLink& other = *callers.emplace_back(std::make_unique<net::EnetLink>(keys));
    std::string error;
    ASSERT_TRUE(other.Connect(
        {"::1", port, true}, std::chrono::milliseconds(5000), [] { return true; }, error))
        << i << ": " << error;
    other.Send(Hello(net::MessageType::Hello, "0.9"));
    other.Flush();
    const std::optional<net::Message> answer = Answer(other);
    ASSERT_TRUE(answer) << i << host.Log();
    EXPECT_EQ(answer->type, net::MessageType::Refuse) << i;
    other.Close(std::chrono::milliseconds(2000));
  }
  Player guest(Headless({"--join", "[::1]:" + std::to_string(port), code, "--script",
                         (dir.path() / "guest.txt").string(), "--trace", (dir.path() / "guest.jsonl").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(30000), 0) << guest.Log();
  EXPECT_EQ(host.Await(30000), 0) << host.Log();
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), ReadFile(dir.path() / "host.jsonl"));
}

TEST(NetworkGameFaults, AGuestRefusedByAnotherBuildSaysItsOwnAlone) {
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeUdpPort();
  const std::string code = "abcde-fghjk";
  net::EnetLink other(net::DeriveGameKeys(code));
  std::string error;
  ASSERT_TRUE(other.Listen(port, std::nullopt, error)) << error;
  Player guest(Headless({"--join", "127.0.0.1:" + std::to_string(port), "ABCDE FGHJK"}), dir.path() / "guest.log");
  ASSERT_TRUE(other.AwaitPlayer(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  const std::optional<net::Message> hello = Answer(other);
  ASSERT_TRUE(hello);
  ASSERT_EQ(hello->type, net::MessageType::Hello);
  net::Message refuse;
  refuse.type = net::MessageType::Refuse;
  other.Send(refuse);
  other.Close(std::chrono::milliseconds(1000));
  EXPECT_EQ(guest.Await(10000), net::kExitRefused) << guest.Log();
  EXPECT_NE(guest.Log().find("plays another version or build of fudbal; this is fudbal " + hello->version + " (build " +
                             hello->build + ")"),
            std::string::npos)
      << guest.Log();
}

// Waits until the file holds `text`, at most `ms`.
bool AwaitInFile(const fs::path& path, const std::string& text, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (ReadFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The guest's program ends partway through the match (killed, as a crash
// would end it) and is started again with --rejoin within the time, once
// or more: the match plays to its end, and the host and the last guest
// played the match one process plays with the same input. A guest that
// does not come back ends the host's game as a silent one does.
TEST(NetworkGameFaults, AGuestKilledAndStartedAgainPlaysTheMatchOn) {
  struct Case {
    const char* name;
    std::vector<std::string> killAt;  // each time the host's trace holds this, the guest is killed
    bool comesBack = true;
  };
  const Case cases[] = {
      {"at the first whistle", {"\"ev\":\"whistle\""}},
      {"after the goal", {"\"ev\":\"goal\""}},
      {"twice", {"\"ev\":\"whistle\"", "\"ev\":\"goal\""}},
      {"and not back", {"\"ev\":\"goal\""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir("fudbal-net");
    WriteMatchScripts(dir.path());
    const uint16_t port = net_test::FreeRejoinPort();
    Player host(Headless({"--host", std::to_string(port), "--script", (dir.path() / "host.txt").string(), "--trace",
                          (dir.path() / "host.jsonl").string(), "--exit-at-setup", "2"}),
                dir.path() / "host.log");
    ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
    std::vector<std::string> join = {"--join",
                                     "127.0.0.1:" + std::to_string(port),
                                     net_test::CodeIn(host.Log()),
                                     "--script",
                                     (dir.path() / "guest.txt").string(),
                                     "--trace",
                                     (dir.path() / "guest.jsonl").string(),
                                     "--exit-at-setup",
                                     "2"};
    auto guest = std::make_unique<Player>(Headless(join), dir.path() / "guest.log");
    join.push_back("--rejoin");
    for (std::size_t i = 0; i < c.killAt.size(); ++i) {
      ASSERT_TRUE(AwaitInFile(dir.path() / "host.jsonl", c.killAt[i], 60000)) << host.Log();
      guest->Signal(SIGKILL);
      EXPECT_EQ(guest->Await(10000), -2);
      if (!c.comesBack) break;
      guest = std::make_unique<Player>(Headless(join), dir.path() / ("guest" + std::to_string(i) + ".log"));
    }
    if (!c.comesBack) {
      EXPECT_EQ(host.Await(90000), net::kExitLost) << host.Log();
      EXPECT_NE(host.Log().find("the other player has not answered for 30 seconds"), std::string::npos) << host.Log();
      continue;
    }
    EXPECT_EQ(guest->Await(60000), 0) << guest->Log();
    EXPECT_EQ(host.Await(60000), 0) << host.Log();
    EXPECT_NE(guest->Log().find("back in the game"), std::string::npos) << guest->Log();
    EXPECT_NE(host.Log().find("the other player is back"), std::string::npos) << host.Log();
    const std::string hostTrace = ReadFile(dir.path() / "host.jsonl");
    EXPECT_NE(hostTrace.find("\"ev\":\"walkoff\",\"ms\""), std::string::npos) << "the match played to its end";
    EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), hostTrace) << "both machines played the same match";
    EXPECT_EQ(PlayAlone(dir.path(), "one.txt", "one.jsonl"), hostTrace) << "the match one process plays";
  }
}

// A caller with the code who asks for the guest's seat from another build
// is turned away like any other, and the game goes on.
TEST(NetworkGameFaults, ARejoinFromAnotherBuildIsTurnedAway) {
  SlowGame game;
  net::EnetLink other(net::DeriveGameKeys(game.code));
  std::string error;
  ASSERT_TRUE(other.Connect(
      {"127.0.0.1", game.hostPort, false}, std::chrono::milliseconds(5000), [] { return true; }, error))
      << error;
  other.Send(Hello(net::MessageType::Rejoin, "0.9"));
  other.Flush();
  // The refusal, then the word that the game has its players: nothing of
  // the game's, nothing that names the host.
  std::vector<net::Message> answers;
  for (int i = 0; i < 100 && answers.size() < 2; ++i) {
    other.Service(std::chrono::milliseconds(50), [&](const net::Message& m) { answers.push_back(m); });
  }
  ASSERT_EQ(answers.size(), 2u) << game.host->Log();
  EXPECT_EQ(answers[0].type, net::MessageType::Refuse);
  EXPECT_EQ(answers[0].version, "");
  EXPECT_EQ(answers[0].build, "");
  EXPECT_EQ(answers[1].type, net::MessageType::Bye);
  EXPECT_EQ(answers[1].reason, net::ByeReason::Busy);
  ASSERT_TRUE(game.host->AwaitLog("turned away a caller with another version or build", 10000)) << game.host->Log();
  const std::size_t before = ReadFile(game.dir.path() / "host.jsonl").size();
  EXPECT_TRUE(
      AwaitInFile(game.dir.path() / "guest.jsonl", ReadFile(game.dir.path() / "host.jsonl").substr(0, before), 10000));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_GT(ReadFile(game.dir.path() / "host.jsonl").size(), before) << "the game went on\n" << game.host->Log();
  EXPECT_EQ(game.host->Log().find("the other player is back"), std::string::npos) << game.host->Log();
}

// A rejoin before the game has begun has no seat to take: it is turned
// away, and the host waits on for its player.
TEST(NetworkGameFaults, ARejoinBeforeTheGameBeganIsTurnedAway) {
  ScratchDirectory dir("fudbal-net");
  const uint16_t port = net_test::FreeRejoinPort();
  ShortGameHost shortGame(dir.path(), port);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  Player early(Headless({"--join", address, shortGame.code, "--rejoin"}), dir.path() / "early.log");
  EXPECT_EQ(early.Await(30000), net::kExitRefused) << early.Log();
  EXPECT_NE(early.Log().find("or has no game under way to come back to"), std::string::npos) << early.Log();
  Player guest(Headless({"--join", address, shortGame.code, "--script", (dir.path() / "guest.txt").string(), "--trace",
                         (dir.path() / "guest.jsonl").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(30000), 0) << guest.Log();
  EXPECT_EQ(shortGame.player->Await(30000), 0) << shortGame.player->Log();
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), ReadFile(dir.path() / "host.jsonl"));
}

// The guest's pitch differs from the host's by a few bytes: the same input
// gives another picture, and both games stop at the first frame that shows it.
TEST(NetworkGameFaults, TwoGamesGoingApartStopBothSayingWhere) {
  ScratchDirectory dir("fudbal-net");
  const fs::path otherData = dir.path() / "data";
  fs::copy(FUDBAL_DATA_DIR, otherData);
  for (const fs::directory_entry& e : fs::directory_iterator(otherData)) {
    if (e.path().extension() != ".TER") continue;
    std::string bytes = ReadFile(e.path());
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x55);
    WriteFile(e.path(), bytes);
  }
  WriteFile(dir.path() / "host.txt", "500 tap Enter\n1500 tap V\n2500 tap F2\n3000 tap Enter\n");
  const uint16_t port = net_test::FreeUdpPort();
  Player host(Headless({"--host", std::to_string(port), "--script", (dir.path() / "host.txt").string(), "--trace",
                        (dir.path() / "host.jsonl").string(), "--max-ms", "60000"}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  Player guest(
      {FUDBAL_BINARY, "--headless", "--data", otherData.string(), "--join", "127.0.0.1:" + std::to_string(port),
       net_test::CodeIn(host.Log()), "--trace", (dir.path() / "guest.jsonl").string(), "--max-ms", "60000"},
      dir.path() / "guest.log");
  EXPECT_EQ(host.Await(20000), net::kExitDesync) << host.Log();
  EXPECT_EQ(guest.Await(20000), net::kExitDesync) << guest.Log();
  for (const std::string& log : {host.Log(), guest.Log()}) {
    EXPECT_NE(log.find("the two games went apart at frame 1 ("), std::string::npos) << log;
  }
  const std::string dump = ReadFile(dir.path() / "host.jsonl.desync");
  EXPECT_NE(dump.find("# the input delivered so far"), std::string::npos) << dump;
  EXPECT_NE(dump.find("3000 down Enter"), std::string::npos) << "the input up to there, as a script";
  EXPECT_NE(dump.find("\"name\":\"match\""), std::string::npos) << "the trace up to there";
}

}  // namespace faults

}  // namespace
