/*
 * Carries one side's frames to and from the relay on an lws context of its own. Connect queues the
 * role frame, starts the upgrade and waits for it; after that Send fills out_, and bytes move
 * while Service or Close runs lws. lws reports to SocketEvent, which finds the Socket by the
 * context's user pointer and hands over to Event. That drains out_ and fills in_, which Next
 * empties. No thread is started and no lock taken here, so the calls belong on one thread.
 */
#include "net/relay_socket.h"

#include <deque>

#include "net/relay_lws.h"

namespace net {

namespace {

// A side's own queue: a game's messages are small and few.
constexpr std::size_t kMaxQueued = 4u << 20;

}  // namespace

struct RelaySocket::Socket {
  ~Socket();
  bool Connect(const std::string& host, uint16_t port, const std::string& gameId, RelayRole role,
               std::chrono::milliseconds patience, std::string& error);
  void Send(std::span<const uint8_t> frame);
  void Service(std::chrono::milliseconds wait);
  std::optional<std::vector<uint8_t>> Next();
  void Close(std::chrono::milliseconds patience);
  // libwebsockets' callback's work.
  int Event(lws* wsi, int reason, const void* in, std::size_t len);
  int Received(lws* wsi, const void* in, std::size_t len);
  int Writable(lws* wsi);

