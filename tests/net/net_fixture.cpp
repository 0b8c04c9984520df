/*
 * Runs the program as child processes and stands between them on the network. A port is probed
 * with bind and then locked against other test programs; a Player is followed through its log file
 * and its exit code. A Relay's own thread owns both sockets and the queue of delayed datagrams,
 * and the test reaches it through atomics and one locked list.
 */
#include "net/net_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "net/ipv6_bridge.h"
#include "support/xvfb.h"

namespace net_test {
namespace {

using SteadyClock = std::chrono::steady_clock;

// With port 0 the socket is returned unbound, and the system gives it a port at its first send.
int BoundSocket(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = net::LoopbackAddress(port);
  if (port == 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

// Test programs run side by side, and a port found free may be taken by
// another before its host binds it: each port a test takes is locked for
// the life of its process (the lock file's descriptor is kept open), and
// the others pass it by.
bool ClaimPort(uint16_t port) {
  static const std::string folder = [] {
    const std::string f = "/tmp/fudbal-test-ports";
    mkdir(f.c_str(), 0777);
    return f;
  }();
  const std::string name = folder + "/" + std::to_string(port);
  // Close-on-exec keeps the players started later from inheriting the descriptor, and with it the
  // lock, beyond this process's life.
  const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return true;  // nowhere to lock: bind's word alone
  // Each open has a lock of its own, so a second claim of the same port fails in this process too.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  close(fd);
  return false;
}

static uint16_t FreePort(int type, uint16_t first) {
  // Starting from the process number spreads programs over the range: 1234 * 7 % 100 is 38, so the
  // first UDP port tried is 27738. The three ranges share this counter.
  static int next = static_cast<int>(getpid() * 7 % 100);
  for (int tries = 0; tries < 100; ++tries) {
    const uint16_t port = static_cast<uint16_t>(first + next++ % 100);
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    close(fd);
    // The probe is closed by now, so the lock is what keeps other test programs off the port until
    // a player binds it.
    if (free && ClaimPort(port)) return port;
  }
  return 0;
}

uint16_t FreeUdpPort() { return FreePort(SOCK_DGRAM, 27700); }
uint16_t FreeTcpPort() { return FreePort(SOCK_STREAM, 28300); }
uint16_t FreeRejoinPort() { return FreePort(SOCK_DGRAM, 28400); }

std::string CodeIn(const std::string& log) {
  const std::string says = "the game's code is ";
  const std::size_t at = log.find(says);
  if (at == std::string::npos) return "";
  // Five characters, a hyphen and five more; a log that ends sooner gives a shorter string.
  return log.substr(at + says.size(), 11);
}

bool HasIpv6Loopback() {
  const int fd = socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

std::vector<std::string> Headless(std::vector<std::string> args) {
  args.insert(args.begin(), {FUDBAL_BINARY, "--headless", "--data", FUDBAL_DATA_DIR});
  return args;
}

Player::Player(const std::vector<std::string>& args, const std::filesystem::path& log,
               const std::vector<std::string>& environment)
    : log_(log) {
  std::vector<std::string> env = environment;
  env.push_back("FUDBAL_NET_STATS=1");
  pid_ = xvfb::StartProgram(args, env, log.string());
}

Player::~Player() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    xvfb::AwaitExit(pid_, 5000);
  }
}

// Once reaped, its number is the system's to give again: it is never
// signalled after that (the destructor's kill would hit another process).
int Player::Await(int ms) {
  // Already reaped: a later call gives the same result without waiting.
  if (pid_ <= 0) return ended_;
  const std::optional<int> status = xvfb::AwaitExit(pid_, ms);
  if (!status) {
    kill(pid_, SIGKILL);
    xvfb::AwaitExit(pid_, 5000);
  }
  pid_ = 0;
  // An exit with 12 gives 12. After a timeout the status of the kill is not used, so the result is
  // -1 and not -2.
  ended_ = !status ? -1 : WIFEXITED(*status) ? WEXITSTATUS(*status) : -2;
  return ended_;
}

bool Player::AwaitLog(const std::string& text, int ms) const {
  const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
  // The whole log is read each time, so text written before the call counts, and it is looked for
  // at least once even when `ms` is 0.
  while (Log().find(text) == std::string::npos) {
    if (SteadyClock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string Player::Log() const {
  std::ifstream in(log_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Player::Signal(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

// The thread uses the other members at once, so `thread_` has to stay the last one declared:
// members are built in that order.
Relay::Relay(uint16_t port, uint16_t hostPort, Options options)
    : thread_([this, port, hostPort, options] { Run(port, hostPort, options); }) {}

Relay::~Relay() {
  // Run looks at this flag on each turn, and its poll waits 1 ms at most, so the join is short.
  stop_ = true;
  thread_.join();
}

void Relay::Run(uint16_t port, uint16_t hostPort, Options options) {
  // guestSide faces the guest (who sends to `port`), hostSide the host.
  const int guestSide = BoundSocket(port);
  const int hostSide = BoundSocket(0);
  const sockaddr_in host = net::LoopbackAddress(hostPort);
  sockaddr_in guest{};
  bool knowGuest = false;
  std::mt19937 random(options.seed);
  // A delay of 50 with jitter 15 draws 35 to 65 ms. The jitter must not be negative, or the range
  // is upside down.
  std::uniform_int_distribution<int> late(options.delayMs - options.jitterMs, options.delayMs + options.jitterMs);
  std::bernoulli_distribution lose(options.lossShare);
  std::bernoulli_distribution twice(options.duplicateShare);
  struct Datagram {
    bool toHost;
    std::vector<uint8_t> bytes;
  };
  // Ordered by due time, which is how a later datagram overtakes an earlier one; equal times keep
  // their order of arrival.
  std::multimap<SteadyClock::time_point, Datagram> pending;
  std::vector<uint8_t> buffer(65536);
  while (!stop_) {
    pollfd fds[2] = {{guestSide, POLLIN, 0}, {hostSide, POLLIN, 0}};
    // The short timeout lets delayed datagrams go out on time when nothing arrives.
    poll(fds, 2, 1);
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n =
          recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n < 0) continue;
      if (i == 0) {
        // Replies go to whoever sent to `port` last, and the address is learnt even while the line
        // is cut.
        guest = from;
        knowGuest = true;
      }
      if (cut_ || lose(random)) {
        ++lost_;
        continue;
      }
      const auto due = SteadyClock::now() + std::chrono::milliseconds(late(random));
      const Datagram d{i == 0, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)};
      // If the first is 60 ms late and the second draw is 30, the copy goes out after 90 ms.
      if (twice(random)) pending.emplace(due + std::chrono::milliseconds(late(random)), d);
      pending.emplace(due, d);
    }
    {
      // These skip the delay, the loss and the cut, and are not counted as carried.
      const std::lock_guard lock(forgedMutex_);
      for (const std::vector<uint8_t>& f : forged_) {
        sendto(hostSide, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
      }
      forged_.clear();
    }
    while (!pending.empty() && pending.begin()->first <= SteadyClock::now()) {
      const Datagram& d = pending.begin()->second;
      // Checked again when due: what was queued before a cut is dropped if its time comes during
      // it.
      if (!cut_ && (d.toHost || knowGuest)) {
        const sockaddr_in& to = d.toHost ? host : guest;
        sendto(d.toHost ? hostSide : guestSide, d.bytes.data(), d.bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++carried_;
      }
      pending.erase(pending.begin());
    }
  }
  close(guestSide);
  close(hostSide);
}

void Relay::SendToHostAsGuest(std::vector<uint8_t> bytes) {
  // Only queued here, because the relay's thread alone uses the socket; it goes out on that
  // thread's next turn.
  const std::lock_guard lock(forgedMutex_);
  forged_.push_back(std::move(bytes));
}

void SendDatagram(uint16_t port, const std::vector<uint8_t>& bytes, bool ipv6) {
  const int fd = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  if (ipv6) {
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_port = htons(port);
    to.sin6_addr = in6addr_loopback;
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } else {
    const sockaddr_in to = net::LoopbackAddress(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  close(fd);
}

}  // namespace net_test
