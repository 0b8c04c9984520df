// The host's web side: the page it serves and the WebSocket transport of
// its game. A guest of the tests' own (tests/net/ws_guest) joins over
// WebSocket as a page does and plays the whole match; strangers try what
// a browser would not; the HTTP server is asked for what it must refuse.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/match_scripts.h"
#include "net/net_fixture.h"
#include "net/protocol.h"
#include "net/seal.h"
#include "net/web_server.h"
#include "net/web_site.h"
#include "net/ws_client.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using net_test::Headless;
using net_test::Player;
using net_test::ReadFile;
using net_test::WriteFile;
using net_test::WsClient;

// A port of 28100..28199 free for both UDP and TCP now, a different one at
// each call of this process.
uint16_t FreeWebPort() {
  // Starting from the process number spreads test programs that run at once over the range, so
  // that they tend not to try the same port first. Being static, it moves on from one call to the
  // next.
  static int next = static_cast<int>(getpid() * 7 % 100);
  for (int tries = 0; tries < 100; ++tries) {
    const uint16_t port = static_cast<uint16_t>(28100 + next++ % 100);
    bool free = true;
    for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
      const int fd = socket(AF_INET6, type, 0);
      sockaddr_in6 any{};
      // The address stays zero, which is the IPv6 wildcard, so the port is tried on the whole
      // machine and not on one address.
      any.sin6_family = AF_INET6;
      any.sin6_port = htons(port);
      // Once one bind has failed, free stays false and the other type is not tried.
      free = free && bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
      close(fd);
    }
    // Both sockets are closed by now, so the host can bind the port itself. A port that ClaimPort
    // does not grant is passed over like a taken one.
    if (free && net_test::ClaimPort(port)) return port;
  }
  // A hundred tries go once round the whole range; 0 tells the caller that none was free.
  return 0;
}

// Holds an inline style, an inline script and a script by name, so that the page's policy has
// something to hash. Tests compare the served body with this text byte for byte, and the length
// that HEAD gives with its size.
const char* const kIndex =
    "<!doctype html><title>t</title><style>body { color: #fff; }</style>"
    "<script>window.FUDBAL_FILES = {};</script><script src=\"fudbal-page.js\"></script>\n";

// A small site: its page, a content-hashed script, and what must never be
// served: a hidden file, a folder, and a link to a file outside.
fs::path MakeSite(const fs::path& dir) {
  // The site is a folder below dir, which puts secret.txt one level above it, just where
  // "/../secret.txt" would lead.
  const fs::path site = dir / "site";
  fs::create_directories(site / "sub");
  WriteFile(site / "index.html", kIndex);
  WriteFile(site / "fudbal-page.0123456789ab.js", "console.log(1);\n");
  // The length is given because the text begins with a zero byte; without it the string would end
  // there and the file would be empty.
  WriteFile(site / "fudbal.0123456789ab.wasm", std::string("\0asm", 4));
  WriteFile(site / ".hidden", "hidden\n");
  WriteFile(site / "sub" / "inner.txt", "inner\n");
  WriteFile(dir / "secret.txt", "SECRET-OUTSIDE\n");
  fs::create_symlink(dir / "secret.txt", site / "link.txt");
  return site;
}

// The status code of an HTTP answer, 0 when none.
int StatusOf(const std::string& answer) {
  // Searching backwards from position 0 can match only at the start, so this tests the prefix. The
  // prefix is nine characters long, which is where the number begins.
  if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::atoi(answer.c_str() + 9);
}

// The line break in front of the name keeps it from matching the end of a longer name. Case
// counts, so callers pass names in lower case. From "\r\ncache-control: no-cache\r\n" the result
// is "no-cache"; a missing header gives an empty string.
std::string HeaderOf(const std::string& answer, const std::string& name) {
  const std::string key = "\r\n" + name + ": ";
  const std::size_t at = answer.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return answer.substr(from, answer.find("\r\n", from) - from);
}