  lws_context* context_ = nullptr;
  lws* wsi_ = nullptr;
  // The second entry stays zeroed: it ends the list that lws reads.
  lws_protocols protocols_[2]{};
  FrameQueue out_;
  std::deque<std::vector<uint8_t>> in_;
  std::vector<uint8_t> partial_;
  // open_ is never reset, so Open() looks at closed_ as well; closing_ means that out_ is being
  // emptied and Send takes no more.
  bool open_ = false, closed_ = false, closing_ = false;
  std::string failure_;
  uint64_t bytesSent_ = 0, bytesReceived_ = 0, framesSent_ = 0, framesReceived_ = 0;
};

namespace {

int SocketEvent(lws* wsi, lws_callback_reasons reason, void*, void* in, std::size_t len) {
  auto* socket = static_cast<RelaySocket::Socket*>(lws_context_user(lws_get_context(wsi)));
  return socket != nullptr ? socket->Event(wsi, reason, in, len) : 0;
}

}  // namespace

RelaySocket::RelaySocket() : socket_(std::make_unique<Socket>()) {}
// Defined here, where Socket is complete, as unique_ptr needs in order to delete it.
RelaySocket::~RelaySocket() = default;
bool RelaySocket::Connect(const std::string& host, uint16_t port, const std::string& gameId, RelayRole role,
                          std::chrono::milliseconds patience, std::string& error) {
  return socket_->Connect(host, port, gameId, role, patience, error);
}
void RelaySocket::Send(std::span<const uint8_t> frame) { socket_->Send(frame); }
void RelaySocket::Service(std::chrono::milliseconds wait) { socket_->Service(wait); }
std::optional<std::vector<uint8_t>> RelaySocket::Next() { return socket_->Next(); }
bool RelaySocket::Open() const { return socket_->open_ && !socket_->closed_; }
bool RelaySocket::Closed() const { return socket_->closed_; }
void RelaySocket::Close(std::chrono::milliseconds patience) { socket_->Close(patience); }
uint64_t RelaySocket::BytesSent() const { return socket_->bytesSent_; }
uint64_t RelaySocket::BytesReceived() const { return socket_->bytesReceived_; }
uint64_t RelaySocket::FramesSent() const { return socket_->framesSent_; }
uint64_t RelaySocket::FramesReceived() const { return socket_->framesReceived_; }

// lws may call back into Event while the context goes; the members are still alive then, as they
// are destroyed after this body.
RelaySocket::Socket::~Socket() {
  if (context_ != nullptr) lws_context_destroy(context_);
}

bool RelaySocket::Socket::Connect(const std::string& host, uint16_t port, const std::string& gameId, RelayRole role,
                                  std::chrono::milliseconds patience, std::string& error) {
  QuietLws();
  protocols_[0].name = kRelayProtocol.data();
  protocols_[0].callback = SocketEvent;
  protocols_[0].rx_buffer_size = 16384;
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = protocols_;
  info.user = this;
  info.gid = -1;
  info.uid = -1;
  // Probes start after 30 s of silence; three unanswered ones 10 s apart give the connection up
  // after about 60 s.
  info.ka_time = 30;  // a relay whose machine went away without a word
  info.ka_probes = 3;
  info.ka_interval = 10;
  context_ = lws_create_context(&info);
  const std::string where = host + ":" + std::to_string(port);
  if (context_ == nullptr) {
    error = "the network cannot be started";
    return false;
  }
  const std::string path = std::string(kRelayPathPrefix) + gameId;
  lws_client_connect_info ci{};
  ci.context = context_;
  ci.address = host.c_str();
  ci.port = port;
  ci.path = path.c_str();
  ci.host = host.c_str();
  ci.origin = host.c_str();
  ci.protocol = kRelayProtocol.data();
  ci.pwsi = &wsi_;
  const uint8_t r = static_cast<uint8_t>(role);
  // Queued before there is a connection, so it is the first frame out; it is written once
  // ESTABLISHED has asked for a writable callback.
  Send(std::span<const uint8_t>(&r, 1));
  if (lws_client_connect_via_info(&ci) == nullptr) closed_ = true;
  ServiceFor(context_, patience, [this] { return open_ || closed_; });
  if (open_ && !closed_) return true;
  error = "no relay answered at " + where + (failure_.empty() ? "" : " (" + failure_ + ")");
  return false;
}

void RelaySocket::Socket::Send(std::span<const uint8_t> frame) {
  if (closed_ || closing_) return;
  // A frame that does not fit closes the connection instead of leaving a gap in the stream.
  if (!out_.Push(frame, kMaxQueued)) return Close(std::chrono::milliseconds(0));
  bytesSent_ += frame.size();
  ++framesSent_;
  if (wsi_ != nullptr && open_) lws_callback_on_writable(wsi_);
}

void RelaySocket::Socket::Service(std::chrono::milliseconds wait) {
  if (context_ == nullptr) return;
  if (wsi_ != nullptr && open_ && !out_.Empty()) lws_callback_on_writable(wsi_);
  // A frame already in in_ ends this before lws runs, so such a call writes nothing: take the
  // frames with Next first.
  ServiceFor(context_, wait, [this] { return !in_.empty() || closed_; });
}

std::optional<std::vector<uint8_t>> RelaySocket::Socket::Next() {
  if (in_.empty()) return std::nullopt;
  std::vector<uint8_t> frame = std::move(in_.front());
  in_.pop_front();
  return frame;
}

// From here on Send refuses frames, while Writable empties out_ and then closes. closed_ is set
// even when patience runs out first, so what is still queued then is not sent.
void RelaySocket::Socket::Close(std::chrono::milliseconds patience) {
  if (context_ == nullptr || closed_) return;
  closing_ = true;
  if (wsi_ != nullptr) lws_callback_on_writable(wsi_);
  ServiceFor(context_, patience, [this] { return closed_; });
  closed_ = true;
}

int RelaySocket::Socket::Event(lws* wsi, int reason, const void* in, std::size_t len) {
  switch (reason) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED:
      open_ = true;
      lws_callback_on_writable(wsi);
      return 0;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      if (in != nullptr) failure_.assign(static_cast<const char*>(in), len);
      closed_ = true;
      wsi_ = nullptr;
      return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
      closed_ = true;
      // lws frees the connection after this, so Send and Service must not find the old pointer.
      wsi_ = nullptr;
      return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE: return Received(wsi, in, len);
    case LWS_CALLBACK_CLIENT_WRITEABLE: return Writable(wsi);
    default: return 0;
  }
}

int RelaySocket::Socket::Received(lws* wsi, const void* in, std::size_t len) {
  // -1 makes lws close the connection. The size is checked before the bytes are stored, so
  // partial_ never grows past kRelayMaxFrame.
  if (!lws_frame_is_binary(wsi) || partial_.size() + len > kRelayMaxFrame) return -1;
  const auto* bytes = static_cast<const uint8_t*>(in);
  partial_.insert(partial_.end(), bytes, bytes + len);
  if (!lws_is_final_fragment(wsi)) return 0;
  bytesReceived_ += partial_.size();
  ++framesReceived_;
  in_.push_back(std::move(partial_));
  // A moved-from vector has no promised content, and the next message must start empty.
  partial_.clear();
  lws_cancel_service(context_);  // the wait is over
  return 0;
}

int RelaySocket::Socket::Writable(lws* wsi) {
  if (out_.Empty()) {
    if (!closing_) return 0;
    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    return -1;
  }
  if (!out_.WriteNext(wsi)) return -1;
  // WriteNext asks for another callback just while frames are left, and closing needs one more.
  // With two frames queued, two callbacks write and a third closes.
  if (out_.Empty() && closing_) lws_callback_on_writable(wsi);
  return 0;
}

}  // namespace net
