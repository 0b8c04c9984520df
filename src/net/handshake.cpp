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

constexpr std::size_t kRoundTrips = 5;
// A ping unanswered this long was lost; after this many the other side is
// given up.
constexpr milliseconds kPingPatience(1000);
constexpr uint64_t kMostPings = 20;
constexpr milliseconds kPatience(5000);  // for an answer, as in the game
// A caller with the code has this long to say who it is: long enough for
// any network, short enough that the real player behind it is still
// waiting when its turn comes.
constexpr milliseconds kFirstWordPatience(2000);
// A guest started a little before its host finds it.
constexpr milliseconds kConnectPatience(10000);
constexpr milliseconds kLook(50);

[[noreturn]] void End(int code, const std::string& message) {
  std::fprintf(stderr, "fudbal: %s\n", message.c_str());
  throw pc::ProgramExit{code};
}

// Takes messages until one is `want` (or `also`), or `kPatience`.
Message Await(Link& link, const Waiting& waiting, MessageType want, Link::TimePoint since,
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
    if (!waiting.keep()) throw pc::ProgramExit{0};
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

// A pong to ping `number`, sent unsequenced, in ms; nothing when none
// came within kPingPatience (lost: it is not counted).
std::optional<double> TimedPing(Link& link, const Waiting& waiting, uint64_t number) {
  Message ping;
  ping.type = MessageType::Ping;
  ping.number = number;
  const auto sent = SteadyClock::now();
  link.SendUnsequenced(ping);
  link.Flush();
  bool back = false;
  while (!back && SteadyClock::now() - sent < kPingPatience) {
    link.ServiceUntil(
        kLook,
        [&back, number](const Message& m) { back = back || (m.type == MessageType::Pong && m.number == number); },
        [&back] { return back; });
    if (!waiting.keep()) throw pc::ProgramExit{0};
    if (link.Lost()) End(kExitLost, "the connection to the other player was lost before the game began");
  }
  if (!back) return std::nullopt;
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count();
}

// Round trips of Ping and Pong, in ms: their median and the median of
// their deviations from it. A lost ping is not counted, so that no resend
// of ENet's chooses the delay.
void TimeRoundTrips(Link& link, const Waiting& waiting, Agreement& a) {
  std::vector<double> trips;
  for (uint64_t n = 1; trips.size() < kRoundTrips; ++n) {
    if (n > kMostPings) End(kExitLost, "the other player answered too few of 20 pings before the game");
    if (const std::optional<double> ms = TimedPing(link, waiting, n)) trips.push_back(*ms);
  }
  std::sort(trips.begin(), trips.end());
  a.roundTripMs = trips[trips.size() / 2];
  std::vector<double> deviations;
  for (const double t : trips) deviations.push_back(std::abs(t - a.roundTripMs));
  std::sort(deviations.begin(), deviations.end());
  a.spreadMs = deviations[deviations.size() / 2];
}

// What the caller taken as the player says first, or nothing when it is
// gone or silent for kFirstWordPatience.
std::optional<Message> FirstWord(Link& link, const Waiting& waiting) {
  const auto until = SteadyClock::now() + kFirstWordPatience;
  std::optional<Message> got;
  while (!got && !link.Lost() && SteadyClock::now() < until) {
    link.ServiceUntil(
        kLook, [&got](const Message& m) { got = m; }, [&got] { return got.has_value(); });
    if (!waiting.keep()) throw pc::ProgramExit{0};
  }
  return got;
}

bool SameGame(const Message& m, const Identity& me) {
  return m.magic == kProtocolMagic && m.version == me.version && m.build == me.build;
}

// A caller that is not a player of this game goes, told as little as
// possible: that it is not this game (a refusal that names nothing).
void TurnAway(Link& link, const char* why) {
  Message refuse;
  refuse.type = MessageType::Refuse;
  link.Send(refuse);
  link.LetGo();
  std::fprintf(stderr, "fudbal: turned away a caller %s; still waiting for the other player\n", why);
}

// The first word of the first caller who is a player of this game. A
// watcher who calls before the other player waits aside for the game; a
// caller who says nothing or runs another build is let go; and the host
// waits on.
Message AwaitPlayersHello(Link& link, const Waiting& waiting, const Identity& me) {
  for (;;) {
    while (!link.AwaitPlayer(SteadyClock::now() + kLook)) {
      if (!waiting.keep()) throw pc::ProgramExit{0};
    }
    const std::optional<Message> first = FirstWord(link, waiting);
    if (!first) {
      link.LetGo();
      std::fprintf(stderr, "fudbal: let go a caller who said nothing; still waiting for the other player\n");
    } else if (first->type == MessageType::Rejoin) {
      TurnAway(link, "who asked to come back to a game not yet begun");
    } else if ((first->type != MessageType::Hello && first->type != MessageType::Watch) || !SameGame(*first, me)) {
      TurnAway(link, "with another version or build of fudbal");
    } else if (first->type == MessageType::Watch) {
      link.SetAsideWatcher(*first);
    } else {
      return *first;
    }
  }
}

// The game so far, up to the host's word on this side's own.
Resumption AwaitResumption(Link& link, const Waiting& waiting, const std::function<void(const Message&)>& besides) {
  Resumption r;
  r.own = Await(link, waiting, MessageType::Resume, SteadyClock::now(), [&](const Message& m) {
    if (m.type == MessageType::Input) {
      r.history.push_back(m);
    } else {
      besides(m);
    }
  });
  if (r.own.type != MessageType::Resume) End(kExitLost, "the other player's game ended before this one was back in it");
  std::fprintf(stderr, "fudbal: back in the game; the host has this side's word up to %lld ms of play\n",
               static_cast<long long>(r.own.horizonMs));
  return r;
}

// Where the other player finds the game: this machine, or the relay.
std::string JoinAddress(const Hosting& hosting) {
  const std::string host = hosting.listen
                               ? (hosting.listen->ipv6 ? "[" + hosting.listen->host + "]" : hosting.listen->host)
                               : ThisMachinesAddress();
  return host + ":" + std::to_string(hosting.port);
}

std::string JoinLine(const Hosting& hosting) { return "fudbal --join " + JoinAddress(hosting) + " " + hosting.code; }

}  // namespace

