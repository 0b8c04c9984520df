#include "net/net_game.h"

#include <cstdio>

#include "net/desync_report.h"
#include "net/link.h"
#include "net/game_code.h"
#include "net/handshake.h"
#include "net/relay_link.h"
#include "net/relay_wire.h"
#include "net/merged_input.h"
#include "net/net_clock.h"
#include "net/watchers.h"
#include "hosts/run/input_script.h"
#include "hosts/run/run_session.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// The other side is given up after this long without a word; a drop of
// the line shorter than this the game survives: what was said meanwhile is
// said again.
constexpr milliseconds kSilenceLimit(30000);
// What the other side may not have heard is said again this often: a lost
// datagram costs this much, not a resend's timeout.
constexpr milliseconds kRepeatEvery(25);
// A wait shorter than this is not shown: it is the ordinary pace of a
// game over a slow connection, not a hold-up.
constexpr milliseconds kShowWaitAfter(150);
// The host looks at the round trip this often and changes the input delay
// by a tick when it is too short, or longer than needed by a margin; both
// sides change it a second of play after the host's word, each at that
// moment of its machine.
constexpr milliseconds kDelayLookEvery(2000);
constexpr double kShorterMarginMs = 20;
constexpr int64_t kDelayChangeAfterMs = 1000;
// The title's round trip is told again this often, and the host times one
// this often: unsequenced, so that a lost one is only not counted.
constexpr milliseconds kStatusEvery(1000);
constexpr milliseconds kPingEvery(500);
// A watcher stays this far behind the game's word, so that a slow moment of
// the network does not stop its picture.
constexpr int64_t kWatchLagMs = 3000;

const char* SeatName(Seat seat) { return seat == Seat::Host ? "host" : "guest"; }

// The layer: it connects, talks with the other side (the Pace of its
// clock), and as the link of the chain of hosts under the clock checks the
// trace and the frames against the other side's.
class NetGame final : public run::HostLayer, public PassingHost, public Pace {
 public:
  // `told`: the code as the friend is told it (a relayed game's id with it).
  NetGame(const run::RunOptions& options, const Identity& me, Seat seat, std::string told, std::unique_ptr<Link> link)
      : options_(options),
        me_(me),
        seat_(seat),
        watching_(options.netWatch),
        code_(std::move(told)),
        holder_(std::move(link)),
        link_(*holder_),
        report_(Describe(me.version, me.build) + ", the " + SeatName(seat), options.traceFile, SeatName(seat)) {}

  // ---- the layer
  pc::Host& Wrap(pc::Host& inner, run::RunSession& session, run::HostFront& front) override {
    PassTo(inner);
    session_ = &session;
    front_ = &front;
    const Waiting waiting{front, [&session, &front] {
                            if (std::optional<int> code = session.EndNow()) throw pc::ProgramExit{*code};
                            return front.KeepWaiting();
                          }};
    Agreement a = seat_ == Seat::Host ? HostGame(link_, {Port(), listen_, code_, relayed_}, me_, waiting)
                                      : JoinGame(link_, *joinAt_, me_, waiting, HowCalling());
    input_.emplace(seat_, watching_, session.Input());
    input_->Start(a.delayMs);
    if (a.resumption) Resume(*a.resumption);
    if (seat_ == Seat::Host) {
      watchers_.emplace(link_, *input_, me_.version, me_.build);
      link_.OnCaller([this](Link::Caller c, const Message& m) {
        return m.type == MessageType::Rejoin ? Rejoined(c, m) : watchers_->Take(c, m);
      });
    }
    Tell(a);
    session.SetInput(*input_);
    started_ = delayLookedAt_ = SteadyClock::now();
    front.GameStarts();
    return clock_.emplace(*this, *this, session, front, watching_ || a.resumption.has_value());
  }

  void JoinAt(const PeerAddress& to) { joinAt_ = to; }
  void ListenAt(const PeerAddress& at) { listen_ = at; }
  void HostThroughRelay(const PeerAddress& relay) {
    listen_ = relay;
    relayed_ = true;
  }

