// The host's watchers: people who follow the game without playing. Each
// gets the input delay, everything the machine has been given so far, and
// from then on what it is given as it is.
#pragma once

#include "net/net_side.h"

#include <string>
#include <utility>
#include <vector>

#include "net/link.h"
#include "net/merged_input.h"

namespace net {

class Watchers {
 public:
  Watchers(Link& link, const MergedInput& input, std::string version, std::string build)
      : link_(link), input_(input), version_(std::move(version)), build_(std::move(build)) {}

  // Someone asks to follow the game: the same game, and room for it.
  bool Take(Link::Caller caller, const Message& watch);
  // What the machine has just been given, with the moment it covers;
  // `force` tells the moment even when it has hardly moved (at the end).
  void Forward(std::vector<pc::InputEvent> ready, bool force);
  // Everything the machine has been given so far, to `caller` (a watcher,
  // or the player back on a new connection).
  void SendHistory(Link::Caller caller);

 private:
  Link& link_;
  const MergedInput& input_;
  std::string version_, build_;
  int count_ = 0;
  int64_t forwardedMs_ = -1;  // the watchers were told this far
};

}  // namespace net
