/*
 * Runs libwebsockets on one thread, which answers page requests from memory and carries WebSocket
 * messages to and from the endpoints. Each socket passes Admit, then Count gives it a Connection,
 * and Forget removes it at the end. In between it either gets files through Http, Answer and
 * MoreBody, or is upgraded by Accept and then served by Received and Writable. Only that thread
 * touches the connections while it runs. Send and Close merely queue a command under a mutex and
 * wake the thread, which carries it out in TakeCommands.
 */
#include "net/web_server.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodyPiece = 16u << 10;
constexpr std::string_view kNotFound = "not found\n";
// Without a site every answer is an error's, and needs nothing.
constexpr std::string_view kNothingPolicy =
    "default-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// Whether TCP `port` can be listened on at `address` (every address when
// empty) now. libwebsockets leaves a little memory behind, and says more
// than the person needs, when it cannot: the port is tried first.
bool CanListen(uint16_t port, const std::string& address) {
  // Both addresses start as zeros, which bind takes as every address, so an empty `address` needs
  // no parsing. Text that is neither IPv4 nor IPv6 fails here, before a socket is opened.
  sockaddr_in6 six{};
  sockaddr_in four{};
  six.sin6_family = AF_INET6;
  six.sin6_port = htons(port);
  four.sin_family = AF_INET;
  four.sin_port = htons(port);
  const bool isFour = !address.empty() && inet_pton(AF_INET, address.c_str(), &four.sin_addr) == 1;
  if (!address.empty() && !isFour && inet_pton(AF_INET6, address.c_str(), &six.sin6_addr) != 1) return false;
  int fd = isFour ? -1 : socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool useFour = fd < 0;
  if (useFour) fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  // Without this, connections of an earlier run still lingering in TIME_WAIT would make a free
  // port look taken.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const bool bound = useFour ? bind(fd, reinterpret_cast<const sockaddr*>(&four), sizeof four) == 0
                             : bind(fd, reinterpret_cast<const sockaddr*>(&six), sizeof six) == 0;
  // The port is free again from here until libwebsockets binds it. Should another program take it
  // in between, creating the context fails and Start gives the same error.
  close(fd);
  return bound;
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool Header(lws* wsi, const char* name, std::string_view value, unsigned char** p, unsigned char* end) {
  return lws_add_http_header_by_name(wsi, reinterpret_cast<const unsigned char*>(name),
                                     reinterpret_cast<const unsigned char*>(value.data()),
                                     static_cast<int>(value.size()), p, end) == 0;
}

// An IPv4 caller on the dual-stack socket, as IPv4.
std::string Unmapped(const char* name) {
  // The dot tells a mapped IPv4 address from an IPv6 one written in hexadecimal groups, which
  // stays whole. Admit and Count both use this form, so the per-address count compares like with
  // like.
  const std::string_view text(name);
  return std::string(text.starts_with("::ffff:") && text.find('.') != std::string_view::npos ? text.substr(7) : text);
}

// The context's user pointer is the WebServer that Start put there. An event that Event does not
// handle goes on to libwebsockets' default handler, whose result then decides.
int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  lws_context* context = lws_get_context(wsi);
  auto* server = context != nullptr ? static_cast<WebServer*>(lws_context_user(context)) : nullptr;
  const int r = server != nullptr ? server->Event(wsi, reason, in, len) : WebServer::kNotMine;
  return r == WebServer::kNotMine ? lws_callback_http_dummy(wsi, reason, user, in, len) : r;
}

}  // namespace

// One socket from Count to Forget, first as HTTP and perhaps later as a WebSocket. The body is a
// view into the site's bytes or a constant, so nothing is copied per request and the site must
// stay unchanged while the server runs.
struct WebServer::Connection {
  lws* wsi = nullptr;
  std::string address;
  // HTTP: the answer's body and how much of it has gone.
  std::span<const uint8_t> body;
  std::size_t sent = 0;
  // Set for a 405 answer: the connection ends after it instead of being kept for another request.
  bool closeAfter = false;
  // WebSocket
  uint64_t id = 0;
  // Set by Accept, null while the connection is plain HTTP. The id stays 0 until the handshake is
  // done, so a handler with id 0 has not been told of this connection.
  WebSocketEndpoint* handler = nullptr;
  std::string path;
  bool told = false;  // Closed has been said
  bool heard = false;
  // The pieces of the message now arriving; Received empties it when the message is whole.
  std::vector<uint8_t> in;
  std::deque<std::vector<uint8_t>> out;
  // The sum of the sizes in `out`, held against queuedBytes. It is not kept up once an overfull
  // queue has been cleared, since a closing connection takes no more messages.
  std::size_t outBytes = 0;
  bool closing = false;
  // When the current counting second began; `messages` and `bytes` count from then.
  Clock::time_point second{};
  int messages = 0;
  std::size_t bytes = 0;
};