  // After the run: the last word to the other side, and what the person is
  // told. Returns the exit code.
  int Finish(int code) {
    if (!input_) return code;
    const std::optional<pc::Clock> peerQuitDue = input_->PeerQuitDue();
    if (peerQuitDue && pc::CurrentTime() >= *peerQuitDue && code == 0) {
      std::fprintf(stderr, "fudbal: the other player left the game\n");
    }
    if (watchers_) watchers_->Forward({}, true);
    if (link_.Connected() && !watching_) {
      // The last word goes reliably, before the goodbye.
      if (std::optional<Message> last = Step().Outgoing(0, true)) link_.Send(*last);
      Message bye;
      bye.type = MessageType::Bye;
      bye.reason = code == kExitDesync ? ByeReason::Desync
                   : code == kExitLost ? ByeReason::Lost
                   : code == 0         ? ByeReason::Ended
                                       : ByeReason::Failed;
      bye.momentMs = std::max<int64_t>(0, Step().OwnHorizonMs());
      link_.Send(bye);
      // Behind checks the other side has not acknowledged (it was silent),
      // the reliable one may never leave before the connection is closed.
      link_.SendUnsequenced(bye);
      link_.SendToWatchers(bye);
    }
    link_.Close(milliseconds(1000));
    if (std::getenv("FUDBAL_NET_STATS") != nullptr) Stats();
    return code;
  }

  // ---- under the clock
  // The trace is always made: both sides hash it.
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override {
    report_.TraceLine(line);
    if (next_->Tracing()) next_->TraceLine(line);
  }
  void ScreenBegins(pc::Screen screen) override {
    input_->ScreenBegins(screen);
    next_->ScreenBegins(screen);
    // The setup screen is the host's: the guest is told what it waits for.
    if (seat_ == Seat::Guest && !watching_ && screen == pc::Screen::Setup && !toldSetup_) {
      toldSetup_ = true;
      std::fprintf(stderr,
                   "fudbal: team 2 is the computer's until the host gives it to you with F2 on the setup "
                   "screen\n");
    }
  }
  void FrameDrawn() override {
    next_->FrameDrawn();
    if (watching_) return;
    std::optional<Mismatch> apart;
    link_.Send(report_.Frame(apart));
    if (apart) Apart(*apart);
  }

 private:
  Lockstep& Step() { return input_->Step(); }
  const Lockstep& Step() const { return input_->Step(); }
  Calling HowCalling() const {
    return watching_ ? Calling::Watch : options_.netRejoin ? Calling::Rejoin : Calling::Play;
  }

  // The guest back in the game: its machine runs through what has been
  // played as fast as it can (its script read at the pace of its machine,
  // what the host has of it dropped), and it was told the setup already.
  void Resume(const Resumption& r) {
    input_->Resume(r.own, r.history);
    toldSetup_ = true;
  }

  // A caller asks for the guest's seat: the same game, and then it has the
  // seat, the game so far, where its word stood, and this side's word again.
  bool Rejoined(Link::Caller caller, const Message& rejoin) {
    if (rejoin.magic != kProtocolMagic || rejoin.version != me_.version || rejoin.build != me_.build) {
      Message refuse;
      refuse.type = MessageType::Refuse;
      link_.SendTo(caller, refuse);
      std::fprintf(stderr, "fudbal: turned away a caller with another version or build of fudbal\n");
      return false;
    }
    if (!link_.TakeSeat(caller)) return false;
    Message start;
    start.type = MessageType::Start;
    start.number = static_cast<uint64_t>(Step().DelayMs());
    link_.Send(start);
    watchers_->SendHistory(caller);
    link_.Send(input_->Rejoined());
    if (nextDelay_) link_.Send(*nextDelay_);
    link_.Flush();
    peerBye_.reset();
    // This side's word goes again once the guest has taken the game so
    // far: sent before, it would overtake that and be taken for news.
    rejoining_ = true;
    std::fprintf(stderr, "fudbal: the other player is back, at %lld ms of play\n",
                 static_cast<long long>(run::ClockToWholeMs(pc::CurrentTime())));
    return true;
  }

