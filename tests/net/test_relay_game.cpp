// Whole games through `fudbal --relay` on loopback: two native players and
// a watcher, and the relay's bounds as its sockets meet them.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "net/match_scripts.h"
#include "net/net_game.h"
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
  // The constructor returns once the log says the relay is listening, so a player started next
  // finds it there. A failure is an EXPECT because googletest's ASSERT macros cannot be used in a
  // constructor.
  explicit RelayProgram(const fs::path& dir)
      : port(net_test::FreeTcpPort()),
        program({FUDBAL_BINARY, "--relay", std::to_string(port), "--listen", "127.0.0.1"}, dir / "relay.log") {
    EXPECT_TRUE(program.AwaitLog("relaying games on TCP port", 10000)) << program.Log();
  }
  std::string At() const { return "127.0.0.1:" + std::to_string(port); }
  // Must stay declared before `program`: members are initialised in this order, and the program's
  // command line is built from the port.
  uint16_t port;
  Player program;
};

// The friend's code a relayed host tells: "GAMEID.CODE".
std::string RelayedCodeIn(const std::string& log) {
  // The 24 characters are 12 of the game's id, the dot, and 11 of the code in the form
  // "abcde-fghjk". The text is empty when the log has no such line, so callers first wait for a
  // later line of the host's log.
  const std::string says = "the game's code is ";
  const std::size_t at = log.find(says);
  if (at == std::string::npos) return "";
  return log.substr(at + says.size(), 24);
}

// Host, guest and a single process each play the same scripted match, and the three traces must be
// equal byte for byte. WriteMatchScripts has to come first, as it lays down the scripts that the
// players and PlayAlone read.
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
  // The traces are compared after both players have exited, when nothing more will be written to
  // them.
  ASSERT_EQ(guest.Await(120000), 0) << guest.Log();
  ASSERT_EQ(host.Await(120000), 0) << host.Log();
  const std::string trace = ReadFile(dir.path() / "host.jsonl");
  // Without this, traces that are equal because little happened in them would pass the comparisons
  // below.
  EXPECT_NE(trace.find("\"ev\":\"goal\""), std::string::npos) << "a match with a goal";
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), trace) << "both machines played the same match";
  EXPECT_EQ(net_test::PlayAlone(dir.path(), "one.txt", "one.jsonl"), trace) << "as one process plays it";
  // The relay is stopped before its log is read, so the line for the ended game has been written
  // by then.
  relay.program.Signal(SIGTERM);
  relay.program.Await(20000);
  const std::string log = relay.program.Log();
  EXPECT_NE(log.find("relay: game " + code.substr(0, 4) + ".. ended after "), std::string::npos) << log;
  // Characters 0 to 11 are the id and character 12 is the dot, so the code proper starts at 13.
  // The line above has already found the first four characters of the id, which are all the log
  // may show.
  EXPECT_EQ(log.find(code.substr(0, 12)), std::string::npos) << "the log names the game by a part of its id alone";
  EXPECT_EQ(log.find(code.substr(13)), std::string::npos) << "and never its code";
}

