#include "net/net_game.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "net/enet_link.h"
#include "net/game_code.h"
#include "net/handshake.h"
#include "net/lockstep.h"
#include "net/seat_keys.h"
#include "net/state_check.h"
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
// A wait on the network at most this long at a time, so that the window
// keeps answering.
constexpr milliseconds kWaitSlice(4);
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
// The trace lines kept for a desync report.
constexpr std::size_t kKeptTraceLines = 400;
// A watcher stays this far behind the game's word, so that a slow moment of
// the network does not stop its picture.
constexpr int64_t kWatchLagMs = 3000;
// A watcher further behind than this (it came in late) runs fast to catch
// up, until it is within the second.
constexpr pc::Clock kCatchUpFrom = pc::MsToClock(5000);
constexpr pc::Clock kCaughtUp = pc::MsToClock(1000);

const char* SeatName(Seat seat) { return seat == Seat::Host ? "host" : "guest"; }

class NetGame final : public run::HostLayer, public pc::Host, public run::InputRoute {
 public:
  NetGame(const run::RunOptions& options, const Identity& me, Seat seat, std::string code)
      : options_(options),
        me_(me),
        keys_(seat),
        seat_(seat),
        watching_(options.netWatch),
        code_(std::move(code)),
        link_(DeriveGameKeys(code_)) {}

  // ---- the layer
  pc::Host& Wrap(pc::Host& inner, run::RunSession& session, run::HostFront& front) override {
    inner_ = &inner;
    session_ = &session;
    front_ = &front;
    const Waiting waiting{front, [&session, &front] {
                            if (std::optional<int> code = session.EndNow()) throw pc::ProgramExit{*code};
                            return front.KeepWaiting();
                          }};
    Agreement a = seat_ == Seat::Host ? HostGame(link_, {Port(), listen_, code_}, me_, waiting)
                                      : JoinGame(link_, *joinAt_, me_, waiting, watching_);
    lockstep_.emplace(seat_, a.delayMs);
    // A watcher's own word never holds anything back: it has no input.
    if (watching_) lockstep_->Promise(kMaxMoment);
    if (seat_ == Seat::Host) link_.OnCaller([this](EnetLink::Caller c, const Message& m) { return TakeWatcher(c, m); });
    Tell(a);
    session.SetRoute(this);
    started_ = delayLookedAt_ = SteadyClock::now();
    front.GameStarts();
    return *this;
  }

  void JoinAt(const PeerAddress& to) { joinAt_ = to; }
  void ListenAt(const PeerAddress& at) { listen_ = at; }