WebServer::WebServer(WebBounds bounds, std::optional<Site> site, std::vector<Endpoint> endpoints)
    : bounds_(bounds), site_(std::move(site)), endpoints_(std::move(endpoints)) {
  // The first protocol answers HTTP; a WebSocket asking for no
  // subprotocol lands there too, and is refused.
  names_.push_back("http");
  for (const Endpoint& e : endpoints_) {
    // Endpoints that share a subprotocol share one entry; Accept tells them apart by path.
    if (std::find(names_.begin(), names_.end(), e.protocol) == names_.end()) names_.push_back(e.protocol);
  }
  // A second loop, because each entry keeps a pointer into its name. Adding to names_ afterwards
  // could move the strings and leave those pointers dangling, so the list must be complete first.
  for (const std::string& name : names_) {
    lws_protocols p{};
    p.name = name.c_str();
    p.callback = Callback;
    p.rx_buffer_size = kMaxWebMessage;
    protocols_.push_back(p);
  }
  // libwebsockets finds the end of the list by this zeroed entry.
  protocols_.push_back(lws_protocols{});
}

WebServer::~WebServer() {
  if (context_ == nullptr) return;
  // Set before the wake, so that the woken loop sees it and ends. The thread must be joined before
  // the context is destroyed, as it is still inside lws_service until then.
  stop_ = true;
  lws_cancel_service(context_);
  if (thread_.joinable()) thread_.join();
  // Its connections end here, told to their endpoints on this thread.
  lws_context_destroy(context_);
}

bool WebServer::Start(uint16_t port, const std::string& address, std::string& error) {
  // What goes wrong is told in the game's words (`error`), not
  // libwebsockets' own.
  lws_set_log_level(0, nullptr);
  const std::string taken = "cannot open TCP port " + std::to_string(port) + (address.empty() ? "" : " on " + address) +
                            " (is another program using it?)";
  if (!CanListen(port, address)) {
    error = taken;
    return false;
  }
  lws_context_creation_info info{};
  info.port = port;
  info.iface = address.empty() ? nullptr : address.c_str();
  info.protocols = protocols_.data();
  // Callback finds its way back to this object through this pointer, so the server must stay where
  // it is for as long as the context lives.
  info.user = this;
  // -1 for group and user leaves the process running as whoever started it.
  info.gid = -1;
  info.uid = -1;
  info.server_string = "fudbal";
  info.max_http_header_data = static_cast<unsigned short>(bounds_.headerBytes);
  info.max_http_header_pool = static_cast<unsigned short>(bounds_.connections);
  info.timeout_secs = bounds_.requestSeconds;
  info.timeout_secs_ah_idle = bounds_.requestSeconds;
  info.keepalive_timeout = static_cast<int>(bounds_.requestSeconds);
  // Its own pipe and listening sockets besides the connections.
  info.fd_limit_per_thread = static_cast<unsigned>(bounds_.connections) + 8;
  // Without this option a context could be made although the port was not bound, and Start would
  // report success.
  info.options = LWS_SERVER_OPTION_FAIL_UPON_UNABLE_TO_BIND;
  // An IPv4 address alone: on an IPv6 socket libwebsockets would take it
  // for every address.
  if (address.find(':') == std::string::npos && !address.empty()) info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
  context_ = lws_create_context(&info);
  // A machine without IPv6 listens on IPv4 alone.
  if (context_ == nullptr && address.empty()) {
    info.options |= LWS_SERVER_OPTION_DISABLE_IPV6;
    context_ = lws_create_context(&info);
  }
  if (context_ == nullptr) {
    error = taken;
    return false;
  }
  // Started last: context_ is set before the thread exists and is not changed afterwards, so the
  // thread and Post read it without a lock.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WebServer::Run() {
  // Stop signals are the game's: they reach its thread, whose waits end.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  while (!stop_) {
    if (lws_service(context_, 0) < 0) break;
  }
}

// The lock is released before the wake, so the server's thread does not wake only to wait for it.
// Before Start there is no context to wake, and the command stays in the queue.
void WebServer::Post(Command command) {
  {
    std::lock_guard<std::mutex> lock(commandsMutex_);
    commands_.push_back(std::move(command));
  }
  if (context_ != nullptr) lws_cancel_service(context_);
}

void WebServer::Send(uint64_t id, std::vector<uint8_t> message) { Post({id, std::move(message), false}); }
void WebServer::Close(uint64_t id) { Post({id, {}, true}); }