// The guest's quit at 20000 ms ends the game for all three, and the watcher, which has no script,
// must then hold the same trace as the host.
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
  // The guest starts after the watcher is in place, since the guest's joining begins the game.
  ASSERT_TRUE(watcher.AwaitLog("waiting for its game to begin", 20000)) << watcher.Log();
  Player guest(Headless({"--join", relay.At(), code, "--script", (dir.path() / "guest.txt").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(60000), 0) << guest.Log();
  EXPECT_EQ(host.Await(60000), 0) << host.Log();
  EXPECT_EQ(watcher.Await(60000), 0) << watcher.Log();
  EXPECT_EQ(ReadFile(dir.path() / "watcher.jsonl"), ReadFile(dir.path() / "host.jsonl"));
}

// The stranger must be gone before the real guest starts, because the relay takes one guest for a
// game at a time and would turn the second away.
TEST(RelayGame, AWrongCodeThroughTheRelayIsLetGoAndTheRealGuestStillPlays) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  net_test::WriteFile(dir.path() / "host.txt", "500 tap Enter\n1500 tap V\n3000 tap KP8\n");
  net_test::WriteFile(dir.path() / "guest.txt", "4000 tap W\n6000 quit\n");
  Player host(Headless({"--host", "--relay-at", relay.At(), "--script", (dir.path() / "host.txt").string()}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  const std::string code = RelayedCodeIn(host.Log());
  // Changes the first character after the dot and leaves the id alone, so the relay still finds
  // the game and the mismatch lies in the code. Choosing between 'a' and 'b' makes sure the
  // character differs while the code keeps its form.
  const std::string wrong = code.substr(0, 13) + (code[13] == 'a' ? 'b' : 'a') + code.substr(14);
  Player stranger(Headless({"--join", relay.At(), wrong}), dir.path() / "stranger.log");
  EXPECT_NE(stranger.Await(60000), 0) << stranger.Log();
  Player guest(Headless({"--join", relay.At(), code, "--script", (dir.path() / "guest.txt").string()}),
               dir.path() / "guest.log");
  EXPECT_EQ(guest.Await(60000), 0) << guest.Log();
  EXPECT_EQ(host.Await(60000), 0) << host.Log();
}

// A stop signal ends the relay at once and cleanly: each game's line, then
// the signal's own exit; a host waiting through it is told, and ends.
TEST(RelayGame, AStoppedRelayEndsItsGamesAndTheirHostsAreTold) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  Player host(Headless({"--host", "--relay-at", relay.At()}), dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  relay.program.Signal(SIGINT);
  // Await tells a death by signal as the negated signal number, and SIGINT is 2.
  EXPECT_EQ(relay.program.Await(20000), -2) << relay.program.Log();
  // The last digit of the seconds is left open, so a game of up to nine seconds matches.
  EXPECT_NE(relay.program.Log().find(".. ended after 0:00:0"), std::string::npos) << relay.program.Log();
  EXPECT_NE(relay.program.Log().find("bytes relayed: the relay stopped"), std::string::npos) << relay.program.Log();
  EXPECT_EQ(host.Await(20000), net::kExitLost) << host.Log();
  EXPECT_NE(host.Log().find("the relay at " + relay.At() + " closed the game"), std::string::npos) << host.Log();
}

// Two kinds of failure are told apart by exit code: 2 for arguments that cannot work or a port
// that cannot be taken, and net::kExitRefused when the arguments are sound but no relay answers or
// the relay has no such game.
TEST(RelayGame, CommandLinesThatCannotMakeARelayedGame) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  // A free port with no listener, so a connection to it is refused.
  const std::string nobody = "127.0.0.1:" + std::to_string(net_test::FreeTcpPort());
  // Well formed, but no host has opened this game, so it gets past the check of its form and fails
  // at the relay.
  const std::string named = "abcdefghjkmn.abcde-fghjk";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string says;
  };
  // The third row asks for the port the running relay already holds. The last row's id has 11
  // letters where 12 are needed, so it is refused for its form although a relay is there to ask.
  const Case cases[] = {
      {{"--relay", "0"}, 2, "a TCP port, 1 to 65535"},
      {{"--relay", "--host"}, 2, "--relay runs a relay alone"},
      {{"--relay", std::to_string(relay.port), "--listen", "127.0.0.1"}, 2, "cannot listen on TCP port"},
      {{"--relay-at", "127.0.0.1"}, 2, "--relay-at goes with --host"},
      {{"--host", "--relay-at", "127.0.0.1", "--listen", "127.0.0.1"}, 2, "--relay-at and --listen cannot go together"},
      {{"--host", "--relay-at", "[::1"}, 2, "--relay-at [::1: not an address"},
      {{"--host", "--relay-at", nobody}, net::kExitRefused, "no relay answered at " + nobody},
      {{"--join", nobody, named}, net::kExitRefused, "cannot join: no relay answered at " + nobody},
      {{"--join", relay.At(), named}, net::kExitRefused, "has no game abcdefghjkmn (has its host started?)"},
      {{"--join", relay.At(), "abcdefghjkm.abcde-fghjk"}, 2, "not a game's code"},
  };
  for (const Case& c : cases) {
    Player p(Headless(c.args), dir.path() / "p.log");
    // Each row has at least two arguments, which args[1] relies on.
    EXPECT_EQ(p.Await(30000), c.code) << c.args[1] << p.Log();
    EXPECT_NE(p.Log().find(c.says), std::string::npos) << p.Log();
  }
}

