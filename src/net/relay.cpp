/*
 * Runs the relay's WebSocket server on libwebsockets. ServeConnection turns the library's
 * callbacks into calls on RelaySockets, which keeps one Connection for each admitted side and
 * hands what arrives to RelayRooms; the rooms answer through Send and Close, which only queue and
 * mark, and Writable does the writing later. The callbacks and the tick run inside lws_service, on
 * the thread that is in Serve, so the shared state has no lock. Listen must have succeeded before
 * Serve is called.
 */
#include "net/relay.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "net/relay_lws.h"

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// What a side may have waiting to be written before it counts as not reading.
constexpr std::size_t kMaxQueued = 1u << 20;

// The library's own memory for a connection, zeroed at first; ids start at 1, so an unset id
// matches no connection.
struct PerConnection {
  uint64_t id;
};

std::string Header(lws* wsi, lws_token_indexes token) {
  char buffer[256];
  // A value that does not fit with its closing zero byte, 256 characters or more, reads as empty,
  // the same as a missing header.
  if (lws_hdr_total_length(wsi, token) >= static_cast<int>(sizeof buffer)) return {};
  const int n = lws_hdr_copy(wsi, buffer, sizeof buffer, token);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

struct RelaySockets final : RelayWire {
  RelaySockets(const RelayBounds& given, std::function<void(const std::string&)> log)
      : bounds(given), rooms(given, *this, std::move(log)) {}

  struct Connection {
    lws* wsi;
    FrameQueue out;
    bool closing = false;
  };

  bool Send(Id to, std::vector<uint8_t> frame) override {
    const auto it = connections.find(to);
    // False is kept for a failed push to the queue. A side already gone or being closed loses the
    // frame without that counting as a failure.
    if (it == connections.end() || it->second.closing) return true;
    if (!it->second.out.Push(frame, kMaxQueued)) return false;
    lws_callback_on_writable(it->second.wsi);
    return true;
  }
  // What was queued goes first (a host's last word to a side it lets go),
  // within a bound: a side that does not read is cut off.
  void Close(Id id) override {
    const auto it = connections.find(id);
    if (it == connections.end()) return;
    it->second.closing = true;
    // The queue gets two seconds to drain; then the library closes the connection itself.
    lws_set_timeout(it->second.wsi, PENDING_TIMEOUT_CLOSE_SEND, 2);
    lws_callback_on_writable(it->second.wsi);
  }

  int Filter(lws* wsi, PerConnection* per) {
    if (Header(wsi, WSI_TOKEN_PROTOCOL) != kRelayProtocol) return 1;
    char address[64] = "";
    lws_get_peer_simple(wsi, address, sizeof address);
    const uint64_t id = nextId++;
    // The rooms learn of the id before it is in the map, so a Send to it from inside Open would be
    // dropped. A nonzero return refuses the handshake.
    if (!rooms.Open(id, address, Header(wsi, WSI_TOKEN_GET_URI), Clock::now())) return 1;
    per->id = id;
    connections.emplace(id, Connection{wsi, {}, false});
    return 0;
  }
  int Receive(lws* wsi, PerConnection* per, const void* in, std::size_t len) {
    const auto it = connections.find(per->id);
    if (it == connections.end() || it->second.closing) return -1;
    if (!lws_frame_is_binary(wsi)) {  // a text frame is no side's
      // The rooms are told here because Refuse takes the connection out of the map, after which
      // Closed stays silent. `it` stays good through their calls back: Send and Close erase
      // nothing.
      rooms.Closed(per->id, Clock::now());
      return Refuse(wsi, it);
    }
    // The library may deliver a message in pieces; the flag tells the rooms which piece is the
    // last.
    rooms.Received(per->id, std::span(static_cast<const uint8_t*>(in), len), lws_is_final_fragment(wsi) != 0,
                   Clock::now());
    return 0;
  }
  int Writable(lws* wsi, PerConnection* per) {
    const auto it = connections.find(per->id);
    if (it == connections.end()) return -1;
    if (it->second.closing && it->second.out.Empty()) return Refuse(wsi, it);
    // On failure the connection stays in the map, so that the Closed that follows tells the rooms.
    if (!it->second.out.WriteNext(wsi)) return -1;
    // The close is made by the callback that finds the queue empty, so one more is asked for even
    // after the last frame.
    if (it->second.closing) lws_callback_on_writable(wsi);
    return 0;
  }
  int Refuse(lws* wsi, std::map<Id, Connection>::iterator it) {
    connections.erase(it);
    lws_close_reason(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, nullptr, 0);
    return -1;
  }
  void Closed(PerConnection* per) {
    if (connections.erase(per->id) != 0) rooms.Closed(per->id, Clock::now());
  }

  RelayBounds bounds;
  RelayRooms rooms;
  std::map<Id, Connection> connections;
  Id nextId = 1;
  lws_context* context = nullptr;
  // The third entry stays zeroed and ends the list for the library.
  lws_protocols protocols[3]{};
};

namespace {

RelaySockets* SocketsOf(lws* wsi);

int ServeConnection(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
  auto* per = static_cast<PerConnection*>(user);
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return SocketsOf(wsi)->Filter(wsi, per);
    case LWS_CALLBACK_RECEIVE: return SocketsOf(wsi)->Receive(wsi, per, in, len);
    case LWS_CALLBACK_SERVER_WRITEABLE: return SocketsOf(wsi)->Writable(wsi, per);
    case LWS_CALLBACK_CLOSED: SocketsOf(wsi)->Closed(per); return 0;
    default: return 0;
  }
}

// Anything but the relay's WebSocket: plain HTTP, another subprotocol.
int Decline(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len) {
  if (reason == LWS_CALLBACK_HTTP || reason == LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION) return -1;
  return lws_callback_http_dummy(wsi, reason, user, in, len);
}

}  // namespace

