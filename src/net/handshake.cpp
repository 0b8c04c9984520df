#include "net/handshake.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "net/lockstep.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRoundTrips = 5;
constexpr milliseconds kPatience(5000);  // for an answer, as in the game
constexpr milliseconds kLook(50);

[[noreturn]] void End(int code, const std::string& message) {
  std::fprintf(stderr, "fudbal: %s\n", message.c_str());
  throw pc::ProgramExit{code};
}

// Takes messages until one is `want` (or `also`), or `kPatience`.
Message Await(EnetLink& link, run::HostFront& front, MessageType want, EnetLink::TimePoint since,
              const std::function<void(const Message&)>& besides = {}, MessageType also = MessageType::Refuse) {
  std::optional<Message> got;
  while (!got) {
    // The game's first messages may follow in the same breath: they stay
    // for the game.
    link.ServiceUntil(
        kLook,
        [&](const Message& m) {
          if (m.type == want || m.type == also || m.type == MessageType::Refuse || m.type == MessageType::Bye) {
            got = m;
          } else if (besides) {
            besides(m);
          }
        },
        [&got] { return got.has_value(); });
    if (got) break;
    if (!front.KeepWaiting()) throw pc::ProgramExit{0};
    if (link.Lost()) End(kExitLost, "the connection to the other player was lost before the game began");
    if (SteadyClock::now() - std::max(since, link.LastHeard()) > kPatience) {
      End(kExitLost, "the other player has not answered for 5 seconds");
    }
  }
  return *got;
}

Message Hello(MessageType type, const Identity& me) {
  Message m;
  m.type = type;
  m.version = me.version;
  m.build = me.build;
  return m;
}

// Round trips of Ping and Pong; the worst of them, in ms.
double WorstRoundTrip(EnetLink& link, run::HostFront& front, double& median) {
  std::vector<double> trips;
  for (int i = 1; i <= kRoundTrips; ++i) {
    Message ping;
    ping.type = MessageType::Ping;
    ping.number = static_cast<uint64_t>(i);
    const auto sent = SteadyClock::now();
    link.Send(ping);
    link.Flush();
    Message pong;
    do {
      pong = Await(link, front, MessageType::Pong, sent);
    } while (pong.number != ping.number);
    trips.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count());
  }
  std::sort(trips.begin(), trips.end());
  median = trips[trips.size() / 2];
  return trips.back();
}

// The first word of the first caller who is a player. A watcher who calls
// before the other player waits aside for the game, and the host waits on.
Message AwaitPlayersHello(EnetLink& link, run::HostFront& front) {
  for (;;) {
    while (!link.AwaitPlayer(SteadyClock::now() + kLook)) {
      if (!front.KeepWaiting()) throw pc::ProgramExit{0};
    }
    const Message first = Await(link, front, MessageType::Hello, SteadyClock::now(), {}, MessageType::Watch);
    if (first.type != MessageType::Watch) return first;
    link.SetAsideWatcher(first);
  }
}

}  // namespace

std::string Describe(const std::string& version, const std::string& build) {
  return "fudbal " + version + " (build " + build + ")";
}

Agreement HostGame(EnetLink& link, uint16_t port, const Identity& me, run::HostFront& front) {
  std::string error;
  if (!link.Listen(port, error)) End(kExitRefused, error);
  const std::string waiting = "waiting for the other player on UDP port " + std::to_string(port);
  std::fprintf(stderr, "fudbal: %s\n", waiting.c_str());
  front.ShowStatus(waiting);
  const Message hello = AwaitPlayersHello(link, front);
  if (hello.type != MessageType::Hello || hello.magic != kProtocolMagic || hello.version != me.version ||
      hello.build != me.build) {
    link.Send(Hello(MessageType::Refuse, me));
    link.Close(milliseconds(1000));
    End(kExitRefused, "refused a player with " + Describe(hello.version, hello.build) + ": this is " +
                          Describe(me.version, me.build));
  }
  Agreement a;
  double median = 0;
  a.worstRoundTripMs = WorstRoundTrip(link, front, median);
  a.ticks = DelayTicks(a.worstRoundTripMs);
  a.delayMs = TicksToMs(a.ticks);
  Message start;
  start.type = MessageType::Start;
  start.number = static_cast<uint64_t>(a.delayMs);
  link.Send(start);
  link.Flush();
  // The guest powers on when the word arrives: half a round trip from now.
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(median / 2));
  return a;
}

Agreement JoinGame(EnetLink& link, const PeerAddress& to, const Identity& me, run::HostFront& front, bool watch) {
  std::string error;
  front.ShowStatus("joining " + to.host);
  if (!link.Connect(to, kPatience, error)) End(kExitRefused, "cannot join: " + error);
  link.Send(Hello(watch ? MessageType::Watch : MessageType::Hello, me));
  link.Flush();
  // A watcher may come before the second player: it is told what it waits for.
  if (watch) std::fprintf(stderr, "fudbal: connected to %s, waiting for its game to begin\n", link.PeerName().c_str());
  const Message start = Await(link, front, MessageType::Start, SteadyClock::now(), [&link](const Message& m) {
    if (m.type != MessageType::Ping) return;
    Message pong = m;
    pong.type = MessageType::Pong;
    link.Send(pong);
    link.Flush();
  });
  if (start.type == MessageType::Bye) {
    if (start.reason == ByeReason::Busy) {
      End(kExitRefused, "the game at " + link.PeerName() + (watch ? " takes no more watchers" : " has its two players"));
    }
    End(kExitLost, "the other player's game ended before it began");
  }
  if (start.type == MessageType::Refuse) {
    End(kExitRefused, "the game at " + link.PeerName() + " refused to play: it is " +
                          Describe(start.version, start.build) + ", this is " + Describe(me.version, me.build));
  }
  Agreement a;
  a.delayMs = static_cast<int64_t>(std::min<uint64_t>(start.number, 10000));
  a.ticks = static_cast<int>(std::llround(static_cast<double>(a.delayMs) / static_cast<double>(TicksToMs(1))));
  return a;
}

}  // namespace net