// The relay in this process with small bounds, and sides of our own.
struct SmallRelay {
  // Listen runs on the test's thread before Serve gets its own, so a Side made right after
  // construction already has a listening port to connect to.
  explicit SmallRelay(net::RelayBounds bounds) : port(net_test::FreeTcpPort()), relay(bounds, {}) {
    std::string error;
    EXPECT_TRUE(relay.Listen(port, "127.0.0.1", error)) << error;
    thread = std::thread([this] { relay.Serve([this] { return stop.load(); }); });
  }
  // Serve asks for `stop` through the function it was given. The join must follow, because
  // destroying a std::thread that is still joinable ends the process, and because Serve uses
  // `relay` until it returns.
  ~SmallRelay() {
    stop = true;
    thread.join();
  }
  // Null when the connection itself fails; a side that connected but was then turned away comes
  // back as a socket that is, or soon will be, closed. That is why the tests check for null first
  // and then use ClosedWithin.
  std::unique_ptr<net::RelaySocket> Side(net::RelayRole role, const std::string& id = "abcdefghjkmn") {
    auto socket = std::make_unique<net::RelaySocket>();
    std::string error;
    if (!socket->Connect("127.0.0.1", port, id, role, 5000ms, error)) return nullptr;
    // One round of service before returning, so a quick answer from the relay can already show in
    // Closed() or Next().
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
  // Measured on the steady clock, so a change of the system's time cannot shorten or stretch the
  // wait. The last round may run past the deadline by its own 50 ms.
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!socket.Closed() && std::chrono::steady_clock::now() < until) socket.Service(50ms);
  return socket.Closed();
}

// Each bound is broken in turn by one side, and after each the sides that did nothing wrong must
// still be open. The order matters: places freed by one step are used by the next.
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
  // The first frame the host gets is the notice that side 1 joined. The second guest was turned
  // away without a notice, so the frame after this one must be the data.
  EXPECT_TRUE(host->Next()) << "the guest's joining";
  std::optional<std::vector<uint8_t>> data = host->Next();
  // The data may arrive later than the notice, so up to 40 rounds of 50 ms, about two seconds, are
  // allowed for it.
  for (int i = 0; !data && i < 40; ++i) {
    host->Service(50ms);
    data = host->Next();
  }
  EXPECT_EQ(data, (std::vector<uint8_t>{'D', 1, 1, 2, 3}));
  // A flood from one address: a few upgrades, the rest refused.
  std::vector<std::unique_ptr<net::RelaySocket>> flood;
  int upgraded = 0;
  // The sockets are kept in `flood` so that their connections go on counting against the address;
  // letting each go at the end of its round would free its place for the next.
  for (int i = 0; i < 12; ++i) {
    auto s = r.Side(net::RelayRole::Watcher, "nnnnnnnnnnnn");
    // A refused connection gives null, and one closed after its upgrade does not count either, so
    // the sum can be lower than the number of upgrades. It is checked as an upper limit.
    upgraded += s && !s->Closed() ? 1 : 0;
    flood.push_back(std::move(s));
  }
  // Of the address's six places the host and the guest hold two, which leaves four at most for the
  // flood.
  EXPECT_LE(upgraded, 6 - 2);
  // Gives back the flood's places, or the guest that comes again below might be refused for its
  // address.
  flood.clear();
  EXPECT_TRUE(host->Open() && guest->Open()) << "the game goes on";
  // 5000 bytes against the bound of 4096 for a frame.
  guest->Send(std::vector<uint8_t>(5000, 7));
  guest->Service(50ms);
  EXPECT_TRUE(ClosedWithin(*guest, 10s)) << "a frame too big";
  // The guest's place in the game is free again now that the first guest is closed.
  auto again = r.Side(net::RelayRole::Guest);
  ASSERT_TRUE(again);
  // Each frame is within the size bound, so it is the rate that is broken: 20 frames of 4000 are
  // 80000 bytes, twice the burst of 40000, and at 20000 bytes a second the 10 ms rounds refill
  // little of it.
  for (int i = 0; i < 20 && !again->Closed(); ++i) {
    again->Send(std::vector<uint8_t>(4000, 7));
    again->Service(10ms);
  }
  EXPECT_TRUE(ClosedWithin(*again, 10s)) << "more bytes a second than the bucket";
  EXPECT_TRUE(host->Open()) << "the host's game stays";
}