struct RelayTick {
  // Has to stay the first member: Tick casts the timer's address back to the RelayTick.
  lws_sorted_usec_list_t sul{};
  RelaySockets* sockets = nullptr;
  const std::function<bool()>* stop = nullptr;
  bool stopped = false;
};

namespace {

RelaySockets* SocketsOf(lws* wsi) { return static_cast<RelaySockets*>(lws_context_user(lws_get_context(wsi))); }

constexpr lws_usec_t kTickUs = 100'000;

void Tick(lws_sorted_usec_list_t* sul) {
  auto* tick = reinterpret_cast<RelayTick*>(sul);
  tick->sockets->rooms.Tick(Clock::now());
  if ((*tick->stop)()) {
    tick->stopped = true;
    lws_cancel_service(tick->sockets->context);  // lws_service returns only for an event
    return;
  }
  // A timer fires once, so each tick sets the next.
  lws_sul_schedule(tick->sockets->context, 0, &tick->sul, Tick, kTickUs);
}

}  // namespace

Relay::Relay(const RelayBounds& bounds, std::function<void(const std::string&)> log)
    : sockets_(std::make_unique<RelaySockets>(bounds, std::move(log))) {}

Relay::~Relay() {
  // Destroying the context can still call Closed, which needs the RelaySockets; this body runs
  // before sockets_ is released.
  if (sockets_->context != nullptr) lws_context_destroy(sockets_->context);
}

bool Relay::Listen(uint16_t port, const std::string& at, std::string& error) {
  QuietLws();
  RelaySockets& s = *sockets_;
  s.protocols[0].name = "http";
  s.protocols[0].callback = Decline;
  s.protocols[1].name = kRelayProtocol.data();
  s.protocols[1].callback = ServeConnection;
  s.protocols[1].per_session_data_size = sizeof(PerConnection);
  s.protocols[1].rx_buffer_size = 16384;
  lws_context_creation_info info{};
  info.port = port;
  info.iface = at.empty() ? nullptr : at.c_str();
  info.protocols = s.protocols;
  info.user = &s;
  info.gid = -1;
  info.uid = -1;
  info.timeout_secs = 5;  // an upgrade that does not finish
  // After 30 idle seconds, 3 probes 10 seconds apart: a silent machine is given up after about a
  // minute.
  info.ka_time = 30;      // a side whose machine went away without a word
  info.ka_probes = 3;
  info.ka_interval = 10;
  info.max_http_header_data = 2048;
  info.fd_limit_per_thread = static_cast<unsigned>(s.bounds.connections + 32);
  // The context first, its listening vhost after: lws leaks a little of a
  // context whose own vhost cannot bind, none of a vhost.
  info.options =
      LWS_SERVER_OPTION_VALIDATE_UTF8 | LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND | LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  s.context = lws_create_context(&info);
  lws_vhost* vhost = s.context != nullptr ? lws_create_vhost(s.context, &info) : nullptr;
  // A machine without IPv6 listens on IPv4 alone.
  if (s.context != nullptr && vhost == nullptr && at.empty()) {
    info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
    vhost = lws_create_vhost(s.context, &info);
  }
  if (vhost == nullptr && s.context != nullptr) {
    lws_context_destroy(s.context);
    s.context = nullptr;
  }
  if (s.context == nullptr) {
    error = "cannot listen on TCP port " + std::to_string(port) + (at.empty() ? "" : " of " + at) +
            " (is it taken, or the address not this machine's?)";
    return false;
  }
  return true;
}

void Relay::Serve(const std::function<bool()>& stop) {
  RelaySockets& s = *sockets_;
  RelayTick tick;
  tick.sockets = &s;
  tick.stop = &stop;
  lws_sul_schedule(s.context, 0, &tick.sul, Tick, kTickUs);
  while (!tick.stopped) {
    if (lws_service(s.context, 0) < 0) break;
  }
  // The timer lives in this function's `tick`, so it has to leave the library's list before the
  // function returns.
  lws_sul_cancel(&tick.sul);
  s.rooms.EndAll(Clock::now(), "the relay stopped");
  // The closes go out before the sockets do.
  ServiceFor(s.context, std::chrono::milliseconds(200), [&] { return s.connections.empty(); });
}

std::size_t Relay::Games() const { return sockets_->rooms.Games(); }

}  // namespace net
