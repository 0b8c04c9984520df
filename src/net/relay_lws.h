// What the relay and its clients share of libwebsockets: a connection's
// queue of whole frames (lws writes one a time, each with room before it
// for its header), and a bounded wait on a context (lws_service itself
// sleeps until something happens).
#pragma once

#include "net/net_side.h"

#include <libwebsockets.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace net {

class FrameQueue {
 public:
  // False when `limit` bytes would be waiting: the reader is not reading.
  bool Push(std::span<const uint8_t> frame, std::size_t limit);
  // Writes the next frame when the connection may; false when lws failed.
  bool WriteNext(lws* wsi);
  bool Empty() const { return frames_.empty(); }
  void Clear();

 private:
  std::deque<std::vector<uint8_t>> frames_;
  std::size_t bytes_ = 0;
};

// Services `context` until `done` says so or `wait` has passed.
void ServiceFor(lws_context* context, std::chrono::milliseconds wait, const std::function<bool()>& done);

// lws says only errors, on stderr: its notices are not the program's.
void QuietLws();

}  // namespace net
