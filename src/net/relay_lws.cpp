/*
 * Queues outgoing frames for lws to write one per writable callback, and runs a context until a
 * condition holds or an alarm rings.
 */
#include "net/relay_lws.h"

#include <cstring>

namespace net {

bool FrameQueue::Push(std::span<const uint8_t> frame, std::size_t limit) {
  if (bytes_ + frame.size() > limit) return false;
  std::vector<uint8_t> buffer(LWS_PRE + frame.size());
  std::memcpy(buffer.data() + LWS_PRE, frame.data(), frame.size());
  bytes_ += frame.size();
  frames_.push_back(std::move(buffer));
  return true;
}

bool FrameQueue::WriteNext(lws* wsi) {
  if (frames_.empty()) return true;
  std::vector<uint8_t>& buffer = frames_.front();
  const std::size_t size = buffer.size() - LWS_PRE;
  const int written = lws_write(wsi, buffer.data() + LWS_PRE, size, LWS_WRITE_BINARY);
  bytes_ -= size;
  // The frame leaves the queue even when the write failed, so a caller given false cannot send it
  // again.
  frames_.pop_front();
  if (!frames_.empty()) lws_callback_on_writable(wsi);
  return written >= static_cast<int>(size);
}

void FrameQueue::Clear() {
  frames_.clear();
  bytes_ = 0;
}

namespace {

struct Alarm {
  // Must stay the first member: Ring casts the sul pointer back to its Alarm.
  lws_sorted_usec_list_t sul{};
  lws_context* context;
  bool rang = false;
};

// lws_service returns only for an event: the alarm is one.
void Ring(lws_sorted_usec_list_t* sul) {
  auto* alarm = reinterpret_cast<Alarm*>(sul);
  alarm->rang = true;
  lws_cancel_service(alarm->context);
}

}  // namespace

void ServiceFor(lws_context* context, std::chrono::milliseconds wait, const std::function<bool()>& done) {
  Alarm alarm;
  alarm.context = context;
  lws_sul_schedule(context, 0, &alarm.sul, Ring, std::chrono::duration_cast<std::chrono::microseconds>(wait).count());
  while (!alarm.rang && !done()) {
    if (lws_service(context, 0) < 0) break;
  }
  // The alarm lives on this stack, so the context must not keep it after the return.
  lws_sul_cancel(&alarm.sul);
}

void QuietLws() { lws_set_log_level(LLL_ERR, nullptr); }

}  // namespace net