// A scan is enough, as the list is bounded by `connections`. The pointer survives growth of the
// vector, because each Connection has its own allocation, but not Forget.
WebServer::Connection* WebServer::Of(lws* wsi) {
  for (auto& c : connections_) {
    if (c->wsi == wsi) return c.get();
  }
  return nullptr;
}

void WebServer::TakeCommands() {
  std::deque<Command> commands;
  {
    std::lock_guard<std::mutex> lock(commandsMutex_);
    // Taking the whole queue at once keeps the lock short: other threads can post while these
    // commands are carried out, in the order they were posted.
    commands.swap(commands_);
  }
  for (Command& command : commands) {
    const auto c = std::find_if(connections_.begin(), connections_.end(),
                                [&command](const auto& k) { return k->id == command.id && command.id != 0; });
    // A connection that has gone, or is already closing, drops the command. So whatever is sent
    // after Close is never queued.
    if (c == connections_.end() || (*c)->closing) continue;
    Connection& k = **c;
    if (command.close) {
      // The queue is left as it is: Writable sends what is in it and closes when it is empty.
      k.closing = true;
    } else if (k.outBytes + command.message.size() > bounds_.queuedBytes) {
      // It does not read what it is sent: it goes.
      ++closed_;
      k.closing = true;
      // With the default 4 MiB (4194304 bytes), 4194000 bytes waiting and a message of 400 more
      // come to 4194400, which is over. What waited is dropped, so the close need not wait for a
      // reader that does not read.
      k.out.clear();
    } else {
      k.outBytes += command.message.size();
      k.out.push_back(std::move(command.message));
    }
    // Nothing is written here: libwebsockets calls back when the socket can take more, and
    // Writable does the sending or closing.
    lws_callback_on_writable(k.wsi);
  }
}

// Asked before there is an lws for the socket, so the address comes from the descriptor. Nothing
// is recorded yet; Count does that. With the default of 12 per address, the twelfth is let in and
// the thirteenth turned away.
bool WebServer::Admit(int fd) {
  char name[64] = "";
  lws_get_peer_simple_fd(fd, name, sizeof name);
  const std::string address = Unmapped(name);
  const auto same = std::count_if(connections_.begin(), connections_.end(),
                                  [&address](const auto& c) { return c->address == address; });
  if (static_cast<int>(connections_.size()) < bounds_.connections && same < bounds_.perAddress) return true;
  ++refused_;
  return false;
}

void WebServer::Count(lws* wsi) {
  auto c = std::make_unique<Connection>();
  c->wsi = wsi;
  char name[64] = "";
  lws_get_peer_simple(wsi, name, sizeof name);
  c->address = Unmapped(name);
  connections_.push_back(std::move(c));
  // The time to send a request starts now. Http lifts this limit when the request is in; a
  // WebSocket gets a new one when it is established.
  lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, static_cast<int>(bounds_.requestSeconds));
}

void WebServer::Forget(lws* wsi) {
  const auto c = std::find_if(connections_.begin(), connections_.end(), [wsi](const auto& k) { return k->wsi == wsi; });
  if (c == connections_.end()) return;
  // For a WebSocket that ends without LWS_CALLBACK_CLOSED having been handled. `told` keeps the
  // endpoint from hearing of the same end twice.
  if ((*c)->handler != nullptr && (*c)->id != 0 && !(*c)->told) (*c)->handler->Closed((*c)->id);
  connections_.erase(c);
}

