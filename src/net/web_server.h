// An HTTP and WebSocket server on libwebsockets, on a thread of its own:
// the host's page and the WebSocket transport of its game (web_link.h),
// and any other WebSocket service of the program. The thread keeps
// libwebsockets to itself; other threads hand it messages through a queue
// and wake it (lws_cancel_service, the one call libwebsockets allows from
// another thread).
//
// Strangers reach it, so everything is bounded: connections in all and per
// address, the request's size (its line and headers) and the time to send
// it, only GET and HEAD, only the site's files (web_site.h); a WebSocket
// only on an endpoint's path with its subprotocol, binary messages only,
// each at most kMaxWebMessage, at most so many messages and bytes a second,
// its first message within a few seconds, and at most so much waiting to
// be sent to it. Whatever breaks a bound is closed.
#pragma once

#include "net/net_side.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/web_site.h"

struct lws;
struct lws_context;
struct lws_protocols;

namespace net {

constexpr std::size_t kMaxWebMessage = 64u << 10;

struct WebBounds {
  int connections = 48;  // HTTP and WebSocket together
  int perAddress = 12;   // a browser opens about six for a page
  unsigned headerBytes = 4096;
  unsigned requestSeconds = 5;       // to send a request's line and headers
  unsigned firstMessageSeconds = 3;  // a WebSocket's first message
  // A game in real time sends under 200 messages a second, about 3 kB; a
  // headless one as fast as the machine runs, some thousands.
  int messagesPerSecond = 50000;
  std::size_t bytesPerSecond = 16u << 20;
  std::size_t queuedBytes = 4u << 20;  // waiting to go to one connection
};

// What one endpoint's connections do, told on the server's thread: each
// call is short (it hands over and returns).
class WebSocketEndpoint {
 public:
  virtual ~WebSocketEndpoint() = default;
  // `peer` is the caller's address as text, `path` the one it asked for.
  virtual void Opened(uint64_t id, const std::string& peer, const std::string& path) = 0;
  virtual void Received(uint64_t id, std::vector<uint8_t> message) = 0;
  virtual void Closed(uint64_t id) = 0;
};

class WebServer {
 public:
  struct Endpoint {
    std::string path;  // "/play"; ending in '/', a prefix ("/relay/")
    std::string protocol;
    WebSocketEndpoint* handler;
  };
  // `site` may be none: every file is then not found.
  WebServer(WebBounds bounds, std::optional<Site> site, std::vector<Endpoint> endpoints);
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;
  ~WebServer();

  // Listens on TCP `port`, on every address or on `address` alone (an IPv4
  // or IPv6 address, no brackets), and starts the thread. False with
  // `error` (the port taken).
  bool Start(uint16_t port, const std::string& address, std::string& error);

  // From any thread: a binary message to connection `id` (dropped if it
  // has gone); closing it once what was queued before has gone.
  void Send(uint64_t id, std::vector<uint8_t> message);
  void Close(uint64_t id);

  struct Counts {
    uint64_t refused = 0;  // connections turned away by the bounds
    uint64_t closed = 0;   // connections closed for breaking one
  };
  Counts Tally() const { return {refused_.load(), closed_.load()}; }

  // Called by libwebsockets on the server's thread; kNotMine leaves the
  // event to libwebsockets' own handling.
  static constexpr int kNotMine = 1000;
  int Event(lws* wsi, int reason, void* in, std::size_t len);

 private:
  struct Connection;
  struct Command {
    uint64_t id;
    std::vector<uint8_t> message;  // empty: close
    bool close = false;
  };
  void Run();
  void Post(Command command);
  void TakeCommands();
  bool Admit(int fd);
  void Count(lws* wsi);
  void Forget(lws* wsi);
  int Http(lws* wsi, const char* uri, std::size_t len);
  int Answer(lws* wsi, unsigned status, const Site::File* file, bool body, std::string_view extra = {});
  int MoreBody(lws* wsi);
  int Accept(lws* wsi);
  int Received(lws* wsi, const void* in, std::size_t len);
  int Writable(lws* wsi);
  int Broken(lws* wsi, int status, const char* why);
  Connection* Of(lws* wsi);

  WebBounds bounds_;
  std::optional<Site> site_;
  std::vector<Endpoint> endpoints_;
  std::vector<std::string> names_;
  std::vector<::lws_protocols> protocols_;
  lws_context* context_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex commandsMutex_;
  std::deque<Command> commands_;

  // The server thread's own.
  std::vector<std::unique_ptr<Connection>> connections_;
  uint64_t nextId_ = 1;
  std::atomic<uint64_t> refused_{0}, closed_{0};
};

}  // namespace net
