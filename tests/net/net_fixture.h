// For the tests of whole network games: UDP ports of the tests' own range,
// two (or more) copies of the program run as players, and a relay that
// carries their datagrams through a bad network.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

// A UDP port of 27700..27799 that nothing holds now and no other test
// process has taken, a different one at each call of this process.
uint16_t FreeUdpPort();
// Whether `port` is this process's for its tests: no other test program
// takes it while this one runs.
bool ClaimPort(uint16_t port);
// A TCP port of 28300..28399 (the relay's tests'), the same way.
uint16_t FreeTcpPort();
// A UDP port of 28400..28499 (the rejoin tests'), the same way.
uint16_t FreeRejoinPort();

// One copy of the program, its output and errors in a log; killed with the
// object if it is still running.
class Player {
 public:
  Player(const std::vector<std::string>& args, const std::filesystem::path& log,
         const std::vector<std::string>& environment = {});
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player();

  // Its exit code once it has ended; -1 (and it is killed) when it has not
  // within `ms`, -2 when it ended on a signal.
  int Await(int ms);
  // Waits until its log holds `text`, at most `ms`.
  bool AwaitLog(const std::string& text, int ms) const;
  std::string Log() const;
  void Signal(int signal) const;

 private:
  pid_t pid_ = 0;  // 0 once it has ended
  int ended_ = -1;
  std::filesystem::path log_;
};

// The game's code a host's log tells ("the game's code is xxxxx-xxxxx"),
// or "" when it has told none.
std::string CodeIn(const std::string& log);

// Whether ::1 can be had here.
bool HasIpv6Loopback();

// The arguments of a headless player with the built data.
std::vector<std::string> Headless(std::vector<std::string> args);

// Carries datagrams between whoever sends to its port (the guest) and a
// port on 127.0.0.1 (the host), each one late by delay +- jitter ms (so
// that they overtake one another), a share of them lost and a share sent
// twice (the second copy as late again as the first).
class Relay {
 public:
  struct Options {
    int delayMs = 100;
    int jitterMs = 30;
    double lossShare = 0.05;
    double duplicateShare = 0;
    uint32_t seed = 1;
  };
  Relay(uint16_t port, uint16_t hostPort, Options options);
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;
  ~Relay();

  // From now on nothing gets through either way: the line is cut.
  void Cut() { cut_ = true; }
  // And the line is back.
  void Restore() { cut_ = false; }
  // Sends `bytes` to the host as if the guest had: from the relay's own
  // socket, the address the host knows the guest by.
  void SendToHostAsGuest(std::vector<uint8_t> bytes);
  uint64_t Carried() const { return carried_; }
  uint64_t Lost() const { return lost_; }

 private:
  void Run(uint16_t port, uint16_t hostPort, Options options);

  std::atomic<bool> stop_{false}, cut_{false};
  std::atomic<uint64_t> carried_{0}, lost_{0};
  std::mutex forgedMutex_;
  std::vector<std::vector<uint8_t>> forged_;
  std::thread thread_;
};

// Sends `bytes` from a socket of its own to 127.0.0.1:port, or [::1]:port.
void SendDatagram(uint16_t port, const std::vector<uint8_t>& bytes, bool ipv6 = false);

}  // namespace net_test