  uint16_t Port() const {
    if (relayed_) return listen_->port;
    return options_.netPort != 0 ? options_.netPort : kDefaultPort;
  }

  // How far the machine may run: as far as both sides' word goes, and a
  // watcher a few seconds less, until the game's end has been told.
  pc::Clock Limit() const override {
    const pc::Clock safe = Step().SafeUntil();
    return watching_ && !peerBye_ && !hostGone_ ? safe - pc::MsToClock(kWatchLagMs) : safe;
  }

  void Tell(const Agreement& a) {
    if (watching_) {
      status_ = "watching, " + std::to_string(kWatchLagMs / 1000) + " s behind";
      std::fprintf(stderr, "fudbal: watching the game at %s\n", link_.PeerName().c_str());
      front_->ShowStatus(status_);
      return;
    }
    ticks_ = a.ticks;
    trip_ = {a.roundTripMs, a.spreadMs};
    std::fprintf(stderr, "fudbal: playing with %s as %s", link_.PeerName().c_str(), Status(a.roundTripMs).c_str());
    if (seat_ == Seat::Host) std::fprintf(stderr, "; round trips %.1f ms +- %.1f", a.roundTripMs, a.spreadMs);
    std::fputc('\n', stderr);
    ShowStatus(trip_.ms);
  }

  std::string Status(double roundTripMs) const {
    char line[160];
    std::snprintf(line, sizeof line, "team %d (%s), input delay %lld ms (%d tick%s), round trip %.0f ms",
                  seat_ == Seat::Host ? 1 : 2, SeatName(seat_), static_cast<long long>(TicksToMs(ticks_)), ticks_,
                  ticks_ == 1 ? "" : "s", roundTripMs);
    return line;
  }

  void ShowStatus(double roundTripMs) {
    status_ = Status(roundTripMs);
    shownStatusAt_ = SteadyClock::now();
    if (!shownWaiting_) front_->ShowStatus(status_);
  }