  // After the run: the last word to the other side, and what the person is
  // told. Returns the exit code.
  int Finish(int code) {
    if (!lockstep_) return code;
    if (peerQuitDue_ && pc::CurrentTime() >= *peerQuitDue_ && code == 0) {
      std::fprintf(stderr, "fudbal: the other player left the game\n");
    }
    if (seat_ == Seat::Host) ForwardToWatchers({}, true);
    if (link_.Connected() && !watching_) {
      // The last word goes reliably, before the goodbye.
      if (std::optional<Message> last = lockstep_->Outgoing(0, true)) link_.Send(*last);
      Message bye;
      bye.type = MessageType::Bye;
      bye.reason = code == kExitDesync ? ByeReason::Desync
                   : code == kExitLost ? ByeReason::Lost
                   : code == 0         ? ByeReason::Ended
                                       : ByeReason::Failed;
      bye.momentMs = std::max<int64_t>(0, lockstep_->OwnHorizonMs());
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

  // ---- the machine's host
  pc::Clock Now() override { return std::max(pc::CurrentTime(), std::min(inner_->Now(), Limit())); }

  void Sleep(pc::Clock until) override {
    const pc::Clock limit = Limit();
    if (until <= limit || inner_->Now() < limit) {
      Waited(false);
      inner_->Sleep(std::min(until, limit));
      return;
    }
    Waited(true);
    // A stop signal ends the run as it would without the network.
    if (std::optional<int> code = session_->EndNow()) throw pc::ProgramExit{*code};
    Exchange(kWaitSlice, kPromiseStepMs);
  }

  void PollInput() override {
    inner_->PollInput();
    Exchange(milliseconds(0), kPromiseStepMs);
    if (watching_) CatchUp();
  }

  void SpeakerChanged(pc::Clock when, uint16_t hz) override { inner_->SpeakerChanged(when, hz); }
  // The trace is always made: both sides hash it.
  bool Tracing() override { return true; }
  void TraceLine(std::string_view line) override {
    hash_.TraceLine(line);
    recent_.emplace_back(line);
    if (recent_.size() > kKeptTraceLines) recent_.pop_front();
    if (inner_->Tracing()) inner_->TraceLine(line);
  }
  void ScreenBegins(pc::Screen screen) override {
    keys_.ScreenBegins(screen);
    inner_->ScreenBegins(screen);
    // The setup screen is the host's: the guest is told what it waits for.
    if (seat_ == Seat::Guest && !watching_ && screen == pc::Screen::Setup && !toldSetup_) {
      toldSetup_ = true;
      std::fprintf(stderr, "fudbal: team 2 is the computer's until the host gives it to you with F2 on the setup "
                           "screen\n");
    }
  }
  void FrameDrawn() override {
    inner_->FrameDrawn();
    if (watching_) return;
    Message check;
    check.type = MessageType::Check;
    check.number = ++frames_;
    check.momentMs = run::ClockToWholeMs(pc::CurrentTime());
    check.hash = hash_.Frame(pc::Video());
    link_.Send(check);
    if (std::optional<Mismatch> m = book_.Own(check.number, check.momentMs, check.hash)) Apart(*m);
  }

  // ---- the person's input, before it goes anywhere
  void Take(const pc::InputEvent& event, bool live) override {
    // A watcher's keys reach nothing; closing its window ends its own run.
    if (watching_) {
      if (event.kind == pc::InputEvent::Kind::Quit) session_->Deliver(event);
      return;
    }
    translated_.clear();
    keys_.Translate(event, translated_);
    for (const pc::InputEvent& ev : translated_) lockstep_->AddLocal(ev, live);
  }

 private:
  uint16_t Port() const { return options_.netPort != 0 ? options_.netPort : kDefaultPort; }

  // How far the machine may run: as far as both sides' word goes, and a
  // watcher a few seconds less, until the game's end has been told.
  pc::Clock Limit() const {
    const pc::Clock safe = lockstep_->SafeUntil();
    return watching_ && !peerBye_ && !hostGone_ ? safe - pc::MsToClock(kWatchLagMs) : safe;
  }

  // A watcher that came in late runs fast until it is near the game.
  void CatchUp() {
    const pc::Clock behind = Limit() - inner_->Now();
    if (!fast_ && behind > kCatchUpFrom) front_->CatchUp(fast_ = true);
    if (fast_ && behind < kCaughtUp) front_->CatchUp(fast_ = false);
  }

  // Someone asks to follow the game: the same game, and room for it. It
  // gets the delay, everything delivered so far, and from then on what is
  // delivered as it is.
  bool TakeWatcher(EnetLink::Caller caller, const Message& watch) {
    if (watch.magic != kProtocolMagic || watch.version != me_.version || watch.build != me_.build) {
      Message refuse;
      refuse.type = MessageType::Refuse;
      link_.SendTo(caller, refuse);
      return false;
    }
    if (watchers_ >= kMaxWatchers) return false;
    ++watchers_;
    Message start;
    start.type = MessageType::Start;
    start.number = static_cast<uint64_t>(lockstep_->DelayMs());
    link_.SendTo(caller, start);
    SendHistory(caller);
    std::fprintf(stderr, "fudbal: a watcher follows the game\n");
    return true;
  }

  // The events so far in messages of at most kMaxEventsPerMessage, each cut
  // between two moments, the last one promising what has been delivered.
  void SendHistory(EnetLink::Caller caller) {
    std::size_t from = 0;
    for (;;) {
      Message m;
      m.type = MessageType::Input;
      std::size_t to = std::min(delivered_.size(), from + kMaxEventsPerMessage);
      while (to < delivered_.size() && to > from + 1 && delivered_[to].due == delivered_[to - 1].due) --to;
      m.events.assign(delivered_.begin() + static_cast<std::ptrdiff_t>(from), delivered_.begin() + static_cast<std::ptrdiff_t>(to));
      m.horizonMs = to < delivered_.size() ? run::ClockToWholeMs(delivered_[to].due) - 1 : releasedMs_;
      link_.SendTo(caller, m);
      if (to >= delivered_.size()) return;
      from = to;
    }
  }

  // What the machine has just been given goes to the watchers too, with
  // the moment it covers.
  void ForwardToWatchers(std::vector<pc::InputEvent> ready, bool force) {
    if (!link_.HasWatchers()) return;
    if (ready.empty() && !force && releasedMs_ - forwardedMs_ < kPromiseStepMs) return;
    if (ready.empty() && releasedMs_ == forwardedMs_) return;
    Message m;
    m.type = MessageType::Input;
    m.horizonMs = releasedMs_;
    m.events = std::move(ready);
    link_.SendToWatchers(m);
    forwardedMs_ = releasedMs_;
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
      ping.number = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count());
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
    m.momentMs = lockstep_->OwnHorizonMs() + kDelayChangeAfterMs;
    link_.Send(m);
    nextDelay_ = m;
  }

  void TakeDelayWhenDue() {
    if (!nextDelay_ || pc::CurrentTime() < pc::MsToClock(nextDelay_->momentMs)) return;
    ticks_ = static_cast<int>(nextDelay_->number);
    lockstep_->SetDelay(TicksToMs(ticks_));
    nextDelay_.reset();
    std::fprintf(stderr, "fudbal: input delay %lld ms (%d ticks) from %lld ms of play\n",
                 static_cast<long long>(TicksToMs(ticks_)), ticks_, static_cast<long long>(run::ClockToWholeMs(pc::CurrentTime())));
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
  void Waited(bool waiting) {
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
      front_->ShowStatus("waiting for the other player (" + std::to_string(seconds) + " s)");
    }
    stalled_ += 1;
  }

  // Reads the script ahead and promises as far as this side can, sends
  // what the other side lacks, takes what it sent, and gives the machine
  // every event both sides' word covers.
  void Exchange(milliseconds wait, int64_t minStepMs) {
    const pc::Clock before = Limit();
    if (!watching_) {
      TakeDelayWhenDue();
      AdaptDelay();
      Promise(minStepMs);
    }
    link_.Service(wait, [this](const Message& m) { Heard(m); });
    std::vector<pc::InputEvent> ready = lockstep_->TakeReady();
    releasedMs_ = lockstep_->SafeMs();
    for (const pc::InputEvent& ev : ready) {
      delivered_.push_back(ev);
      session_->Deliver(ev);
    }
    const bool gotSome = !ready.empty();
    if (seat_ == Seat::Host) ForwardToWatchers(std::move(ready), false);
    if (ending_) End(ending_->first, ending_->second);
    // Still held up after this exchange: the other side's end matters now.
    CheckPeer(wait.count() > 0 && !gotSome && Limit() == before);
  }

  void Promise(int64_t minStepMs) {
    const pc::Clock now = inner_->Now();
    session_->PostScriptInput(lockstep_->ReadAhead(now));
    lockstep_->PromiseAt(now);
    // Without a window nobody can press anything: this side's input is its
    // script, known up to the next event not yet taken.
    if (options_.headless) {
      const pc::Clock next = session_->NextScriptDue();
      lockstep_->Promise(next == run::RunSession::kNever ? kMaxMoment : run::ClockToWholeMs(next) - 1);
    }
    SendPromises(minStepMs);
  }

  // Input goes unsequenced: a lost datagram holds nothing up, and what
  // it carried comes again with the next.
  void SendPromises(int64_t minStepMs) {
    const SteadyClock::time_point now = SteadyClock::now();
    if (std::optional<Message> m = lockstep_->Outgoing(minStepMs, now - lastSent_ >= kRepeatEvery)) {
      link_.SendUnsequenced(*m);
      link_.Flush();
      lastSent_ = now;
    }
  }

  void Heard(const Message& m) {
    switch (m.type) {
      case MessageType::Input:
        lockstep_->AddRemote(seat_ == Seat::Host ? GuestsOwn(m) : m);
        for (const pc::InputEvent& ev : m.events) {
          if (ev.kind == pc::InputEvent::Kind::Quit) peerQuitDue_ = ev.due;
        }
        break;
      case MessageType::Check:
        if (std::optional<Mismatch> mm = book_.Peer(m.number, m.momentMs, m.hash)) Apart(*mm);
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
      case MessageType::Pong:
        Timed(m);
        break;
      default:
        break;
    }
  }

  // The guest's input without what it may not send, told once.
  Message GuestsOwn(Message m) {
    const std::size_t before = m.events.size();
    std::erase_if(m.events, [](const pc::InputEvent& ev) { return !GuestMay(ev); });
    if (m.events.size() != before && !toldDropped_) {
      toldDropped_ = true;
      std::fprintf(stderr, "fudbal: dropped input of the guest's that is not its team's (the host's keys, team 1's)\n");
    }
    return m;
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
    // A goodbye that overtook the other side's last word waits for it.
    if (!watching_ && !link_.Lost() && lockstep_->PeerHorizonMs() < peerLastWordMs_) return;
    if (watching_ && peerBye_ == ByeReason::Ended) End(0, "the game has ended");
    if (peerBye_ == ByeReason::Desync) End(kExitDesync, "the other player's game found the two games apart");
    if (peerBye_ == ByeReason::Lost) End(kExitLost, "the other player's game heard nothing from this one for 30 seconds");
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
  void Apart(const Mismatch& m) {
    const std::string path = DumpPath();
    char line[256];
    std::snprintf(line, sizeof line,
                  "the two games went apart at frame %llu (%lld ms): this side's state hash %016llx, the other's "
                  "%016llx; see %s",
                  static_cast<unsigned long long>(m.frame), static_cast<long long>(m.momentMs),
                  static_cast<unsigned long long>(m.own), static_cast<unsigned long long>(m.peer), path.c_str());
    WriteDump(path, line);
    Ending(kExitDesync, line);
  }

  std::string DumpPath() const {
    if (!options_.traceFile.empty()) return options_.traceFile + ".desync";
    return (std::filesystem::temp_directory_path() /
            ("fudbal-desync-" + std::string(SeatName(seat_)) + "-" + std::to_string(getpid()) + ".txt"))
        .string();
  }

  void WriteDump(const std::string& path, const std::string& what) const {
    std::ofstream out(path, std::ios::trunc);
    out << "# " << Describe(me_.version, me_.build) << ", the " << SeatName(seat_) << "\n# " << what << "\n";
    out << "# the input delivered so far, as a script (play it with --headless --script):\n";
    out << run::FormatInputScript(delivered_);
    out << "# the last " << recent_.size() << " trace lines:\n";
    for (const std::string& l : recent_) out << "# " << l << '\n';
  }

  void Stats() const {
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - started_).count();
    std::fprintf(stderr,
                 "fudbal: network: %.1f s, sent %llu bytes (%.0f/s) in %llu datagrams, received %llu bytes (%.0f/s) "
                 "in %llu, %llu frames compared, %llu waits, %llu packets dropped\n",
                 seconds, static_cast<unsigned long long>(link_.BytesSent()), static_cast<double>(link_.BytesSent()) / seconds,
                 static_cast<unsigned long long>(link_.PacketsSent()),
                 static_cast<unsigned long long>(link_.BytesReceived()), static_cast<double>(link_.BytesReceived()) / seconds,
                 static_cast<unsigned long long>(link_.PacketsReceived()),
                 static_cast<unsigned long long>(book_.Compared()), static_cast<unsigned long long>(stalled_),
                 static_cast<unsigned long long>(link_.Dropped()));
  }

  const run::RunOptions& options_;
  Identity me_;
  SeatKeys keys_;
  Seat seat_;
  bool watching_;
  std::string code_;
  std::optional<PeerAddress> joinAt_, listen_;
  EnetLink link_;
  std::optional<Lockstep> lockstep_;
  pc::Host* inner_ = nullptr;
  run::RunSession* session_ = nullptr;
  run::HostFront* front_ = nullptr;
  std::string status_;
  int ticks_ = 0;
  std::optional<Message> nextDelay_;
  SteadyClock::time_point delayLookedAt_{}, shownStatusAt_{}, pingedAt_{};
  struct {
    double ms = 0, spreadMs = 0;
  } trip_;  // this side's smoothed round trip; the host's chooses the delay

  std::vector<pc::InputEvent> translated_;
  std::vector<pc::InputEvent> delivered_;
  std::optional<pc::Clock> peerQuitDue_;
  std::optional<ByeReason> peerBye_;
  bool hostGone_ = false;  // a watcher's host went silent or its connection ended
  bool toldSetup_ = false;
  bool toldDropped_ = false;
  int64_t peerLastWordMs_ = 0;
  std::optional<std::pair<int, std::string>> ending_;
  int watchers_ = 0;
  int64_t releasedMs_ = -1;   // what the machine has been given covers this far
  int64_t forwardedMs_ = -1;  // and the watchers were told this far
  bool fast_ = false;

  StateHash hash_;
  CheckBook book_;
  uint64_t frames_ = 0;
  std::deque<std::string> recent_;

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

}  // namespace

int RunNetworkGame(const run::RunOptions& options, void (*game)(), const Identity& me, HostRunner runner) {
  const Seat seat = options.netHost ? Seat::Host : Seat::Guest;
  std::optional<std::string> code = seat == Seat::Host ? MakeGameCode() : ReadGameCode(options.netCode);
  if (!code) {
    std::fprintf(stderr, "fudbal: %s: not a game's code (ten letters and digits, as the host shows them)\n",
                 options.netCode.c_str());
    return 2;
  }
  NetGame layer(options, me, seat, *code);
  if (seat == Seat::Guest) {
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
