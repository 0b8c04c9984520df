// No silent desync: after every frame both machines hash what the game has
// told (every trace line: the match record frame by frame, the screens, the
// goals) and what it shows (the adapter's memory), send their hash, and
// compare it with the other's for the same frame.
#pragma once

#include "net/net_side.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "machine/pc/machine.h"

namespace net {

// The running hash: FNV-1a over 64 bits, fed everything in order.
class StateHash {
 public:
  void TraceLine(std::string_view line) { Add(line.data(), line.size()); }
  // The frame is drawn: the screen's memory goes in, and the hash so far
  // is the frame's.
  uint64_t Frame(const pc::VideoState& video);

 private:
  void Add(const void* data, std::size_t size);
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct Mismatch {
  uint64_t frame = 0;
  int64_t momentMs = 0;
  uint64_t own = 0, peer = 0;
};

// This side's hashes and the other's, frame by frame, until both are in.
class CheckBook {
 public:
  // Frames are numbered 1, 2, ... on both sides.
  std::optional<Mismatch> Own(uint64_t frame, int64_t momentMs, uint64_t hash);
  std::optional<Mismatch> Peer(uint64_t frame, int64_t momentMs, uint64_t hash);
  uint64_t Compared() const { return compared_; }

 private:
  struct Entry {
    uint64_t frame;
    int64_t momentMs;
    uint64_t hash;
  };
  // The side that is ahead keeps its hashes until the other's come.
  std::optional<Mismatch> Match(std::deque<Entry>& waiting, std::deque<Entry>& other, Entry entry, bool own);
  std::deque<Entry> own_, peer_;
  uint64_t compared_ = 0;
};

}  // namespace net