  // The host's look at the round trip: a new delay, told to the guest and
  // taken by both at the same moment of play.
  void AdaptDelay() {
    const SteadyClock::time_point now = SteadyClock::now();
    if (now - shownStatusAt_ >= kStatusEvery) ShowStatus(trip_.ms);
    if (now - pingedAt_ >= kPingEvery) {
      Message ping;
      ping.type = MessageType::Ping;
      ping.number =
          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count());
      link_.SendUnsequenced(ping);
      pingedAt_ = now;
    }
    if (seat_ != Seat::Host || nextDelay_ || now - delayLookedAt_ < kDelayLookEvery) return;
    delayLookedAt_ = now;
    const double trip = trip_.ms, spread = trip_.spreadMs;
    int ticks = ticks_;
    if (DelayTicks(trip, spread) > ticks_) ticks = ticks_ + 1;
    if (DelayTicks(trip + kShorterMarginMs, spread) < ticks_) ticks = ticks_ - 1;
    if (ticks == ticks_) return;
    Message m;
    m.type = MessageType::Delay;
    m.number = static_cast<uint64_t>(ticks);
    m.momentMs = Step().OwnHorizonMs() + kDelayChangeAfterMs;
    link_.Send(m);
    nextDelay_ = m;
  }

  void TakeDelayWhenDue() {
    if (!nextDelay_ || pc::CurrentTime() < pc::MsToClock(nextDelay_->momentMs)) return;
    ticks_ = static_cast<int>(nextDelay_->number);
    Step().SetDelay(TicksToMs(ticks_));
    nextDelay_.reset();
    std::fprintf(stderr, "fudbal: input delay %lld ms (%d ticks) from %lld ms of play\n",
                 static_cast<long long>(TicksToMs(ticks_)), ticks_,
                 static_cast<long long>(run::ClockToWholeMs(pc::CurrentTime())));
    ShowStatus(trip_.ms);
  }

  // A pong to this side's ping: the round trip, smoothed as TCP smooths its
  // own (an eighth of each new one, a quarter of its deviation).
  void Timed(const Message& pong) {
    const auto sent = started_ + std::chrono::microseconds(pong.number);
    const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count();
    if (ms < 0 || ms > kSilenceLimit.count()) return;
    // The guest's first: it timed none before the game.
    if (trip_.ms == 0 && trip_.spreadMs == 0) trip_.ms = ms;
    trip_.spreadMs += (std::abs(ms - trip_.ms) - trip_.spreadMs) / 4;
    trip_.ms += (ms - trip_.ms) / 8;
  }

  // The machine stands still for want of the other side's word (or goes
  // on again): after a moment the window says so and the speaker falls
  // silent.
  void Waited(bool waiting) override {
    if (!waiting) {
      if (shownWaiting_) {
        front_->ShowStatus(status_);
        front_->Silence(false);
        front_->Resume(pc::CurrentTime());
      }
      waitingSince_.reset();
      shownWaiting_ = false;
      return;
    }
    if (!waitingSince_) waitingSince_ = SteadyClock::now();
    const auto waited = SteadyClock::now() - *waitingSince_;
    if (!shownWaiting_ && waited >= kShowWaitAfter) {
      shownWaiting_ = true;
      shownSeconds_ = -1;
      front_->Silence(true);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
    if (shownWaiting_ && shownSeconds_ != seconds) {
      shownSeconds_ = seconds;
      const std::string what =
          seat_ == Seat::Host && link_.Lost() ? "the other player to come back" : "the other player";
      front_->ShowStatus("waiting for " + what + " (" + std::to_string(seconds) + " s)");
    }
    stalled_ += 1;
  }

  // Reads the script ahead and promises as far as this side can, sends
  // what the other side lacks, takes what it sent, and gives the machine
  // every event both sides' word covers.
  void Exchange(milliseconds wait) override { Exchange(wait, kPromiseStepMs); }
  void Exchange(milliseconds wait, int64_t minStepMs) {
    const pc::Clock before = Limit();
    if (!watching_) {
      TakeDelayWhenDue();
      AdaptDelay();
      Promise(minStepMs);
    }
    link_.Service(wait, [this](const Message& m) { Heard(m); });
    std::vector<pc::InputEvent> ready = input_->Release();
    const bool gotSome = !ready.empty();
    if (watchers_) watchers_->Forward(std::move(ready), false);
    if (ending_) End(ending_->first, ending_->second);
    // Still held up after this exchange: the other side's end matters now.
    CheckPeer(wait.count() > 0 && !gotSome && Limit() == before);
  }

  void Promise(int64_t minStepMs) {
    const pc::Clock now = next_->Now();
    for (const pc::InputEvent& ev : session_->TakeScript(Step().ReadAhead(now))) input_->Post(ev, false);
    Step().PromiseAt(now);
    // Without a window nobody can press anything: this side's input is its
    // script, known up to the next event not yet taken.
    if (options_.headless) {
      const pc::Clock next = session_->NextScriptDue();
      Step().Promise(next == run::RunSession::kNever ? kMaxMoment : run::ClockToWholeMs(next) - 1);
    }
    SendPromises(minStepMs);
  }

  // Input goes unsequenced: a lost datagram holds nothing up, and what
  // it carried comes again with the next.
  void SendPromises(int64_t minStepMs) {
    if (rejoining_) return;
    const SteadyClock::time_point now = SteadyClock::now();
    if (std::optional<Message> m = Step().Outgoing(minStepMs, now - lastSent_ >= kRepeatEvery)) {
      link_.SendUnsequenced(*m);
      link_.Flush();
      lastSent_ = now;
    }
  }

  void Heard(const Message& m) {
    switch (m.type) {
      case MessageType::Input:
        rejoining_ = false;
        input_->Heard(m);
        break;
      case MessageType::Check:
        if (std::optional<Mismatch> mm = report_.Peer(m)) Apart(*mm);
        break;
      case MessageType::Bye:
        peerBye_ = m.reason;
        peerLastWordMs_ = m.momentMs;
        break;
      case MessageType::Delay:
        if (seat_ == Seat::Guest && !watching_) nextDelay_ = m;
        break;
      case MessageType::Ping: {
        Message pong = m;
        pong.type = MessageType::Pong;
        link_.SendUnsequenced(pong);
        break;
      }
      case MessageType::Pong: Timed(m); break;
      default: break;
    }
  }

  // The other side's silence or its end matters only where its word runs
  // out: until then the game goes on with what it sent.
  void CheckPeer(bool waiting) {
    const bool silent = SteadyClock::now() - link_.LastHeard() > kSilenceLimit;
    // A watcher whose host is gone plays out what it has been given first.
    if (watching_ && (silent || link_.Lost())) hostGone_ = true;
    if (watching_ && hostGone_ && waiting && !peerBye_) {
      End(kExitLost, link_.Lost() ? "the connection to the host was lost" : "the host has not answered for 30 seconds");
    }
    if (silent && !link_.Lost() && !watching_) End(kExitLost, "the other player has not answered for 30 seconds");
    if (!waiting || (!link_.Lost() && !peerBye_)) return;
    // The host's player may come back on a new connection while its seat waits.
    if (seat_ == Seat::Host && !peerBye_ && !silent) return;
    // A goodbye that overtook the other side's last word waits for it.
    if (!watching_ && !link_.Lost() && Step().PeerHorizonMs() < peerLastWordMs_) return;
    if (watching_ && peerBye_ == ByeReason::Ended) End(0, "the game has ended");
    if (peerBye_ == ByeReason::Desync) End(kExitDesync, "the other player's game found the two games apart");
    if (peerBye_ == ByeReason::Lost)
      End(kExitLost, "the other player's game heard nothing from this one for 30 seconds");
    if (peerBye_) End(kExitPeerEnded, "the other player's game has ended");
    End(kExitLost, "the connection to the other player was lost");
  }

  void Ending(int code, std::string message) {
    if (!ending_) ending_.emplace(code, std::move(message));
  }

  [[noreturn]] void End(int code, const std::string& message) {
    std::fprintf(stderr, "fudbal: %s, at %lld ms of play\n", message.c_str(),
                 static_cast<long long>(run::ClockToWholeMs(pc::CurrentTime())));
    throw pc::ProgramExit{code};
  }

  // The two games have gone apart: both sides say where, and this one
  // writes what it knows.
  void Apart(const Mismatch& m) { Ending(kExitDesync, report_.Write(m, input_->Delivered())); }

  void Stats() const {
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started_).count();
    std::fprintf(
        stderr,
        "fudbal: network: %.1f s, sent %llu bytes (%.0f/s) in %llu datagrams, received %llu bytes (%.0f/s) "
        "in %llu, %llu frames compared, %llu waits, %llu packets dropped\n",
        seconds, static_cast<unsigned long long>(link_.BytesSent()), static_cast<double>(link_.BytesSent()) / seconds,
        static_cast<unsigned long long>(link_.PacketsSent()), static_cast<unsigned long long>(link_.BytesReceived()),
        static_cast<double>(link_.BytesReceived()) / seconds, static_cast<unsigned long long>(link_.PacketsReceived()),
        static_cast<unsigned long long>(report_.Compared()), static_cast<unsigned long long>(stalled_),
        static_cast<unsigned long long>(link_.Dropped()));
  }

  const run::RunOptions& options_;
  Identity me_;
  Seat seat_;
  bool watching_;
  std::string code_;
  std::optional<PeerAddress> joinAt_, listen_;
  bool relayed_ = false;
  std::unique_ptr<Link> holder_;
  Link& link_;
  DesyncReport report_;
  std::optional<MergedInput> input_;
  std::optional<Watchers> watchers_;
  std::optional<NetClock> clock_;
  run::RunSession* session_ = nullptr;
  run::HostFront* front_ = nullptr;
  std::string status_;
  int ticks_ = 0;
  std::optional<Message> nextDelay_;
  SteadyClock::time_point delayLookedAt_{}, shownStatusAt_{}, pingedAt_{};
  struct {
    double ms = 0, spreadMs = 0;
  } trip_;  // this side's smoothed round trip; the host's chooses the delay

  std::optional<ByeReason> peerBye_;
  bool hostGone_ = false;  // a watcher's host went silent or its connection ended
  bool toldSetup_ = false;
  bool rejoining_ = false;  // the guest is back and has not yet taken the game so far
  int64_t peerLastWordMs_ = 0;
  std::optional<std::pair<int, std::string>> ending_;

  std::optional<SteadyClock::time_point> waitingSince_;
  bool shownWaiting_ = false;
  int64_t shownSeconds_ = -1;
  uint64_t stalled_ = 0;
  SteadyClock::time_point started_{};
  SteadyClock::time_point lastSent_{};
};