std::string Describe(const std::string& version, const std::string& build) {
  return "fudbal " + version + " (build " + build + ")";
}

Agreement HostGame(Link& link, const Hosting& hosting, const Identity& me, const Waiting& waiting) {
  std::string error;
  if (!link.Listen(hosting.port, hosting.listen, error)) End(kExitRefused, error);
  const std::string join = JoinLine(hosting);
  std::fprintf(stderr, "fudbal: the game's code is %s; the other player joins with\n  %s\n", hosting.code.c_str(),
               join.c_str());
  if (hosting.relayed) {
    std::fprintf(stderr, "  or on a page of fudbal's site: #join=%s@%s\n", hosting.code.c_str(),
                 JoinAddress(hosting).c_str());
    std::fprintf(stderr, "fudbal: waiting for the other player through the relay\n");
  } else {
    if (const std::string page = link.PageAddress(); !page.empty()) {
      std::fprintf(stderr, "fudbal: or opens in a browser\n  %s#join=%s\nfudbal: a watcher opens %s#watch=%s\n",
                   page.c_str(), hosting.code.c_str(), page.c_str(), hosting.code.c_str());
    }
    std::fprintf(stderr, "fudbal: waiting for the other player on UDP port %u\n", hosting.port);
  }
  waiting.front.ShowStatus("waiting for the other player: " + join);
  AwaitPlayersHello(link, waiting, me);
  Agreement a;
  TimeRoundTrips(link, waiting, a);
  a.ticks = DelayTicks(a.roundTripMs, a.spreadMs);
  a.delayMs = TicksToMs(a.ticks);
  Message start;
  start.type = MessageType::Start;
  start.number = static_cast<uint64_t>(a.delayMs);
  link.Send(start);
  link.Flush();
  // The guest powers on when the word arrives: half a round trip from now.
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(a.roundTripMs / 2));
  return a;
}

Agreement JoinGame(Link& link, const PeerAddress& to, const Identity& me, const Waiting& waiting, Calling calling) {
  const bool watch = calling == Calling::Watch;
  std::string error;
  waiting.front.ShowStatus("joining " + to.host);
  std::fprintf(stderr, "fudbal: calling %s:%u\n", to.ipv6 ? ("[" + to.host + "]").c_str() : to.host.c_str(), to.port);
  if (!link.Connect(to, kConnectPatience, waiting.keep, error)) {
    if (!waiting.keep()) throw pc::ProgramExit{0};
    End(kExitRefused, "cannot join: " + error);
  }
  link.Send(Hello(watch                        ? MessageType::Watch
                  : calling == Calling::Rejoin ? MessageType::Rejoin
                                               : MessageType::Hello,
                  me));
  link.Flush();
  // A watcher may come before the second player: it is told what it waits for.
  if (watch) std::fprintf(stderr, "fudbal: connected to %s, waiting for its game to begin\n", link.PeerName().c_str());
  const auto answerPings = [&link](const Message& m) {
    if (m.type != MessageType::Ping) return;
    Message pong = m;
    pong.type = MessageType::Pong;
    link.SendUnsequenced(pong);
    link.Flush();
  };
  const Message start = Await(link, waiting, MessageType::Start, SteadyClock::now(), answerPings);
  if (start.type == MessageType::Bye) {
    if (start.reason == ByeReason::Busy) {
      End(kExitRefused,
          "the game at " + link.PeerName() + (watch ? " takes no more watchers" : " has its two players"));
    }
    End(kExitLost, "the other player's game ended before it began");
  }
  if (start.type == MessageType::Refuse) {
    // A host waiting for its players has no seat to give back either.
    const std::string nothing = calling == Calling::Rejoin ? " (or has no game under way to come back to)" : "";
    End(kExitRefused, "the game at " + link.PeerName() + " plays another version or build of fudbal" + nothing +
                          "; this is " + Describe(me.version, me.build));
  }
  Agreement a;
  if (calling == Calling::Rejoin) a.resumption = AwaitResumption(link, waiting, answerPings);
  a.delayMs = static_cast<int64_t>(std::min<uint64_t>(start.number, 10000));
  a.ticks = static_cast<int>(std::llround(static_cast<double>(a.delayMs) / static_cast<double>(TicksToMs(1))));
  return a;
}

}  // namespace net