// The host is connected but sends nothing for longer than the one second of `idle`. The guest that
// comes afterwards is closed as well, which shows that the id was forgotten along with the game.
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

// Between a guest and the relay: it carries the TCP stream each way late
// by `delayMs`, holds everything while the line is cut, and can flip one
// bit of the guest's `flipFrame`th WebSocket message (its payload, which
// the guest's mask leaves where it is), as a relay that alters would.
class LineToTheRelay {
 public:
  LineToTheRelay(uint16_t relayPort, int delayMs, int flipFrame)
      : port(net_test::FreeTcpPort()), relayPort_(relayPort), delay_(delayMs), flipFrame_(flipFrame) {
    // The socket is bound and listening before the thread starts, so the guest may connect as soon
    // as the constructor returns. SO_REUSEADDR lets the port be bound while an earlier connection
    // on it lingers in TIME_WAIT.
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = Loopback(port);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    listen(listener_, 1);
    thread_ = std::thread([this] { Run(); });
  }
  // The thread is joined before the descriptors are closed, as Run uses them and sets two of them.
  // One that was never opened is still -1 and is skipped.
  ~LineToTheRelay() {
    stop_ = true;
    thread_.join();
    for (const int fd : {listener_, guest_, relay_})
      if (fd >= 0) close(fd);
  }
  // Stops the giving and not the taking: bytes that arrive during the cut are queued with their
  // due times, and those overdue go out at once, in order, when the line is whole again.
  void Cut(bool cut) { cut_ = cut; }
  bool Flipped() const { return flipped_; }
  uint16_t port;

