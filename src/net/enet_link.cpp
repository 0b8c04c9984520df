#include "net/enet_link.h"

#include <arpa/inet.h>

#include <algorithm>
#include <span>

namespace net {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// ENet gives up on a peer whose acknowledgements stop for this long; the
// game tells its players sooner (30 s), from its own watch.
constexpr enet_uint32 kEnetTimeoutMs = 35000;

// A caller turned away has this long to hear why before it is disconnected.
constexpr milliseconds kLastWordTime(1000);

// A connect unanswered this long is made again: ENet, given up on it,
// would not send it any more.
constexpr milliseconds kConnectSlice(50);

// Channel 0 carries the reliable messages, channel 1 the unsequenced.
constexpr std::size_t kChannels = 2;
constexpr uint8_t kUnsequenced = 1;

// The datagram key of the process's link (see enet_link.h).
std::array<uint8_t, 32> datagramKey{};

enet_uint32 ENET_CALLBACK MacOf(const ENetBuffer* buffers, std::size_t count) {
  DatagramTag tag(datagramKey);
  for (std::size_t i = 0; i < count; ++i) tag.Add(buffers[i].data, buffers[i].dataLength);
  return tag.Value();
}

// ENet's own give-up time, and no throttle: ENet would drop unsequenced
// packets on a slow or silent link, the very ones the game repeats so that
// they get through, and its goodbye.
void KeepEverything(ENetPeer* peer) {
  enet_peer_timeout(peer, 0, kEnetTimeoutMs, kEnetTimeoutMs);
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}

milliseconds Left(EnetLink::TimePoint until) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(until - Clock::now()));
}

}  // namespace

EnetLink::~EnetLink() {
  if (host_ != nullptr) enet_host_destroy(host_);
  if (initialised_) enet_deinitialize();
  bridge_.reset();
}

bool EnetLink::Init(std::string& error) {
  if (!initialised_ && enet_initialize() != 0) {
    error = "the network cannot be started";
    return false;
  }
  initialised_ = true;
  return true;
}

bool EnetLink::MakeHost(const ENetAddress* address, std::size_t peers) {
  host_ = enet_host_create(address, peers, kChannels, 0, 0);
  if (host_ == nullptr) return false;
  datagramKey = keys_.datagram;
  host_->checksum = MacOf;
  return true;
}

void EnetLink::Seal(bool host) {
  sealers_.clear();
  for (uint8_t c = 0; c < kChannels; ++c)
    sealers_.emplace_back(keys_, host ? Direction::FromHost : Direction::ToHost, c);
  opens_ = host ? Direction::ToHost : Direction::FromHost;
}

bool EnetLink::Listen(uint16_t port, const std::optional<PeerAddress>& at, std::string& error) {
  if (!Init(error)) return false;
  ENetAddress address{ENET_HOST_ANY, port};
  // An IPv6 address alone: ENet's IPv4 stays on this machine, for the bridge.
  const bool v6Only = at && at->ipv6;
  if (v6Only) address.host = htonl(INADDR_LOOPBACK);
  if (at && !at->ipv6 && enet_address_set_host_ip(&address, at->host.c_str()) != 0) {
    error = at->host + " is not an IPv4 address of this machine";
    return false;
  }
  // Room for the player, the watchers and a few more callers, so that they
  // can be told no instead of left waiting.
  if (!MakeHost(&address, 1 + kMaxWatchers + 2)) {
    error = "cannot open UDP port " + std::to_string(port) + (at ? " on " + at->host : "") +
            " (is another game using it, or is the address not this machine's?)";
    return false;
  }
  Seal(true);
  if (at && !v6Only) return true;
  // Without IPv6 on this machine the game is hosted on IPv4 alone.
  bridge_.emplace();
  if (bridge_->Serve(port, v6Only ? at->host : "")) return true;
  bridge_.reset();
  if (!v6Only) return true;
  error = "cannot open UDP port " + std::to_string(port) + " on [" + at->host + "]";
  return false;
}