int WebServer::Answer(lws* wsi, unsigned status, const Site::File* file, bool body, std::string_view extra) {
  Connection* c = Of(wsi);
  if (c == nullptr) return -1;
  // A refused method's request may still be sending its body: it is
  // answered with headers alone, and closed.
  c->closeAfter = status == 405;
  c->body = file != nullptr ? std::span<const uint8_t>(file->bytes) : c->closeAfter ? Bytes("") : Bytes(kNotFound);
  c->sent = 0;
  unsigned char buffer[LWS_PRE + 4096];
  unsigned char *start = buffer + LWS_PRE, *p = start, *end = buffer + sizeof buffer - 1;
  // The length is the body's even when none is sent, as HEAD requires: HEAD for a missing file
  // says 10, the length of kNotFound, and sends headers alone.
  const std::string length = std::to_string(c->body.size());
  const std::string_view policy = site_ ? std::string_view(site_->Policy()) : kNothingPolicy;
  const bool ok = lws_add_http_header_status(wsi, status, &p, end) == 0 &&
                  Header(wsi, "content-type:", file != nullptr ? file->type : "text/plain; charset=utf-8", &p, end) &&
                  Header(wsi, "content-length:", length, &p, end) &&
                  Header(wsi, "cache-control:", file != nullptr ? file->cache : "no-store", &p, end) &&
                  Header(wsi, "content-security-policy:", policy, &p, end) &&
                  Header(wsi, "x-content-type-options:", "nosniff", &p, end) &&
                  Header(wsi, "referrer-policy:", "no-referrer", &p, end) &&
                  Header(wsi, "cross-origin-opener-policy:", "same-origin", &p, end) &&
                  Header(wsi, "cross-origin-resource-policy:", "same-origin", &p, end) &&
                  Header(wsi, "x-frame-options:", "DENY", &p, end) &&
                  (extra.empty() || Header(wsi, "allow:", extra, &p, end)) &&
                  (!c->closeAfter || Header(wsi, "connection:", "close", &p, end)) &&
                  lws_finalize_write_http_header(wsi, start, &p, end) == 0;
  // Also the way out when the headers do not fit in the 4096 bytes: the connection is closed
  // rather than sent half an answer.
  if (!ok) return -1;
  if (!body || c->body.empty()) {
    c->body = {};
    // Nonzero from lws_http_transaction_completed means the connection is not to be kept;
    // otherwise it waits for the next request.
    return c->closeAfter || lws_http_transaction_completed(wsi) ? -1 : 0;
  }
  lws_callback_on_writable(wsi);
  return 0;
}

int WebServer::MoreBody(lws* wsi) {
  Connection* c = Of(wsi);
  if (c == nullptr || c->body.empty()) return 0;
  // libwebsockets writes its own framing into the LWS_PRE bytes in front of the data, so they must
  // be there and the data is copied behind them.
  unsigned char buffer[LWS_PRE + kBodyPiece];
  const std::size_t n = std::min(kBodyPiece, c->body.size() - c->sent);
  std::memcpy(buffer + LWS_PRE, c->body.data() + c->sent, n);
  // A file of 40000 bytes goes as 16384, 16384 and 7232; only the third is marked final. One piece
  // goes per callback, so a large file does not hold up the other connections.
  const bool last = c->sent + n == c->body.size();
  if (lws_write(wsi, buffer + LWS_PRE, n, last ? LWS_WRITE_HTTP_FINAL : LWS_WRITE_HTTP) < 0) return -1;
  c->sent += n;
  if (!last) {
    lws_callback_on_writable(wsi);
    return 0;
  }
  c->body = {};
  return c->closeAfter || lws_http_transaction_completed(wsi) ? -1 : 0;
}

int WebServer::Http(lws* wsi, const char* uri, std::size_t len) {
  // The request is in, so the limit set by Count must not cut off the answer.
  lws_set_timeout(wsi, NO_PENDING_TIMEOUT, 0);
  const bool get = lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI) > 0;
  const bool head = lws_hdr_total_length(wsi, WSI_TOKEN_HEAD_URI) > 0;
  if (!get && !head) return Answer(wsi, 405, nullptr, true, "GET, HEAD");
  const Site::File* file = site_ ? site_->Find(std::string_view(uri, len)) : nullptr;
  return Answer(wsi, file != nullptr ? 200 : 404, file, get);
}

// A WebSocket only on an endpoint's path, with its subprotocol.
int WebServer::Accept(lws* wsi) {
  Connection* c = Of(wsi);
  char uri[256] = "";
  // Nonzero refuses the handshake. A path that does not fit in the 256 bytes with its terminator
  // fails to copy and is refused too.
  if (c == nullptr || lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) <= 0) return 1;
  const lws_protocols* protocol = lws_get_protocol(wsi);
  const std::string_view path(uri);
  for (const Endpoint& e : endpoints_) {
    // "/relay/" takes "/relay/a" but not "/relay", while "/play" takes only itself. The first
    // endpoint that fits path and subprotocol wins.
    const bool here = e.path.ends_with('/') ? path.starts_with(e.path) : path == e.path;
    if (here && protocol != nullptr && protocol->name != nullptr && e.protocol == protocol->name) {
      c->handler = e.handler;
      c->path = path;
      return 0;
    }
  }
  return 1;
}

// The reason goes out in the close frame that follows from returning -1, so the caller must return
// this result at once.
int WebServer::Broken(lws* wsi, int status, const char* why) {
  ++closed_;
  lws_close_reason(wsi, static_cast<lws_close_status>(status), reinterpret_cast<unsigned char*>(const_cast<char*>(why)),
                   std::strlen(why));
  return -1;
}