// The first blank line ends the headers. An answer without one has no body to give.
std::string BodyOf(const std::string& answer) {
  const std::size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

// A headless host waiting with its page, on a port of the range.
class WebHost : public testing::Test {
 protected:
  // Starts a host and returns when it is waiting for a player, with port_ and code_ set for the
  // calls that follow. It may be called again in one test: the site and the scripts are kept,
  // while the port, the code and the log are new. Arguments in extra replace the usual --site, so
  // a caller that passes some and wants a page must name the site too.
  void StartHost(std::vector<std::string> extra = {}) {
    port_ = FreeWebPort();
    ASSERT_NE(port_, 0) << "no free port in 28100..28199";
    if (site_.empty()) site_ = MakeSite(dir_.path());
    WriteMatchScriptsOnce();
    std::vector<std::string> args = {"--host",          std::to_string(port_),
                                     "--script",        (dir_.path() / "host.txt").string(),
                                     "--trace",         (dir_.path() / "host.jsonl").string(),
                                     "--exit-at-setup", "2"};
    if (extra.empty()) extra = {"--site", site_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The old host must be gone before the new one is made, since both write the same trace file.
    // Assigning alone would start the new one first.
    host_.reset();
    host_ = std::make_unique<Player>(Headless(args), dir_.path() / ("host" + std::to_string(++hosts_) + ".log"));
    // The code is read out of the log, so the log must have come this far before CodeIn looks for
    // it.
    ASSERT_TRUE(host_->AwaitLog("waiting for the other player", 20000)) << host_->Log();
    code_ = net_test::CodeIn(host_->Log());
  }

  void WriteMatchScriptsOnce() {
    // The file one.txt stands for the whole set. A test that wants scripts of its own writes them
    // and a one.txt before StartHost, and they are left alone.
    if (!fs::exists(dir_.path() / "one.txt")) net_test::WriteMatchScripts(dir_.path());
  }

  // The WebSocket guest plays its side of the match; both traces and one
  // process's are the same match.
  void PlayTheMatchOverWebSocket() {
    // Takes the same script and trace options as the ordinary program, so the two traces can be
    // compared as files.
    Player guest({FUDBAL_WS_GUEST, "--headless", "--data", FUDBAL_DATA_DIR, "--join",
                  "127.0.0.1:" + std::to_string(port_), code_, "--script", (dir_.path() / "guest.txt").string(),
                  "--trace", (dir_.path() / "guest.jsonl").string(), "--exit-at-setup", "2"},
                 dir_.path() / "guest.log");
    // Both programs must have ended before their traces are read, or the comparison could meet a
    // half-written file. The host's log is added because a guest's failure may have its cause
    // there.
    ASSERT_EQ(guest.Await(120000), 0) << guest.Log() << "\nhost:\n" << host_->Log();
    ASSERT_EQ(host_->Await(60000), 0) << host_->Log();
    const std::string host = ReadFile(dir_.path() / "host.jsonl");
    EXPECT_NE(host.find("\"ev\":\"goal\""), std::string::npos) << "a match with a goal";
    EXPECT_EQ(ReadFile(dir_.path() / "guest.jsonl"), host) << "both machines played the same match";
    // The two network traces could agree and both be wrong; the same scripts played in a single
    // process give a third trace that owes nothing to the network.
    EXPECT_EQ(net_test::PlayAlone(dir_.path(), "one.txt", "one.jsonl"), host) << "as one process plays it";
    EXPECT_NE(host_->Log().find("playing with 127.0.0.1 (WebSocket) as team 1"), std::string::npos) << host_->Log();
    // The guest's Player ends with this function, so its log is kept for the caller to look at.
    guestLog_ = guest.Log();
  }

  // Asks for the connection to be closed, so that the answer ends with it.
  std::string Get(const std::string& path, const std::string& method = "GET") {
    return net_test::HttpExchange(port_, method + " " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }

  // Declared before host_ and so destroyed after it: the host is gone before its directory is.
  ScratchDirectory dir_{"fudbal-web"};
  uint16_t port_ = 0;
  fs::path site_;
  std::string code_, guestLog_;
  std::unique_ptr<Player> host_;
  // Numbers the log files, so that a second host in one test does not write over the first one's
  // log.
  int hosts_ = 0;
};

TEST_F(WebHost, AWebSocketGuestPlaysTheMatchOneProcessPlays) {
  StartHost();
  const std::string log = host_->Log();
  const std::size_t link = log.find("/#join=" + code_);
  ASSERT_NE(link, std::string::npos) << log;
  // Looks backwards from the link's path for the port, since the address stands in front of it, as
  // in ":28150/#join=".
  EXPECT_NE(log.rfind(":" + std::to_string(port_), link), std::string::npos) << log;
  EXPECT_NE(log.find("#watch=" + code_), std::string::npos) << log;
  PlayTheMatchOverWebSocket();
  // Both sides count what crossed the wire.
  EXPECT_NE(guestLog_.find("fudbal: network: "), std::string::npos) << guestLog_;
  EXPECT_NE(host_->Log().find("fudbal: network: "), std::string::npos) << host_->Log();
}

// Watchers come from either transport whatever the player's: one who calls
// before the player waits for the game (longer than a caller's patience,
// greeted meanwhile), and sees the host's game.
struct Transports {
  // Becomes the last part of the test's name, where the framework takes only letters, digits and
  // underscores.
  const char* name;
  // True runs the tests' WebSocket guest in that role, false the ordinary program over ENet.
  bool guestOverWebSocket, watcherOverWebSocket;
};

// Adds the row of transports to the fixture, so that each pairing runs as a test with a host and a
// directory of its own.
class WatcherOf : public WebHost, public testing::WithParamInterface<Transports> {};

TEST_P(WatcherOf, AWatcherBeforeThePlayerSeesTheHostsGame) {
  // Short scripts in which the guest quits at 6000, so that the game ends without a whole match
  // being played.
  WriteFile(dir_.path() / "host.txt", "500 tap Enter\n1500 tap V\n3000 tap KP8\n");
  WriteFile(dir_.path() / "guest.txt", "4000 tap W\n6000 quit\n");
  // Its content does not matter here: the file keeps StartHost from writing the usual scripts over
  // the two above, and so must exist before that call.
  WriteFile(dir_.path() / "one.txt", "");
  StartHost();
  const auto program = [](bool webSocket) -> std::vector<std::string> {
    if (webSocket) return {FUDBAL_WS_GUEST, "--headless", "--data", FUDBAL_DATA_DIR};
    return Headless({});
  };
  const std::string at = "127.0.0.1:" + std::to_string(port_);
  std::vector<std::string> watch = program(GetParam().watcherOverWebSocket);
  // The watcher gets no script and no option to exit: it has to end by itself when the game it
  // watches does.
  watch.insert(watch.end(), {"--watch", at, code_, "--trace", (dir_.path() / "watcher.jsonl").string()});
  Player watcher(watch, dir_.path() / "watcher.log");
  ASSERT_TRUE(watcher.AwaitLog("waiting for its game to begin", 10000)) << watcher.Log();
  // The watcher has been greeted by now, so these six seconds are spent entirely waiting. Only
  // after them is the guest started.
  std::this_thread::sleep_for(std::chrono::milliseconds(6000));
  std::vector<std::string> join = program(GetParam().guestOverWebSocket);
  join.insert(join.end(), {"--join", at, code_, "--script", (dir_.path() / "guest.txt").string()});
  Player guest(join, dir_.path() / "guest.log");
  EXPECT_EQ(guest.Await(60000), 0) << guest.Log();
  EXPECT_EQ(host_->Await(60000), 0) << host_->Log();
  EXPECT_EQ(watcher.Await(60000), 0) << watcher.Log();
  const std::string trace = ReadFile(dir_.path() / "host.jsonl");
  EXPECT_NE(trace.find("\"ev\":\"end\""), std::string::npos);
  // The files must be equal as a whole, so the watcher may miss neither the beginning nor the end
  // of the game.
  EXPECT_EQ(ReadFile(dir_.path() / "watcher.jsonl"), trace) << "the watcher saw the host's game";
}

// The pairing with both over ENet is left out, as it would not touch the WebSocket transport.
INSTANTIATE_TEST_SUITE_P(Transports, WatcherOf,
                         testing::Values(Transports{"webSocketWatcherEnetGuest", false, true},
                                         Transports{"enetWatcherWebSocketGuest", true, false},
                                         Transports{"bothOverWebSocket", true, true}),
                         [](const testing::TestParamInfo<Transports>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- strangers

// What a stranger's connection sends, given the game's code (which only
// the rows that alter or misuse a real message use).
using Messages = std::vector<std::vector<uint8_t>>;

// The messages come from a plain function pointer, so the rows' lambdas can capture nothing and
// are handed the code, which is known only once the host runs. Rows that name no opcode send
// binary frames.
struct Stranger {
  const char* name;
  Messages (*messages)(const std::string& code);
  uint8_t opcode = WsClient::kBinary;
};

// Each call makes a new Sealer, so the result is the first message of its stream. Version and
// build are both "0", which lets the host open the message and still find that it comes from
// another build.
std::vector<uint8_t> Sealed(const std::string& code, net::Direction direction, net::MessageType type) {
  net::Message m;
  m.type = type;
  m.version = "0";
  m.build = "0";
  net::Sealer sealer(net::DeriveGameKeys(code), direction, 0);
  return sealer.Seal(net::Encode(m));
}

std::vector<uint8_t> Hello(const std::string& code) {
  return Sealed(code, net::Direction::ToHost, net::MessageType::Hello);
}

const Stranger kStrangers[] = {
    {"wrongCode", [](const std::string&) { return Messages{Hello("aaaaa-aaaaa")}; }},
    {"alteredMessage",
     [](const std::string& code) {
       std::vector<uint8_t> m = Hello(code);
       // One bit in the middle is enough: the message keeps its length and nearly all its bytes,
       // and must still fail to open.
       m[m.size() / 2] ^= 1;
       return Messages{m};
     }},
    {"theHostsOwnDirection",
     [](const std::string& code) { return Messages{Sealed(code, net::Direction::FromHost, net::MessageType::Hello)}; }},
    {"replayedMessage",
     [](const std::string& code) {
       const std::vector<uint8_t> m = Hello(code);
       // The very same bytes twice, not the message sealed twice; a second sealing would be a new
       // message and no replay.
       return Messages{m, m};
     }},
    {"garbage", [](const std::string&) { return Messages{std::vector<uint8_t>(300, 0x41)}; }},
    {"empty", [](const std::string&) { return Messages{std::vector<uint8_t>()}; }},
    {"textFrame", [](const std::string& code) { return Messages{Hello(code)}; }, WsClient::kText},
    {"oversized", [](const std::string&) { return Messages{std::vector<uint8_t>(net::kMaxWebMessage + 1, 7)}; }},
    // The right code but another build: told so, and let go.
    {"otherBuild", [](const std::string& code) { return Messages{Hello(code)}; }},
    {"silent", [](const std::string&) { return Messages{}; }},
};

// All the strangers meet the same host, one after another, and the real guest comes last. A host
// that had stopped, or had given the player's place to one of them, would fail that final match.
TEST_F(WebHost, StrangersAreClosedAndTheRealGuestStillPlays) {
  StartHost();
  for (const Stranger& row : kStrangers) {
    SCOPED_TRACE(row.name);
    WsClient c;
    // 101 is the answer that switches to WebSocket. The strangers get this far, so it is what they
    // send, or fail to send, that must close them.
    ASSERT_EQ(c.Open(port_), 101);
    for (const auto& m : row.messages(code_)) c.SendFrame(row.opcode, m);
    // A silent one is closed after the first message's few seconds.
    EXPECT_TRUE(c.ClosedWithin(20000)) << host_->Log();
  }
  // Endless fragments of one message add up past the bound.
  {
    WsClient c;
    ASSERT_EQ(c.Open(port_), 101);
    bool first = true;
    // Up to 40 pieces of 4096 bytes make 163840 in all. The first frame opens the message, the
    // rest continue it, and none is marked as the last, so a bound that looked at single frames or
    // waited for the whole message would not act. The loop ends early once the host has closed.
    for (int i = 0; i < 40 && c.IsOpen(); ++i, first = false) {
      c.SendFrame(first ? WsClient::kBinary : WsClient::kContinuation, std::vector<uint8_t>(4096, 1), false);
    }
    EXPECT_TRUE(c.ClosedWithin(20000)) << "fragments";
  }
  // Elsewhere than the game's path, or without its subprotocol: no upgrade.
  for (const auto& [path, protocol] : std::vector<std::pair<std::string, std::string>>{
           {"/", "fudbal"}, {"/play/x", "fudbal"}, {"/relay/x", "fudbal"}, {"/play", ""}, {"/play", "chat"}}) {
    WsClient c;
    // Any result but 101 will do, since what counts is that no WebSocket comes of it.
    EXPECT_NE(c.Open(port_, path, protocol), 101) << path << " " << protocol;
  }
  // The host still waits for its player, who plays.
  PlayTheMatchOverWebSocket();
}

TEST_F(WebHost, AFloodOfConnectionsIsBoundedAndTheRealGuestStillPlays) {
  StartHost();
  // Holds the clients so that their connections stay open together; one dropped at the end of its
  // turn would free its place for the next.
  std::vector<std::unique_ptr<WsClient>> flood;
  int upgraded = 0;
  for (int i = 0; i < 60; ++i) {
    auto c = std::make_unique<WsClient>();
    if (c->Open(port_, "/play", "fudbal", 2000) == 101) ++upgraded;
    flood.push_back(std::move(c));
  }
  // Shows that the server was answering at all; without it, a host that refused everybody would
  // pass the upper bound.
  EXPECT_GE(upgraded, 1);
  EXPECT_LE(upgraded, 12) << "connections from one address are bounded";
  // Plain TCP connections that never send a request are bounded too.
  std::vector<int> idle;
  // How many connect is not checked, because the system can complete a connection before the
  // program accepts it. What is tested is that the guest can still play afterwards.
  for (int i = 0; i < 100; ++i) {
    if (const int fd = net_test::ConnectTcp(port_); fd >= 0) idle.push_back(fd);
  }
  // Both kinds are let go before the guest joins: it comes from the same address and would count
  // against the same bound.
  for (const int fd : idle) close(fd);
  flood.clear();
  PlayTheMatchOverWebSocket();
}

// ---------------------------------------------------------------- HTTP

struct Request {
  // Shown when a row fails. Where several statuses are listed, the exact refusal does not matter
  // as long as it is one of them.
  const char* name;
  std::string request;
  std::set<int> statuses;  // 0: no answer, the connection closed
};

// Each extra header must bring its own line end, because the blank line that closes the headers
// follows directly. A body is added by the caller after the returned text.
std::string Plain(const std::string& method, const std::string& path, const std::string& headers = "") {
  return method + " " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
}

TEST_F(WebHost, TheServerServesOnlyTheSitesFiles) {
  StartHost();
  const std::vector<Request> rows = {
      {"index", Plain("GET", "/"), {200}},
      {"indexByName", Plain("GET", "/index.html"), {200}},
      {"withQuery", Plain("GET", "/?join=x"), {200}},
      {"hashed", Plain("GET", "/fudbal-page.0123456789ab.js"), {200}},
      {"missing", Plain("GET", "/nothing.js"), {404}},
      {"dotDot", Plain("GET", "/../secret.txt"), {0, 400, 403, 404}},
      {"dotDotDeep", Plain("GET", "/../../../../etc/passwd"), {0, 400, 403, 404}},
      {"encodedDotDot", Plain("GET", "/%2e%2e/secret.txt"), {0, 400, 403, 404}},
      {"encodedSlash", Plain("GET", "/..%2fsecret.txt"), {0, 400, 403, 404}},
      {"doubleSlash", Plain("GET", "//etc/passwd"), {0, 400, 403, 404}},
      {"absolute", Plain("GET", "/etc/passwd"), {404}},
      {"linkOut", Plain("GET", "/link.txt"), {404}},
      {"hidden", Plain("GET", "/.hidden"), {404}},
      {"folder", Plain("GET", "/sub"), {404}},
      {"inFolder", Plain("GET", "/sub/inner.txt"), {404}},
      {"backslash", Plain("GET", "/sub\\inner.txt"), {0, 400, 404}},
      {"post", Plain("POST", "/", "Content-Length: 3\r\n") + "a=1", {0, 400, 405}},
      {"put", Plain("PUT", "/index.html", "Content-Length: 3\r\n") + "abc", {0, 400, 405}},
      {"delete", Plain("DELETE", "/index.html"), {0, 400, 405}},
      {"options", Plain("OPTIONS", "/"), {0, 400, 405}},
      {"unknownMethod", Plain("BREW", "/"), {0, 400, 405}},
      {"hugeLine", Plain("GET", "/" + std::string(20000, 'a')), {0, 400, 403, 404, 414, 431}},
      {"hugeHeader", Plain("GET", "/", "X-Big: " + std::string(20000, 'b') + "\r\n"), {0, 400, 413, 431}},
      {"manyHeaders",
       Plain("GET", "/",
             [] {
               std::string h;
               // The 600 headers come to about 6500 bytes, a third of the single huge header
               // above, so this row tries their number more than their size.
               for (int i = 0; i < 600; ++i) h += "X-H" + std::to_string(i) + ": v\r\n";
               return h;
             }()),
       {0, 400, 413, 431}},
  };
  for (const Request& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string answer = net_test::HttpExchange(port_, row.request, 15000);
    // An answer that is missing or does not begin like HTTP counts as 0, which a row must list to
    // allow it.
    EXPECT_EQ(row.statuses.count(StatusOf(answer)), 1u) << answer.substr(0, 300);
    // These three hold for all rows, whatever the status. The first is the text of the file
    // outside the site, "root:" is how a password file usually begins, and "inner" stands for the
    // file in the folder. As that word is also in two of the paths, an error answer may not repeat
    // the path either.
    EXPECT_EQ(answer.find("SECRET-OUTSIDE"), std::string::npos);
    EXPECT_EQ(answer.find("root:"), std::string::npos);
    EXPECT_EQ(answer.find("inner"), std::string::npos);
  }
  // HEAD: the headers of GET, without the body.
  const std::string head = Get("/", "HEAD");
  EXPECT_EQ(StatusOf(head), 200) << head;
  // The length is that of the page GET would send, although no body follows.
  EXPECT_EQ(HeaderOf(head, "content-length"), std::to_string(std::string(kIndex).size()));
  EXPECT_EQ(BodyOf(head), "");
  // A request begun and never finished is closed after a few seconds.
  const int slow = net_test::ConnectTcp(port_);
  ASSERT_GE(slow, 0);
  // The 20 bytes are the request line, its line end and "Host", so the server is left in the
  // middle of a header. MSG_NOSIGNAL turns a broken connection into an error here instead of a
  // signal that would end the tests.
  ASSERT_GT(send(slow, "GET / HTTP/1.1\r\nHost", 20, MSG_NOSIGNAL), 0);
  // Asked while the slow request is still open, to show that it holds up nobody else. Position 9
  // is just behind "HTTP/1.1 ".
  EXPECT_EQ(net_test::HttpExchange(port_, Plain("GET", "/"), 5000).find("200 OK"), 9u) << "others are answered";
  char byte;
  pollfd p{slow, POLLIN, 0};
  // Poll also wakes when the other side closes; 1 means that something happened within 30 seconds,
  // and recv then tells what.
  EXPECT_EQ(poll(&p, 1, 30000), 1) << "the slow request is ended";
  // 0 is an orderly close and -1 a reset, and both will do. A byte of data would mean that the
  // half request had been answered.
  EXPECT_LE(recv(slow, &byte, 1, 0), 0);
  close(slow);
  WsClient still;
  EXPECT_EQ(still.Open(port_), 101) << "the host waits on: " << host_->Log();
}

// The page and the hashed files are cached in opposite ways: the page keeps its name when it
// changes and so must be asked for anew, while a hashed name stands for one content and may be
// kept for a year, 31536000 seconds.
TEST_F(WebHost, TheHeadersKeepThePageToItself) {
  StartHost();
  const std::string index = Get("/");
  ASSERT_EQ(StatusOf(index), 200) << index;
  EXPECT_EQ(BodyOf(index), kIndex);
  EXPECT_EQ(HeaderOf(index, "content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(HeaderOf(index, "cache-control"), "no-cache");
  EXPECT_EQ(HeaderOf(index, "x-content-type-options"), "nosniff");
  EXPECT_EQ(HeaderOf(index, "referrer-policy"), "no-referrer");
  EXPECT_EQ(HeaderOf(index, "cross-origin-opener-policy"), "same-origin");
  const std::string policy = HeaderOf(index, "content-security-policy");
  // Shows that the header belongs to the page served, but would hold for any policy PolicyFor
  // made. That is why the parts that matter are looked for by themselves below.
  EXPECT_EQ(policy, net::PolicyFor(kIndex));
  for (const char* part : {"default-src 'none'", "script-src 'self' 'wasm-unsafe-eval' 'sha256-",
                           "connect-src 'self' ws: wss:", "frame-ancestors 'none'"}) {
    EXPECT_NE(policy.find(part), std::string::npos) << part;
  }
  const std::string script = Get("/fudbal-page.0123456789ab.js");
  EXPECT_EQ(HeaderOf(script, "content-type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(HeaderOf(script, "cache-control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(HeaderOf(Get("/fudbal.0123456789ab.wasm"), "content-type"), "application/wasm");
  const std::string missing = Get("/nothing");
  EXPECT_EQ(StatusOf(missing), 404);
  EXPECT_EQ(HeaderOf(missing, "x-content-type-options"), "nosniff");
  // A missing file may appear later, so the refusal is not to be stored.
  EXPECT_EQ(HeaderOf(missing, "cache-control"), "no-store");
}

TEST_F(WebHost, NoWebOpensNoTcpPortAndAMissingSiteIsSaid) {
  StartHost({"--no-web"});
  // ConnectTcp gives a negative number when it cannot connect. The host is known to be running, as
  // StartHost has waited for its log.
  EXPECT_LT(net_test::ConnectTcp(port_), 0) << "nothing listens on TCP";
  EXPECT_EQ(host_->Log().find("#join="), std::string::npos) << host_->Log();
  host_->Signal(SIGTERM);
  // Any exit status will do except -1.
  EXPECT_NE(host_->Await(20000), -1);

  // Replaces the first host with one on another port, so nothing seen from here on can come from
  // the first.
  StartHost({"--site", (dir_.path() / "no-such-site").string()});
  EXPECT_NE(host_->Log().find("the page is not available"), std::string::npos) << host_->Log();
  EXPECT_EQ(host_->Log().find("#join="), std::string::npos) << host_->Log();
  // Without a site the web server still runs and answers, in contrast to --no-web, where the
  // connection itself fails.
  EXPECT_EQ(StatusOf(Get("/")), 404);
  // A stop ends the wait at once, the web server's thread or not.
  host_->Signal(SIGTERM);
  EXPECT_NE(host_->Await(20000), -1) << host_->Log();
}

// The TCP port taken by another program: the game is hosted for the
// program's guests alone, and says why browsers cannot join.
TEST_F(WebHost, ATakenTcpPortLeavesTheGameOnEnetAlone) {
  const uint16_t port = FreeWebPort();
  // The test itself is the other program. SOCK_CLOEXEC keeps the socket from passing to the
  // programs started below, which would otherwise hold the port as well.
  const int taken = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 any{};
  any.sin6_family = AF_INET6;
  // Only the TCP side of the port is taken. ENet runs over UDP, where the same number is still
  // free for the game.
  any.sin6_port = htons(port);
  ASSERT_EQ(bind(taken, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  WriteMatchScriptsOnce();
  // Built by hand because StartHost would look for a free port, and this host has to be given the
  // taken one.
  Player host(Headless({"--host", std::to_string(port), "--script", (dir_.path() / "host.txt").string(), "--trace",
                        (dir_.path() / "host.jsonl").string(), "--exit-at-setup", "2"}),
              dir_.path() / "taken.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 20000)) << host.Log();
  EXPECT_NE(host.Log().find("browsers cannot join: cannot open TCP port " + std::to_string(port)), std::string::npos)
      << host.Log();
  EXPECT_EQ(host.Log().find("#join="), std::string::npos) << host.Log();
  EXPECT_EQ(host.Log().find("ERROR"), std::string::npos) << "said once, in the game's words: " << host.Log();
  // The ordinary program joins here, since it needs no TCP port.
  Player guest(Headless({"--join", "127.0.0.1:" + std::to_string(port), net_test::CodeIn(host.Log()), "--script",
                         (dir_.path() / "guest.txt").string(), "--exit-at-setup", "2"}),
               dir_.path() / "taken-guest.log");
  EXPECT_EQ(guest.Await(120000), 0) << guest.Log();
  EXPECT_EQ(host.Await(60000), 0) << host.Log();
  // Held until the match is over, so that the port stays taken for the whole of the host's run.
  close(taken);
}

// --listen ADDRESS holds for the web side too.
TEST_F(WebHost, TheWebSideListensOnlyWhereTheGameDoes) {
  // Without that address the connection at the end would fail whatever the host did, and the test
  // would prove nothing.
  if (!net_test::HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  // No page is needed: a 404 already shows that the web server answers on this address.
  StartHost({"--listen", "127.0.0.1", "--site", (dir_.path() / "no-such-site").string()});
  EXPECT_EQ(StatusOf(Get("/")), 404) << "on 127.0.0.1";
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 to{};
  to.sin6_family = AF_INET6;
  to.sin6_port = htons(port_);
  to.sin6_addr = in6addr_loopback;
  EXPECT_NE(connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0) << "nothing on [::1]";
  close(fd);
}

// ---------------------------------------------------------------- the site

TEST(WebSite, ARequestsPathNamesOnlyAPlainFileOfTheSite) {
  // Each path is paired with the name it must give, or with nothing when it is to be refused. Dots
  // inside a name are fine but two in a row are not, and percent signs are refused rather than
  // decoded, so an encoded path has no second reading. The zero byte needs its length given, or
  // the row would test just "/a". The bound on the name is inclusive and leaves out the slash.
  const std::map<std::string, std::optional<std::string>> rows = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/fudbal.0123456789ab.wasm", "fudbal.0123456789ab.wasm"},
      {"/a-b_c.js", "a-b_c.js"},
      {"", std::nullopt},
      {"index.html", std::nullopt},
      {"//", std::nullopt},
      {"/..", std::nullopt},
      {"/../x", std::nullopt},
      {"/a..b", std::nullopt},
      {"/.hidden", std::nullopt},
      {"/sub/x", std::nullopt},
      {"/sub/", std::nullopt},
      {"/%2e%2e", std::nullopt},
      {"/a%20b", std::nullopt},
      {"/a?b", std::nullopt},
      {"/a\\b", std::nullopt},
      {std::string("/a\0b", 4), std::nullopt},
      {"/" + std::string(net::kMaxSiteName, 'a'), std::string(net::kMaxSiteName, 'a')},
      {"/" + std::string(net::kMaxSiteName + 1, 'a'), std::nullopt},
      {"/\xc3\xa9.js", std::nullopt},
  };
  for (const auto& [path, name] : rows) EXPECT_EQ(net::SiteFileOf(path), name) << path;
}

TEST(WebSite, TypesAndCachingFollowTheName) {
  EXPECT_EQ(net::ContentTypeOf("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(net::ContentTypeOf("fudbal.0123456789ab.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(net::ContentTypeOf("fudbal.0123456789ab.wasm"), "application/wasm");
  EXPECT_EQ(net::ContentTypeOf("fudbal.0123456789ab.data"), "application/octet-stream");
  EXPECT_EQ(net::ContentTypeOf("fudbal-icon.0123456789ab.svg"), "image/svg+xml");
  EXPECT_EQ(net::ContentTypeOf("fudbal.webmanifest"), "application/manifest+json");
  EXPECT_EQ(net::CacheControlOf("fudbal.0123456789ab.js"), "public, max-age=31536000, immutable");
  EXPECT_EQ(net::CacheControlOf("fudbal-page.0123456789ab.js"), "public, max-age=31536000, immutable");
  // The last three come close to a hashed name without being one: 11 digits, capitals, and 13
  // digits, where twelve in lower case are wanted. The others carry no hash.
  for (const char* name : {"index.html", "fudbal-sw.js", "fudbal.webmanifest", "fudbal.0123456789a.js",
                           "fudbal.0123456789AB.js", "fudbal.0123456789abc.js"}) {
    EXPECT_EQ(net::CacheControlOf(name), "no-cache") << name;
  }
}

TEST(WebSite, ThePolicyNamesTheInlineScriptsAndStylesByTheirHashes) {
  // sha256 of "a" is ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs=.
  const std::string policy = net::PolicyFor("<style>a</style><script>a</script><script src=\"x.js\"></script>");
  // Style and script hold the same text, so the same hash must turn up under both directives. The
  // semicolon right behind it shows that the script with a src adds no hash of its own.
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs=';"),
            std::string::npos)
      << policy;
  EXPECT_NE(policy.find("style-src 'self' 'sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs=';"), std::string::npos)
      << policy;
  // With nothing inline there is nothing to name, and no hash may appear.
  EXPECT_EQ(net::PolicyFor("<p>no scripts</p>").find("sha256"), std::string::npos);
}

TEST(WebSite, ReadingTakesPlainFilesOnly) {
  ScratchDirectory dir("fudbal-site");
  const fs::path site = MakeSite(dir.path());
  std::string error;
  const std::optional<net::Site> read = net::Site::Read(site.string(), error);
  ASSERT_TRUE(read) << error;
  EXPECT_NE(read->Find("/"), nullptr);
  EXPECT_NE(read->Find("/fudbal-page.0123456789ab.js"), nullptr);
  // Each of these but "/secret.txt" leads to something that exists on the disk, so finding nothing
  // means that it was left out and not that it was missing.
  for (const char* path : {"/link.txt", "/.hidden", "/sub", "/sub/inner.txt", "/secret.txt", "/../secret.txt"}) {
    EXPECT_EQ(read->Find(path), nullptr) << path;
  }
  // The same folder was read with success above, so the missing page is the one thing that can
  // make this reading fail.
  fs::remove(site / "index.html");
  EXPECT_FALSE(net::Site::Read(site.string(), error));
  EXPECT_NE(error.find("no index.html"), std::string::npos) << error;
  // A folder that does not exist must be a failure too, and not an empty site.
  EXPECT_FALSE(net::Site::Read((dir.path() / "none").string(), error));
}

}  // namespace
