/*
 * Puts two transports behind a single Link for a host. Calls about the player go through
 * `active_`, which AwaitPlayer or TakeSeat sets and SetAsideWatcher or LetGo clears; while it is
 * null they do nothing or give a neutral answer. Calls about watchers go to both transports, or to
 * the one that `owners_` names for a caller. Listen belongs first: it may destroy the web side,
 * and `active_` and `owners_` hold raw pointers to the transports.
 */
#include "net/host_links.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "hosts/run/run_options.h"
#include "net/enet_link.h"
#include "net/web_link.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// The page for --site, else the first copy of the site found where the
// program looks; `note` says which, or why there is none.
std::optional<Site> FindSite(const run::RunOptions& options, std::string& note) {
  std::string error;
  // A folder named by the option is final: when it cannot be read, the folders below are not
  // tried.
  if (!options.netSite.empty()) {
    std::optional<Site> site = Site::Read(options.netSite, error);
    note = site ? "the page is served from " + options.netSite : "the page is not available: --site " + error;
    return site;
  }
  std::string looked;
  for (const std::string& folder : options.siteFolders) {
    if (std::optional<Site> site = Site::Read(folder, error)) {
      note = "the page is served from " + folder;
      return site;
    }
    looked += (looked.empty() ? "" : ", ") + folder;
  }
  // With folders `a` and `b` both failing, the note lists "a, b"; with no folders at all it says
  // "any folder". The separate read errors are not told here.
  note = "the page is not available (no copy of it in " + (looked.empty() ? std::string("any folder") : looked) +
         "; make web builds one): a browser cannot load it from here";
  return std::nullopt;
}

}  // namespace

std::unique_ptr<Link> MakeHostLinks(const GameKeys& keys, const run::RunOptions& options) {
  std::string note;
  std::optional<Site> site = FindSite(options, note);
  // Asked before `site` is moved away in the call below, whose arguments have no fixed order.
  const bool page = site.has_value();
  return std::make_unique<HostLinks>(std::make_unique<EnetLink>(keys), std::make_unique<WebLink>(keys, std::move(site)),
                                     page, note);
}

HostLinks::HostLinks(std::unique_ptr<EnetLink> enet, std::unique_ptr<WebLink> web, bool servesPage,
                     std::string pageNote)
    : enet_(std::move(enet)), web_(std::move(web)), servesPage_(servesPage), pageNote_(std::move(pageNote)) {}

// Defined here because the header only declares the transports' classes, and unique_ptr needs them
// complete to delete them.
HostLinks::~HostLinks() = default;

// Built anew on each call, so a web side dropped by Listen is gone from the next loop on. ENet
// comes first, and so is asked first.
std::vector<Link*> HostLinks::Links() const {
  std::vector<Link*> links{enet_.get()};
  if (web_) links.push_back(web_.get());
  return links;
}

bool HostLinks::Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) {
  if (!enet_->Listen(port, at, error)) return false;
  std::string webError;
  if (web_ && !web_->Listen(port, at, webError)) {
    std::fprintf(stderr, "fudbal: browsers cannot join: %s; fudbal --join can\n", webError.c_str());
    // From here on Links() gives ENet alone, and the page's note and address are never set out.
    // `error` stays untouched, since hosting succeeded.
    web_.reset();
    return true;
  }
  if (!pageNote_.empty()) std::fprintf(stderr, "fudbal: %s\n", pageNote_.c_str());
  if (web_ && servesPage_) {
    // An IPv6 host goes in brackets, or its colons would run into the one before the port.
    const std::string host = at ? (at->ipv6 ? "[" + at->host + "]" : at->host) : ThisMachinesAddress();
    page_ = "http://" + host + ":" + std::to_string(port) + "/";
  }
  return true;
}

bool HostLinks::Connect(const PeerAddress& to, milliseconds patience, const std::function<bool()>& keepWaiting,
                        std::string& error) {
  return enet_->Connect(to, patience, keepWaiting, error);
}

bool HostLinks::Wait(milliseconds wait) const {
  // poll passes over a negative descriptor, so without a web side the second entry is inert.
  pollfd fds[2] = {{enet_->Socket(), POLLIN, 0}, {web_ ? web_->WakeDescriptor() : -1, POLLIN, 0}};
  // A negative timeout would make poll wait for ever, hence the floor of zero. A timeout and a
  // failed poll both give false.
  if (poll(fds, 2, static_cast<int>(std::max<int64_t>(0, wait.count()))) <= 0) return false;
  // False also when the web side ended the wait: callers look at that side themselves.
  return (fds[0].revents & POLLIN) != 0;
}

bool HostLinks::AwaitPlayer(TimePoint until) {
  for (;;) {
    for (Link* link : Links()) {
      // Given the present moment as its limit, neither transport holds up the other; the sleeping
      // is done in Wait, for both. Both are asked once even if `until` has passed.
      if (link->AwaitPlayer(Clock::now())) {
        active_ = link;
        return true;
      }
    }
    const TimePoint now = Clock::now();
    if (now >= until) return false;
    // The cast rounds down: with 0.4 ms left it gives 0, and the loop would spin until the time is
    // up. The extra millisecond makes that a wait of 1.
    Wait(std::chrono::duration_cast<milliseconds>(until - now) + milliseconds(1));
  }
}