// The address to join, or to listen on, told plainly when it is none.
std::optional<PeerAddress> Address(const char* option, const std::string& text) {
  std::optional<PeerAddress> a = ParsePeerAddress(text);
  if (!a) {
    std::fprintf(stderr, "fudbal: %s %s: not an address (NAME, NAME:PORT, [IPv6] or [IPv6]:PORT)\n", option,
                 text.c_str());
  }
  return a;
}

// The code as given or drawn, and the id of a game through a relay: the
// host draws both; a guest is told them ("GAMEID.CODE" for a relayed game).
std::optional<RelayedCode> GameName(const run::RunOptions& options) {
  if (options.netHost) return RelayedCode{options.relayAt.empty() ? "" : MakeGameId(), MakeGameCode()};
  if (std::optional<RelayedCode> relayed = ReadRelayedCode(options.netCode)) return relayed;
  if (std::optional<std::string> code = ReadGameCode(options.netCode)) return RelayedCode{"", *code};
  std::fprintf(stderr,
               "fudbal: %s: not a game's code (ten letters and digits, as the host shows them, or a relayed "
               "game's id, a dot and its code)\n",
               options.netCode.c_str());
  return std::nullopt;
}

std::unique_ptr<Link> LinkFor(const run::RunOptions& options, const RelayedCode& name) {
  const GameKeys keys = DeriveGameKeys(name.code);
  if (name.gameId.empty()) return MakeLink(keys, options);
  const RelayRole role = options.netHost ? RelayRole::Host : options.netWatch ? RelayRole::Watcher : RelayRole::Guest;
  return MakeRelayLink(keys, name.gameId, role);
}

}  // namespace

int RunNetworkGame(const run::RunOptions& options, void (*game)(), const Identity& me, HostRunner runner) {
  const Seat seat = options.netHost ? Seat::Host : Seat::Guest;
  const std::optional<RelayedCode> name = GameName(options);
  if (!name) return 2;
  std::unique_ptr<Link> link = LinkFor(options, *name);
  if (!link) return 2;
  NetGame layer(options, me, seat, name->gameId.empty() ? name->code : TellRelayedCode(*name), std::move(link));
  if (seat == Seat::Host && !options.relayAt.empty()) {
    const std::optional<PeerAddress> relay = Address("--relay-at", options.relayAt);
    if (!relay) return 2;
    layer.HostThroughRelay(*relay);
  } else if (seat == Seat::Guest) {
    const std::optional<PeerAddress> to = Address(options.netWatch ? "--watch" : "--join", options.netJoin);
    if (!to) return 2;
    layer.JoinAt(*to);
  } else if (!options.netListen.empty()) {
    const std::optional<PeerAddress> at = Address("--listen", options.netListen);
    if (!at) return 2;
    layer.ListenAt(*at);
  }
  return layer.Finish(runner(options, game, &layer));
}

}  // namespace net
