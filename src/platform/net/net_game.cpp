#include "platform/net/net_game.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/net/enet_link.h"
#include "platform/net/handshake.h"
#include "platform/net/lockstep.h"
#include "platform/net/seat_keys.h"
#include "platform/net/state_check.h"
#include "platform/run/input_script.h"
#include "platform/run/run_session.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// The other side is given up after this long without a word.
constexpr milliseconds kSilenceLimit(5000);
// A wait on the network at most this long at a time, so that the window
// keeps answering.
constexpr milliseconds kWaitSlice(4);
// A wait shorter than this is not shown: it is the ordinary pace of a
// game over a slow connection, not a hold-up.
constexpr milliseconds kShowWaitAfter(150);
// The trace lines kept for a desync report.
constexpr std::size_t kKeptTraceLines = 400;

const char* SeatName(Seat seat) { return seat == Seat::Host ? "host" : "guest"; }

class NetGame final : public run::HostLayer, public pc::Host, public run::InputRoute {
 public:
  NetGame(const run::RunOptions& options, const Identity& me, Seat seat) : options_(options), me_(me), keys_(seat), seat_(seat) {}

  // ---- the layer
  pc::Host& Wrap(pc::Host& inner, run::RunSession& session, run::HostFront& front) override {
    inner_ = &inner;
    session_ = &session;
    front_ = &front;
    Agreement a = seat_ == Seat::Host ? HostGame(link_, Port(), me_, front) : JoinGame(link_, *joinAt_, me_, front);
    lockstep_.emplace(seat_, a.delayMs);
    Tell(a);
    session.SetRoute(this);
    started_ = SteadyClock::now();
    front.GameStarts();
    return *this;
  }

  void JoinAt(const PeerAddress& to) { joinAt_ = to; }

  // After the run: the last word to the other side, and what the person is
  // told. Returns the exit code.
  int Finish(int code) {
    if (!lockstep_) return code;
    if (peerQuitDue_ && pc::CurrentTime() >= *peerQuitDue_ && code == 0) {
      std::fprintf(stderr, "fudbal: the other player left the game\n");
    }
    if (link_.Connected()) {
      SendPromises(0);
      Message bye;
      bye.type = MessageType::Bye;
      bye.reason = code == kExitDesync ? ByeReason::Desync
                   : code == kExitLost ? ByeReason::Lost
                   : code == 0         ? ByeReason::Ended
                                       : ByeReason::Failed;
      link_.Send(bye);
      link_.Close(milliseconds(1000));
    }
    if (std::getenv("FUDBAL_NET_STATS") != nullptr) Stats();
    return code;
  }

  // ---- the machine's host
  pc::Clock Now() override { return std::max(pc::CurrentTime(), std::min(inner_->Now(), lockstep_->SafeUntil())); }

  void Sleep(pc::Clock until) override {
    const pc::Clock limit = lockstep_->SafeUntil();
    if (until <= limit || inner_->Now() < limit) {
      Waited(false);
      inner_->Sleep(std::min(until, limit));
      return;
    }
    Waited(true);
    Exchange(kWaitSlice, 0);
  }