void HostLinks::SetAsideWatcher(const Message& first) {
  if (active_ != nullptr) active_->SetAsideWatcher(first);
  active_ = nullptr;
}

void HostLinks::LetGo() {
  if (active_ != nullptr) active_->LetGo();
  active_ = nullptr;
}

void HostLinks::Send(const Message& message) {
  if (active_ != nullptr) active_->Send(message);
}

void HostLinks::SendUnsequenced(const Message& message) {
  if (active_ != nullptr) active_->SendUnsequenced(message);
}

void HostLinks::Flush() {
  for (Link* link : Links()) link->Flush();
}

void HostLinks::Service(milliseconds wait, const Take& take) {
  ServiceUntil(wait, take, [] { return false; });
}

// Only the transport with the player calls `take`: the other has none.
// ENet is serviced only when its socket has something, or events a `done`
// left: given no wait and nothing queued it would take in datagrams
// without handing them out.
void HostLinks::ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) {
  const bool webHas = web_ && web_->Pending();
  // Events left from last time are taken without a poll, as the socket may show nothing for
  // datagrams already read. With web messages pending the poll only looks and does not sleep.
  const bool enetHas = enetMore_ || Wait(webHas ? milliseconds(0) : wait);
  if (enetHas) {
    enet_->ServiceUntil(milliseconds(1), take, done);
    // True when `done` cut the servicing short, so the next call goes to ENet whatever its socket
    // says.
    enetMore_ = done();
  }
  if (web_) web_->ServiceUntil(milliseconds(0), take, done);
}

void HostLinks::OnCaller(std::function<bool(Caller, const Message&)> take) {
  for (Link* link : Links()) {
    link->OnCaller([this, link, take](Caller caller, const Message& first) {
      // Keeps at most one entry for a caller, so SendTo and TakeSeat cannot reach a transport it
      // had before.
      std::erase_if(owners_, [caller](const auto& o) { return o.first == caller; });
      // Known before `take` runs: it sends the game so far.
      owners_.emplace_back(caller, link);
      if (take(caller, first)) return true;
      // Removes the entry added above, which is still the last as long as `take` adds no other.
      owners_.pop_back();
      return false;
    });
  }
}

bool HostLinks::TakeSeat(Caller caller) {
  for (const auto& [who, link] : owners_) {
    if (who != caller || !link->TakeSeat(caller)) continue;
    // Only after the new transport has given the seat, so a refusal leaves the present player
    // alone. On the same transport LetGo is skipped, as it would hit the player just seated.
    if (active_ != nullptr && active_ != link) active_->LetGo();
    active_ = link;
    return true;
  }
  return false;
}

void HostLinks::SendTo(Caller caller, const Message& message, bool reliable) {
  for (const auto& [who, link] : owners_) {
    if (who == caller) link->SendTo(caller, message, reliable);
  }
}

void HostLinks::SendToWatchers(const Message& message) {
  for (Link* link : Links()) link->SendToWatchers(message);
}

bool HostLinks::HasWatchers() const {
  const std::vector<Link*> links = Links();
  return std::any_of(links.begin(), links.end(), [](const Link* l) { return l->HasWatchers(); });
}

bool HostLinks::Connected() const { return active_ != nullptr && active_->Connected(); }
// With no active transport this and Connected are both false: nobody is there yet, which is not a
// loss.
bool HostLinks::Lost() const { return active_ != nullptr && active_->Lost(); }
Link::TimePoint HostLinks::LastHeard() const { return active_ != nullptr ? active_->LastHeard() : TimePoint{}; }
std::string HostLinks::PeerName() const { return active_ != nullptr ? active_->PeerName() : "the other player"; }

void HostLinks::Close(milliseconds patience) {
  // The player's transport goes first. Each gets the whole patience in turn, so two may take twice
  // as long.
  if (active_ != nullptr) active_->Close(patience);
  for (Link* link : Links()) {
    if (link != active_) link->Close(patience);
  }
}

namespace {
// Totals cover both transports, whichever has the player.
template <typename Count>
uint64_t Sum(const std::vector<Link*>& links, Count count) {
  uint64_t n = 0;
  for (const Link* l : links) n += count(*l);
  return n;
}
}  // namespace

uint64_t HostLinks::Dropped() const {
  return Sum(Links(), [](const Link& l) { return l.Dropped(); });
}
uint64_t HostLinks::BytesSent() const {
  return Sum(Links(), [](const Link& l) { return l.BytesSent(); });
}
uint64_t HostLinks::BytesReceived() const {
  return Sum(Links(), [](const Link& l) { return l.BytesReceived(); });
}
uint64_t HostLinks::PacketsSent() const {
  return Sum(Links(), [](const Link& l) { return l.PacketsSent(); });
}
uint64_t HostLinks::PacketsReceived() const {
  return Sum(Links(), [](const Link& l) { return l.PacketsReceived(); });
}

}  // namespace net