// Called for each piece of a message, not each message. The size and byte limits are checked
// before a piece is stored, so an endless message cannot fill memory; 65536 bytes in all still
// pass, 65537 do not.
int WebServer::Received(lws* wsi, const void* in, std::size_t len) {
  Connection* c = Of(wsi);
  if (c == nullptr || c->handler == nullptr) return -1;
  if (!lws_frame_is_binary(wsi)) return Broken(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "binary messages only");
  if (c->in.size() + len > kMaxWebMessage) return Broken(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "too large");
  const Clock::time_point now = Clock::now();
  // A window that starts over, not a sliding one: the first piece to arrive a second or more after
  // the last start opens a new one with zero counts.
  if (now - c->second >= std::chrono::seconds(1)) {
    c->second = now;
    c->messages = 0;
    c->bytes = 0;
  }
  c->bytes += len;
  if (c->bytes > bounds_.bytesPerSecond) return Broken(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too much");
  const auto* bytes = static_cast<const uint8_t*>(in);
  c->in.insert(c->in.end(), bytes, bytes + len);
  // Both are needed: the last frame of a message may itself arrive in several pieces.
  if (!lws_is_final_fragment(wsi) || lws_remaining_packet_payload(wsi) > 0) return 0;
  if (++c->messages > bounds_.messagesPerSecond) return Broken(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too many");
  // Only a whole message lifts the limit on the first one, so a caller cannot hold a place by
  // starting a message and never ending it.
  if (!c->heard) {
    c->heard = true;
    lws_set_timeout(wsi, NO_PENDING_TIMEOUT, 0);
  }
  std::vector<uint8_t> message;
  // The swap leaves `in` empty for the next message and hands the bytes on without a copy.
  message.swap(c->in);
  c->handler->Received(c->id, std::move(message));
  return 0;
}

int WebServer::Writable(lws* wsi) {
  Connection* c = Of(wsi);
  if (c == nullptr) return -1;
  // One message per callback, as libwebsockets wants a single write each time the socket is
  // writable. Two Sends and a Close queued together take two turns: the second sends the last
  // message and then closes.
  if (!c->out.empty()) {
    std::vector<uint8_t> buffer(LWS_PRE + c->out.front().size());
    std::copy(c->out.front().begin(), c->out.front().end(), buffer.begin() + LWS_PRE);
    const std::size_t n = c->out.front().size();
    c->outBytes -= n;
    c->out.pop_front();
    if (lws_write(wsi, buffer.data() + LWS_PRE, n, LWS_WRITE_BINARY) < static_cast<int>(n)) return -1;
  }
  if (!c->out.empty()) {
    lws_callback_on_writable(wsi);
    return 0;
  }
  if (!c->closing) return 0;
  lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
  return -1;
}

// The map from libwebsockets' events to the methods above. For most of them a nonzero result
// refuses or closes the connection; kNotMine is turned by Callback into the default handling.
int WebServer::Event(lws* wsi, int reason, void* in, std::size_t len) {
  switch (reason) {
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED: TakeCommands(); return 0;
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION: return Admit(static_cast<int>(reinterpret_cast<intptr_t>(in))) ? 0 : 1;
    case LWS_CALLBACK_SERVER_NEW_CLIENT_INSTANTIATED: Count(wsi); return 0;
    case LWS_CALLBACK_WSI_DESTROY: Forget(wsi); return 0;
    case LWS_CALLBACK_HTTP: return Http(wsi, static_cast<const char*>(in), len);
    case LWS_CALLBACK_HTTP_WRITEABLE: return MoreBody(wsi);
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return Accept(wsi);
    case LWS_CALLBACK_ESTABLISHED: {
      Connection* c = Of(wsi);
      if (c == nullptr || c->handler == nullptr) return -1;
      // Ids start at 1 and are not reused, so a late command for a connection that has gone cannot
      // reach a newer one.
      c->id = nextId_++;
      c->handler->Opened(c->id, c->address, c->path);
      lws_set_timeout(wsi, PENDING_TIMEOUT_USER_OK, static_cast<int>(bounds_.firstMessageSeconds));
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: return Received(wsi, in, len);
    case LWS_CALLBACK_SERVER_WRITEABLE: return Writable(wsi);
    case LWS_CALLBACK_CLOSED:
      if (Connection* c = Of(wsi); c != nullptr && c->handler != nullptr && c->id != 0 && !c->told) {
        // LWS_CALLBACK_WSI_DESTROY comes later and runs Forget, which would otherwise report the
        // same end again.
        c->told = true;
        c->handler->Closed(c->id);
      }
      return 0;
    default: return kNotMine;
  }
}

}  // namespace net