  void PollInput() override {
    inner_->PollInput();
    Exchange(milliseconds(0), kPromiseStepMs);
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
  void ScreenBegins(std::string_view name) override {
    keys_.ScreenBegins(name);
    inner_->ScreenBegins(name);
  }
  void FrameDrawn() override {
    inner_->FrameDrawn();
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
    translated_.clear();
    keys_.Translate(event, translated_);
    for (const pc::InputEvent& ev : translated_) lockstep_->AddLocal(ev, live);
  }

 private:
  uint16_t Port() const { return options_.netPort != 0 ? options_.netPort : kDefaultPort; }

  void Tell(const Agreement& a) {
    char line[160];
    std::snprintf(line, sizeof line, "team %d (%s), input delay %lld ms (%d ticks)", seat_ == Seat::Host ? 1 : 2,
                  SeatName(seat_), static_cast<long long>(a.delayMs), a.ticks);
    status_ = line;
    std::fprintf(stderr, "fudbal: playing with %s as %s", link_.PeerName().c_str(), line);
    if (seat_ == Seat::Host) std::fprintf(stderr, "; round trips up to %.1f ms", a.worstRoundTripMs);
    std::fputc('\n', stderr);
    front_->ShowStatus(status_);
  }

  // The machine stands still for want of the other side's word (or goes
  // on again): after a moment the window says so and the speaker falls
  // silent.
  void Waited(bool waiting) {
    if (!waiting) {
      if (shownWaiting_) {
        front_->ShowStatus(status_);
        front_->Silence(false);
      }
      waitingSince_.reset();
      shownWaiting_ = false;
      return;
    }
    if (!waitingSince_) waitingSince_ = SteadyClock::now();
    if (!shownWaiting_ && SteadyClock::now() - *waitingSince_ >= kShowWaitAfter) {
      shownWaiting_ = true;
      front_->ShowStatus("waiting for the other player...");
      front_->Silence(true);
    }
    stalled_ += 1;
  }

  // Reads the script ahead and promises as far as this side can, sends
  // what the other side lacks, takes what it sent, and gives the machine
  // every event both sides' word covers.
  void Exchange(milliseconds wait, int64_t minStepMs) {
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
    link_.Service(wait, [this](const Message& m) { Heard(m); });
    for (const pc::InputEvent& ev : lockstep_->TakeReady()) {
      delivered_.push_back(ev);
      session_->Deliver(ev);
    }
    if (ending_) End(ending_->first, ending_->second);
    CheckPeer(wait.count() > 0);
  }

  void SendPromises(int64_t minStepMs) {
    if (std::optional<Message> m = lockstep_->Outgoing(minStepMs)) {
      link_.Send(*m);
      link_.Flush();
    }
  }

  void Heard(const Message& m) {
    switch (m.type) {
      case MessageType::Input:
        if (!lockstep_->AddRemote(m)) Ending(kExitLost, "the other player's game broke its word (input in the past)");
        for (const pc::InputEvent& ev : m.events) {
          if (ev.kind == pc::InputEvent::Kind::Quit) peerQuitDue_ = ev.due;
        }
        break;
      case MessageType::Check:
        if (std::optional<Mismatch> mm = book_.Peer(m.number, m.momentMs, m.hash)) Apart(*mm);
        break;
      case MessageType::Bye:
        peerBye_ = m.reason;
        break;
      default:
        break;
    }
  }

  // The other side's silence or its end matters only where its word runs
  // out: until then the game goes on with what it sent.
  void CheckPeer(bool waiting) {
    const bool silent = SteadyClock::now() - link_.LastHeard() > kSilenceLimit;
    if (silent && !link_.Lost()) End(kExitLost, "the other player has not answered for 5 seconds");
    if (!waiting || !link_.Lost()) return;
    if (peerBye_ == ByeReason::Desync) End(kExitDesync, "the other player's game found the two games apart");
    if (peerBye_ == ByeReason::Lost) End(kExitLost, "the other player's game heard nothing from this one for 5 seconds");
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
                 seconds, static_cast<unsigned long long>(link_.BytesSent()), link_.BytesSent() / seconds,
                 static_cast<unsigned long long>(link_.PacketsSent()),
                 static_cast<unsigned long long>(link_.BytesReceived()), link_.BytesReceived() / seconds,
                 static_cast<unsigned long long>(link_.PacketsReceived()),
                 static_cast<unsigned long long>(book_.Compared()), static_cast<unsigned long long>(stalled_),
                 static_cast<unsigned long long>(link_.Dropped()));
  }

  const run::RunOptions& options_;
  Identity me_;
  SeatKeys keys_;
  Seat seat_;
  std::optional<PeerAddress> joinAt_;
  EnetLink link_;
  std::optional<Lockstep> lockstep_;
  pc::Host* inner_ = nullptr;
  run::RunSession* session_ = nullptr;
  run::HostFront* front_ = nullptr;
  std::string status_;

  std::vector<pc::InputEvent> translated_;
  std::vector<pc::InputEvent> delivered_;
  std::optional<pc::Clock> peerQuitDue_;
  std::optional<ByeReason> peerBye_;
  std::optional<std::pair<int, std::string>> ending_;

  StateHash hash_;
  CheckBook book_;
  uint64_t frames_ = 0;
  std::deque<std::string> recent_;

  std::optional<SteadyClock::time_point> waitingSince_;
  bool shownWaiting_ = false;
  uint64_t stalled_ = 0;
  SteadyClock::time_point started_{};
};

}  // namespace

int RunNetworkGame(const run::RunOptions& options, void (*game)(), const Identity& me, HostRunner runner) {
  const Seat seat = options.netHost ? Seat::Host : Seat::Guest;
  NetGame layer(options, me, seat);
  if (seat == Seat::Guest) {
    const std::optional<PeerAddress> to = ParsePeerAddress(options.netJoin);
    if (!to) {
      std::fprintf(stderr, "fudbal: --join %s: not an address (NAME, NAME:PORT, [IPv6] or [IPv6]:PORT)\n",
                   options.netJoin.c_str());
      return 2;
    }
    layer.JoinAt(*to);
  }
  return layer.Finish(runner(options, game, &layer));
}

}  // namespace net