bool EnetLink::Connect(const PeerAddress& to, milliseconds patience, const std::function<bool()>& keepWaiting,
                       std::string& error) {
  if (!Init(error)) return false;
  const std::string where = (to.ipv6 ? "[" + to.host + "]" : to.host) + ":" + std::to_string(to.port);
  const std::optional<PeerAddress> at = Resolved(to);
  if (!at) {
    error = "cannot find " + to.host;
    return false;
  }
  ENetAddress address{};
  address.port = to.port;
  if (!at->ipv6 && enet_address_set_host_ip(&address, at->host.c_str()) != 0) {
    error = "cannot find " + to.host;
    return false;
  }
  // Over IPv6 ENet's socket is on loopback, where the bridge reaches it.
  ENetAddress local{htonl(INADDR_LOOPBACK), 0};
  if (!MakeHost(at->ipv6 ? &local : nullptr, 1)) {
    error = "the network cannot be started";
    return false;
  }
  if (at->ipv6) {
    enet_socket_get_address(host_->socket, &local);
    bridge_.emplace();
    if (!bridge_->Reach(at->host, to.port, local.port, error)) return false;
    address.host = htonl(INADDR_LOOPBACK);
    address.port = bridge_->LocalPort();
  }
  Seal(false);
  const TimePoint until = Clock::now() + patience;
  ENetPeer* peer = nullptr;
  ENetEvent event;
  while (Clock::now() < until && keepWaiting()) {
    if (peer == nullptr || peer->state == ENET_PEER_STATE_DISCONNECTED) {
      peer = enet_host_connect(host_, &address, kChannels, kProtocolMagic);
    }
    if (peer == nullptr) break;
    if (enet_host_service(host_, &event, static_cast<enet_uint32>(std::min(kConnectSlice, Left(until)).count())) <= 0) {
      continue;
    }
    if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer == peer) {
      peer_ = peer;
      lastHeard_ = Clock::now();
      KeepEverything(peer_);
      return true;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  if (peer != nullptr) enet_peer_reset(peer);
  error = "nobody answered at " + where +
          " to this code (check the address and the code; both players need the "
          "same version of fudbal)";
  return false;
}

bool EnetLink::AwaitPlayer(TimePoint until) {
  ENetEvent event;
  while (peer_ == nullptr) {
    DisconnectLeavers();
    if (!early_.empty() && Clock::now() - lastGreeting_ >= std::chrono::seconds(1)) {
      Message ping;
      ping.type = MessageType::Ping;
      for (const auto& [caller, first] : early_) SendTo(caller, ping);
      enet_host_flush(host_);
      lastGreeting_ = Clock::now();
    }
    const int got =
        enet_host_service(host_, &event, static_cast<enet_uint32>(std::min<int64_t>(Left(until).count(), 100)));
    if (got < 0) return false;
    if (got == 0) {
      if (Clock::now() >= until) return false;
      continue;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      std::erase_if(early_, [&event](const auto& e) { return e.first == event.peer; });
      Gone(event.peer);
    }
    if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
    Bridged(event.peer);
    // Something else speaking ENet: not a game of ours.
    if (event.data != kProtocolMagic) {
      enet_peer_disconnect_now(event.peer, 0);
      continue;
    }
    peer_ = event.peer;
    lost_ = false;
    lastHeard_ = Clock::now();
    KeepEverything(peer_);
  }
  return true;
}

void EnetLink::SetAsideWatcher(const Message& first) {
  if (peer_ == nullptr) return;
  early_.emplace_back(peer_, first);
  peer_ = nullptr;
}

void EnetLink::LetGo() {
  if (peer_ == nullptr) return;
  SendOff(peer_);
  peer_ = nullptr;
}

// ENet drops what came in the datagram of a disconnect, or before it and
// not yet taken: the last word goes first, and the disconnect a while
// after, unless the caller has left by then.
void EnetLink::SendOff(ENetPeer* caller) {
  enet_host_flush(host_);
  leaving_.push_back({caller, caller->connectID, Clock::now() + kLastWordTime});
}

void EnetLink::StopSendingOff(ENetPeer* peer) {
  std::erase_if(leaving_, [peer](const Leaving& l) { return l.peer == peer; });
}

void EnetLink::DisconnectLeavers() {
  const TimePoint now = Clock::now();
  // A place ENet has given to a new caller since is not the leaver's.
  for (const Leaving& l : leaving_) {
    if (l.due <= now && l.peer->connectID == l.connectId) enet_peer_disconnect(l.peer, 0);
  }
  std::erase_if(leaving_, [now](const Leaving& l) { return l.due <= now; });
}

void EnetLink::Bridged(ENetPeer* peer) {
  if (!bridge_ || peer->address.host != htonl(INADDR_LOOPBACK)) return;
  if (std::optional<uint64_t> id = bridge_->MappingAt(peer->address.port)) bridged_.emplace_back(peer, *id);
}

void EnetLink::Gone(ENetPeer* peer) {
  StopSendingOff(peer);
  for (const auto& [who, id] : bridged_) {
    if (who == peer) bridge_->Forget(id);
  }
  std::erase_if(bridged_, [peer](const auto& b) { return b.first == peer; });
}

Opener& EnetLink::OpenerOf(ENetPeer* peer, uint8_t channel) {
  // A connection that has ended leaves its place to the next one.
  std::erase_if(openers_, [](const auto& o) { return o.first.peer->connectID != o.first.connectId; });
  const OpenerKey id{peer, peer->connectID, channel};
  for (auto& [who, opener] : openers_) {
    if (who == id) return opener;
  }
  return openers_.emplace_back(id, Opener(keys_, opens_, channel)).second;
}

std::optional<Message> EnetLink::Open(const ENetEvent& event) {
  const ENetPacket* packet = event.packet;
  const std::optional<std::vector<uint8_t>> plain =
      OpenerOf(event.peer, event.channelID).Open(std::span<const uint8_t>(packet->data, packet->dataLength));
  std::optional<Message> m;
  if (plain) m = Decode(*plain);
  if (!m) ++dropped_;
  return m;
}

void EnetLink::Send(const Message& message) {
  if (peer_ != nullptr) SendTo(peer_, message);
}

void EnetLink::SendUnsequenced(const Message& message) {
  if (peer_ != nullptr) SendTo(peer_, message, false);
}

void EnetLink::SendTo(Caller caller, const Message& message, bool reliable) {
  const uint8_t channel = reliable ? 0 : kUnsequenced;
  const std::vector<uint8_t> bytes = sealers_[channel].Seal(Encode(message));
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(),
                                          reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (packet != nullptr && enet_peer_send(static_cast<ENetPeer*>(caller), channel, packet) != 0) {
    enet_packet_destroy(packet);
  }
}

void EnetLink::SendToWatchers(const Message& message) {
  for (ENetPeer* w : watchers_) SendTo(w, message);
}

void EnetLink::TurnAway(ENetPeer* caller) {
  Message busy;
  busy.type = MessageType::Bye;
  busy.reason = ByeReason::Busy;
  SendTo(caller, busy);
  SendOff(caller);
}

// A caller's first message decides: a watcher stays, anything else goes.
void EnetLink::Called(const ENetEvent& event) {
  const auto caller = std::find(callers_.begin(), callers_.end(), event.peer);
  if (caller == callers_.end()) return;
  callers_.erase(caller);
  const std::optional<Message> m = Open(event);
  // Before the game has begun a watcher waits for it.
  if (m && m->type == MessageType::Watch && !onCaller_) {
    early_.emplace_back(event.peer, *m);
    return;
  }
  Decide(event.peer, m);
}

void EnetLink::Decide(ENetPeer* caller, const std::optional<Message>& first) {
  const bool asks = first && (first->type == MessageType::Watch || first->type == MessageType::Rejoin);
  if (asks && onCaller_ && onCaller_(caller, *first)) {
    if (caller != peer_) watchers_.push_back(caller);
  } else {
    TurnAway(caller);
  }
}

bool EnetLink::TakeSeat(Caller caller) {
  auto* const back = static_cast<ENetPeer*>(caller);
  if (peer_ != nullptr && peer_ != back) SendOff(peer_);
  peer_ = back;
  lost_ = false;
  lastHeard_ = Clock::now();
  KeepEverything(peer_);
  return true;
}

void EnetLink::OnCaller(std::function<bool(Caller, const Message&)> take) {
  onCaller_ = std::move(take);
  for (const auto& [caller, first] : early_) Decide(caller, first);
  early_.clear();
}

void EnetLink::Flush() {
  if (host_ != nullptr) enet_host_flush(host_);
}

void EnetLink::Received(const ENetEvent& event, const Take& take) {
  if (event.peer != peer_) {
    Called(event);
    return;
  }
  const std::optional<Message> m = Open(event);
  if (!m) return;
  lastHeard_ = Clock::now();
  take(*m);
}

bool EnetLink::Next(milliseconds wait, const Take& take) {
  ENetEvent event;
  const int got = wait.count() > 0 ? enet_host_service(host_, &event, static_cast<enet_uint32>(wait.count()))
                                   : enet_host_check_events(host_, &event);
  if (got <= 0) return false;
  switch (event.type) {
    case ENET_EVENT_TYPE_RECEIVE:
      Received(event, take);
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_CONNECT:
      // Someone else, while a game is on: a watcher, or turned away.
      Bridged(event.peer);
      if (event.peer != peer_) {
        if (event.data == kProtocolMagic) {
          callers_.push_back(event.peer);
        } else {
          enet_peer_disconnect_now(event.peer, 0);
        }
      }
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      Gone(event.peer);
      if (event.peer == peer_) {
        peer_ = nullptr;
        lost_ = true;
      }
      std::erase(callers_, event.peer);
      std::erase(watchers_, event.peer);
      std::erase_if(early_, [&event](const auto& e) { return e.first == event.peer; });
      break;
    case ENET_EVENT_TYPE_NONE: break;
  }
  return true;
}

void EnetLink::Service(milliseconds wait, const Take& take) {
  ServiceUntil(wait, take, [] { return false; });
}

void EnetLink::ServiceUntil(milliseconds wait, const Take& take, const std::function<bool()>& done) {
  if (host_ == nullptr) return;
  DisconnectLeavers();
  // The first wait may sleep; what follows is taken without waiting.
  if (!Next(wait, take)) {
    if (wait.count() == 0) enet_host_service(host_, nullptr, 0);
    return;
  }
  while (!done() && Next(milliseconds(0), take)) {
  }
  enet_host_flush(host_);
}

std::string EnetLink::PeerName() const {
  if (peer_ == nullptr) return "the other player";
  if (bridge_ && peer_->address.host == htonl(INADDR_LOOPBACK)) {
    if (std::optional<std::string> name = bridge_->NameOf(peer_->address.port)) return *name;
  }
  char text[64] = "?";
  enet_address_get_host_ip(&peer_->address, text, sizeof text);
  return std::string(text) + ":" + std::to_string(peer_->address.port);
}

// A host whose player came by another transport (host_links.h) still owes
// its watchers here what it has sent them: it is given time to leave.
void EnetLink::LetWatchersHaveAll(milliseconds patience) {
  const TimePoint until = Clock::now() + patience;
  const auto owed = [this] {
    return std::any_of(watchers_.begin(), watchers_.end(), [](ENetPeer* w) {
      return !enet_list_empty(&w->outgoingCommands) || !enet_list_empty(&w->sentReliableCommands);
    });
  };
  ENetEvent event;
  while (host_ != nullptr && owed() && Clock::now() < until) {
    if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
}

void EnetLink::Close(milliseconds patience) {
  if (peer_ == nullptr) {
    LetWatchersHaveAll(patience);
    return;
  }
  enet_peer_disconnect_later(peer_, 0);
  const TimePoint until = Clock::now() + patience;
  ENetEvent event;
  while (Clock::now() < until && enet_host_service(host_, &event, static_cast<enet_uint32>(Left(until).count())) > 0) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer_) {
      peer_ = nullptr;
      return;
    }
  }
  // Not acknowledged in time (the other side gone or stopped): let go
  // without a word of ENet's, whose disconnect would make the other's ENet
  // drop what came with it, the game's goodbye (sent unsequenced too).
  enet_peer_reset(peer_);
  peer_ = nullptr;
}

uint64_t EnetLink::BytesSent() const { return host_ != nullptr ? host_->totalSentData : 0; }
uint64_t EnetLink::BytesReceived() const { return host_ != nullptr ? host_->totalReceivedData : 0; }

}  // namespace net
