/*
 * Hashes what the game tells and shows, and pairs both machines' hashes by frame number. The hash
 * is never reset, so a difference in one frame carries on into later ones. CheckBook queues
 * whichever hash comes first until its counterpart arrives, which needs each side to hand in its
 * frames in rising order.
 */
#include "net/state_check.h"

namespace net {

void StateHash::Add(const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t h = hash_;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  hash_ = h;
}

uint64_t StateHash::Frame(const pc::VideoState& video) {
  // The mode goes in first, so that equal memory shown in different modes, such as Text and Cga,
  // hashes differently.
  const auto mode = static_cast<uint8_t>(video.mode);
  Add(&mode, 1);
  switch (video.mode) {
    case pc::DisplayMode::Text:
    case pc::DisplayMode::Cga: Add(video.b800.data(), video.b800.size()); break;
    case pc::DisplayMode::Ega:
      for (const auto& plane : video.planes) Add(plane.data(), plane.size());
      break;
    case pc::DisplayMode::Vga: Add(video.vga.data(), video.vga.size()); break;
    case pc::DisplayMode::Hercules: Add(video.b000.data(), video.b000.size()); break;
  }
  return hash_;
}

std::optional<Mismatch> CheckBook::Own(uint64_t frame, int64_t momentMs, uint64_t hash) {
  return Match(own_, peer_, {frame, momentMs, hash}, true);
}

std::optional<Mismatch> CheckBook::Peer(uint64_t frame, int64_t momentMs, uint64_t hash) {
  return Match(peer_, own_, {frame, momentMs, hash}, false);
}

std::optional<Mismatch> CheckBook::Match(std::deque<Entry>& waiting, std::deque<Entry>& other, Entry entry, bool own) {
  // Frames the other side has passed without a word from this one cannot
  // be compared; they are dropped (the next frame's hash covers them).
  while (!other.empty() && other.front().frame < entry.frame) other.pop_front();
  if (other.empty() || other.front().frame != entry.frame) {
    waiting.push_back(entry);
    return std::nullopt;
  }
  // A copy, since pop_front destroys the entry.
  const Entry theirs = other.front();
  other.pop_front();
  ++compared_;
  // Whichever hash came second, the result is told from this machine's view. Equal hashes at
  // different moments are a mismatch too.
  const Entry& mine = own ? entry : theirs;
  const Entry& peers = own ? theirs : entry;
  if (mine.hash == peers.hash && mine.momentMs == peers.momentMs) return std::nullopt;
  return Mismatch{entry.frame, mine.momentMs, mine.hash, peers.hash};
}

}  // namespace net