 private:
  using Clock = std::chrono::steady_clock;
  // The delay is the same for every chunk, so the front of a queue is the first to fall due and
  // Give need look no further.
  struct Chunk {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
  };
  static sockaddr_in Loopback(uint16_t p) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(p);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // Serves a single guest: it waits for one connection, makes its own to the relay, and then moves
  // chunks both ways. The loop ends when both streams have ended and both queues are empty, or on
  // `stop_`.
  void Run() {
    pollfd p{listener_, POLLIN, 0};
    // A wait of 50 ms at a time lets the destructor end the thread even if no guest ever connects.
    while (!stop_ && poll(&p, 1, 50) <= 0) {
    }
    if (stop_) return;
    guest_ = accept(listener_, nullptr, nullptr);
    relay_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = Loopback(relayPort_);
    if (connect(relay_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return;
    // A side that ends its stream has what it sent delivered, then the end.
    bool guestOpen = true, relayOpen = true;
    while (!stop_ && (guestOpen || relayOpen || !toRelay_.empty() || !toGuest_.empty())) {
      // poll ignores an entry whose descriptor is -1. An ended stream left in would report itself
      // readable each time and keep the loop spinning.
      pollfd fds[2] = {{guestOpen ? guest_ : -1, POLLIN, 0}, {relayOpen ? relay_ : -1, POLLIN, 0}};
      // The short wait is needed because a queued chunk falls due by time alone, with no new bytes
      // to wake the poll.
      poll(fds, 2, 5);
      // Once a side is closed, the && skips Take, so its descriptor is not read again.
      guestOpen = guestOpen && Take(fds[0], guest_, toRelay_, true);
      relayOpen = relayOpen && Take(fds[1], relay_, toGuest_, false);
      Give(toRelay_, relay_);
      Give(toGuest_, guest_);
      // The end is passed on after the queue has drained, and for this direction alone; the other
      // may still carry bytes.
      if (!guestOpen && toRelay_.empty()) shutdown(relay_, SHUT_WR);
      if (!relayOpen && toGuest_.empty()) shutdown(guest_, SHUT_WR);
    }
  }
  // True means the stream goes on, also when there was nothing to read; false means it ended or
  // failed. The flip is made before the chunk is queued, while the bytes are still at hand.
  bool Take(const pollfd& p, int fd, std::deque<Chunk>& queue, bool fromGuest) {
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return true;
    uint8_t buffer[16384];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    std::vector<uint8_t> bytes(buffer, buffer + n);
    if (fromGuest) Watch(bytes);
    queue.push_back({Clock::now() + std::chrono::milliseconds(delay_), std::move(bytes)});
    return true;
  }
  void Give(std::deque<Chunk>& queue, int fd) {
    while (!cut_ && !queue.empty() && queue.front().due <= Clock::now()) {
      const std::vector<uint8_t>& b = queue.front().bytes;
      // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and end the
      // whole test process.
      if (send(fd, b.data(), b.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(b.size())) return;
      queue.pop_front();
    }
  }
  // The guest's bytes after its upgrade are masked WebSocket frames.
  void Watch(std::vector<uint8_t>& bytes) {
    // The upgrade request ends with an empty line, CR LF CR LF. `tail_` keeps the last four bytes
    // as one number, across calls, so the end is found even when two reads split it.
    for (uint8_t& byte : bytes) {
      if (!upgraded_) {
        tail_ = tail_ << 8 | byte;
        upgraded_ = tail_ == 0x0d0a0d0a;
        continue;
      }
      Frame(byte);
    }
  }
  // Takes one byte at a time, since reads do not follow frame borders. `header_` gathers the
  // payload too, so its size is the position within the frame: up to `need_` is header, beyond it
  // payload.
  void Frame(uint8_t& byte) {
    header_.push_back(byte);
    if (header_.size() == 2) {
      const uint8_t len = header_[1] & 0x7f;
      // Two bytes, then an extended length of two or eight bytes when the short one reads 126 or
      // 127, then the four bytes of the mask. A payload of 200 gives 126, so `need_` is 2 + 2 + 4
      // = 8.
      need_ = 2 + (len == 126 ? 2 : len == 127 ? 8 : 0) + 4;
      length_ = len < 126 ? len : 0;
      return;
    }
    if (header_.size() < 2 || header_.size() <= need_) {
      // Builds the extended length from the bytes before the mask, high byte first. With `need_`
      // at 8, bytes 3 and 4 are taken: 0x00 and 0xC8 make 200. With `need_` at 6 no byte
      // qualifies.
      if (header_.size() > 2 && header_.size() + 4 <= need_) length_ = length_ << 8 | byte;
      // A frame without payload ends with its mask; no payload byte will come to end it below.
      if (header_.size() == need_ && length_ == 0) NextFrame();
      return;
    }
    // A payload byte: the flip goes into the message's last one.
    if (++payload_ == length_) {
      // Frames with a payload are counted whatever their opcode; empty ones are not.
      if (++frames_ == flipFrame_) {
        // Changes the queued byte in place and leaves the length alone, so the frame itself stays
        // well formed and the damage is in the message.
        byte ^= 0x10;
        flipped_ = true;
      }
      NextFrame();
    }
  }
  void NextFrame() {
    header_.clear();
    need_ = 2;
    length_ = 0;
    payload_ = 0;
  }

  uint16_t relayPort_;
  int delay_, flipFrame_;
  int listener_ = -1, guest_ = -1, relay_ = -1;
  // Shared between the test's thread and Run's, hence atomic. The queues and the frame state below
  // belong to Run's thread alone.
  std::atomic<bool> stop_{false}, cut_{false}, flipped_{false};
  std::deque<Chunk> toRelay_, toGuest_;
  bool upgraded_ = false;
  uint32_t tail_ = 0;
  std::vector<uint8_t> header_;
  std::size_t need_ = 2;
  uint64_t length_ = 0, payload_ = 0;
  int frames_ = 0;
  std::thread thread_;
};

// A game that lasts, through a line that alters a message and goes dead
// for a while: the altered message is dropped (it does not open), what
// the line held comes late, and the game goes on to the same end on both.
TEST(RelayGame, AnAlteredMessageAndADeadLineThroughTheRelayChangeNothing) {
  ScratchDirectory dir("fudbal-relay");
  RelayProgram relay(dir.path());
  // 40 ms each way, and the guest's 60th message is altered. The host connects to the relay
  // directly, so the guest's side alone suffers.
  LineToTheRelay line(relay.port, 40, 60);
  std::string taps = "500 tap Enter\n1500 tap V\n", guestTaps;
  // Taps every 500 ms keep both sides sending throughout, the host 250 ms after the guest: W at
  // 3000, KP8 at 3250. The last pair, 24000 and 24250, comes before the quit at 25000.
  for (int ms = 3000; ms <= 24000; ms += 500) {
    taps += std::to_string(ms + 250) + " tap KP8\n";
    guestTaps += std::to_string(ms) + " tap W\n";
  }
  net_test::WriteFile(dir.path() / "host.txt", taps);
  net_test::WriteFile(dir.path() / "guest.txt", guestTaps + "25000 quit\n");
  Player host(Headless({"--host", "--relay-at", relay.At(), "--script", (dir.path() / "host.txt").string(), "--trace",
                        (dir.path() / "host.jsonl").string()}),
              dir.path() / "host.log");
  ASSERT_TRUE(host.AwaitLog("waiting for the other player", 10000)) << host.Log();
  Player guest(Headless({"--join", "127.0.0.1:" + std::to_string(line.port), RelayedCodeIn(host.Log()), "--script",
                         (dir.path() / "guest.txt").string(), "--trace", (dir.path() / "guest.jsonl").string()}),
               dir.path() / "guest.log");
  ASSERT_TRUE(host.AwaitLog("playing with", 20000)) << host.Log();
  // The cut starts about two seconds after play begins and lasts 4.5 seconds, so it falls in the
  // middle of a 25-second script.
  std::this_thread::sleep_for(2000ms);
  line.Cut(true);
  std::this_thread::sleep_for(4500ms);
  line.Cut(false);
  EXPECT_EQ(guest.Await(120000), 0) << guest.Log();
  EXPECT_EQ(host.Await(120000), 0) << host.Log();
  // Shows that the 60th message was reached; otherwise the game might have ended well with nothing
  // altered.
  EXPECT_TRUE(line.Flipped());
  // The leading space matters: without it, "10 packets dropped" would match as well.
  EXPECT_EQ(host.Log().find(" 0 packets dropped"), std::string::npos) << "the altered message was dropped\n"
                                                                      << host.Log();
  const std::string trace = ReadFile(dir.path() / "host.jsonl");
  EXPECT_NE(trace.find("{\"ev\":\"end\",\"ms\":25000,\"code\":0}"), std::string::npos) << trace.substr(0, 300);
  EXPECT_EQ(ReadFile(dir.path() / "guest.jsonl"), trace);
}

}  // namespace
