#include "net/enet_link.h"

#include <arpa/inet.h>

#include <algorithm>
#include <span>

namespace net {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// ENet gives up on a peer whose acknowledgements stop for this long; the
// game tells its players sooner (5 s), from its own watch.
constexpr enet_uint32 kEnetTimeoutMs = 8000;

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

bool EnetLink::Listen(uint16_t port, std::string& error) {
  if (!Init(error)) return false;
  ENetAddress address{ENET_HOST_ANY, port};
  // Room for the player, the watchers and a few more callers, so that they
  // can be told no instead of left waiting.
  host_ = enet_host_create(&address, 1 + kMaxWatchers + 2, 1, 0, 0);
  if (host_ == nullptr) {
    error = "cannot open UDP port " + std::to_string(port) + " (is another game using it?)";
    return false;
  }
  // Without IPv6 on this machine the game is hosted on IPv4 alone.
  bridge_.emplace();
  if (!bridge_->Serve(port)) bridge_.reset();
  return true;
}

bool EnetLink::Connect(const PeerAddress& to, milliseconds patience, std::string& error) {
  if (!Init(error)) return false;
  const std::string where = (to.ipv6 ? "[" + to.host + "]" : to.host) + ":" + std::to_string(to.port);
  ENetAddress address{};
  address.port = to.port;
  if (to.ipv6) {
    bridge_.emplace();
    if (!bridge_->Reach(to.host, to.port, error)) return false;
    address.host = htonl(INADDR_LOOPBACK);
    address.port = bridge_->LocalPort();
  } else if (enet_address_set_host(&address, to.host.c_str()) != 0) {
    error = "cannot find " + to.host;
    return false;
  }
  host_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (host_ == nullptr) {
    error = "the network cannot be started";
    return false;
  }
  ENetPeer* peer = enet_host_connect(host_, &address, 1, kProtocolMagic);
  if (peer == nullptr) {
    error = "cannot connect to " + where;
    return false;
  }
  const TimePoint until = Clock::now() + patience;
  ENetEvent event;
  while (enet_host_service(host_, &event, static_cast<enet_uint32>(Left(until).count())) > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer == peer) {
      peer_ = peer;
      lastHeard_ = Clock::now();
      enet_peer_timeout(peer_, 0, kEnetTimeoutMs, kEnetTimeoutMs);
      return true;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
  }
  enet_peer_reset(peer);
  error = "nobody answered at " + where;
  return false;
}

bool EnetLink::AwaitPlayer(TimePoint until) {
  ENetEvent event;
  while (peer_ == nullptr) {
    if (!early_.empty() && Clock::now() - lastGreeting_ >= std::chrono::seconds(1)) {
      Message ping;
      ping.type = MessageType::Ping;
      for (const auto& [caller, first] : early_) SendTo(caller, ping);
      enet_host_flush(host_);
      lastGreeting_ = Clock::now();
    }
    const int got = enet_host_service(host_, &event, static_cast<enet_uint32>(std::min<int64_t>(Left(until).count(), 100)));
    if (got < 0) return false;
    if (got == 0) {
      if (Clock::now() >= until) return false;
      continue;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      std::erase_if(early_, [&event](const auto& e) { return e.first == event.peer; });
    }
    if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
    // Something else speaking ENet: not a game of ours.
    if (event.data != kProtocolMagic) {
      enet_peer_disconnect_now(event.peer, 0);
      continue;
    }
    peer_ = event.peer;
    lastHeard_ = Clock::now();
    enet_peer_timeout(peer_, 0, kEnetTimeoutMs, kEnetTimeoutMs);
  }
  return true;
}

void EnetLink::SetAsideWatcher(const Message& first) {
  if (peer_ == nullptr) return;
  early_.emplace_back(peer_, first);
  peer_ = nullptr;
}

void EnetLink::Send(const Message& message) {
  if (peer_ != nullptr) SendTo(peer_, message);
}

void EnetLink::SendTo(Caller caller, const Message& message) {
  const std::vector<uint8_t> bytes = Encode(message);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet != nullptr && enet_peer_send(caller, 0, packet) != 0) enet_packet_destroy(packet);
}

void EnetLink::SendToWatchers(const Message& message) {
  for (ENetPeer* w : watchers_) SendTo(w, message);
}

void EnetLink::TurnAway(ENetPeer* caller) {
  Message busy;
  busy.type = MessageType::Bye;
  busy.reason = ByeReason::Busy;
  SendTo(caller, busy);
  enet_peer_disconnect_later(caller, 0);
}

// A caller's first message decides: a watcher stays, anything else goes.
void EnetLink::Called(const ENetEvent& event) {
  const auto caller = std::find(callers_.begin(), callers_.end(), event.peer);
  if (caller == callers_.end()) return;
  callers_.erase(caller);
  const std::optional<Message> m = Decode(std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
  // Before the game has begun a watcher waits for it.
  if (m && m->type == MessageType::Watch && !onCaller_) {
    early_.emplace_back(event.peer, *m);
    return;
  }
  Decide(event.peer, m);
}

void EnetLink::Decide(ENetPeer* caller, const std::optional<Message>& first) {
  if (first && first->type == MessageType::Watch && onCaller_ && onCaller_(caller, *first)) {
    watchers_.push_back(caller);
  } else {
    TurnAway(caller);
  }
}

void EnetLink::OnCaller(std::function<bool(Caller, const Message&)> take) {
  onCaller_ = std::move(take);
  for (const auto& [caller, first] : early_) Decide(caller, first);
  early_.clear();
}

void EnetLink::Flush() {
  if (host_ != nullptr) enet_host_flush(host_);
}

void EnetLink::Received(const ENetEvent& event, const std::function<void(const Message&)>& take) {
  if (event.peer != peer_) {
    Called(event);
    return;
  }
  lastHeard_ = Clock::now();
  const std::optional<Message> m =
      Decode(std::span<const uint8_t>(event.packet->data, event.packet->dataLength));
  if (m) {
    take(*m);
  } else {
    ++dropped_;
  }
}

bool EnetLink::Next(milliseconds wait, const std::function<void(const Message&)>& take) {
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
      if (event.peer != peer_) {
        if (event.data == kProtocolMagic) {
          callers_.push_back(event.peer);
        } else {
          enet_peer_disconnect_now(event.peer, 0);
        }
      }
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      if (event.peer == peer_) {
        peer_ = nullptr;
        lost_ = true;
      }
      std::erase(callers_, event.peer);
      std::erase(watchers_, event.peer);
      std::erase_if(early_, [&event](const auto& e) { return e.first == event.peer; });
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
  return true;
}

void EnetLink::Service(milliseconds wait, const std::function<void(const Message&)>& take) {
  ServiceUntil(wait, take, [] { return false; });
}

void EnetLink::ServiceUntil(milliseconds wait, const std::function<void(const Message&)>& take,
                            const std::function<bool()>& done) {
  if (host_ == nullptr) return;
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

void EnetLink::Close(milliseconds patience) {
  if (peer_ == nullptr) return;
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
  // Not acknowledged in time (the other side gone or stopped): told once,
  // unacknowledged, so that it need not wait out its silence if it lives.
  enet_peer_disconnect_now(peer_, 0);
  peer_ = nullptr;
}

uint64_t EnetLink::BytesSent() const { return host_ != nullptr ? host_->totalSentData : 0; }
uint64_t EnetLink::BytesReceived() const { return host_ != nullptr ? host_->totalReceivedData : 0; }

}  // namespace net
