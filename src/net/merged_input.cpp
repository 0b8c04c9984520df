/*
 * Joins both sides' input into one stream for the next sink. Post hands this side's translated
 * events to the lockstep, Heard the other side's, and Release passes on what both horizons cover.
 * Start must come first, as it makes the lockstep these use. After a reconnection, the message
 * Rejoined builds is what Resume takes on the returning side.
 */
#include "net/merged_input.h"

#include <cstdio>

namespace net {

void MergedInput::Start(int64_t delayMs) {
  lockstep_.emplace(seat_, delayMs);
  // A watcher's own word never holds anything back: it has no input.
  if (watching_) lockstep_->Promise(kMaxMoment);
}

void MergedInput::Post(const pc::InputEvent& event, bool live) {
  // A watcher's keys reach nothing; closing its window ends its own run.
  if (watching_) {
    if (event.kind == pc::InputEvent::Kind::Quit) next_.Post(event, live);
    return;
  }
  translated_.clear();
  keys_.Translate(event, translated_);
  for (const pc::InputEvent& ev : translated_) {
    // skipThrough_ is -1 until a Resume, so that even an event due at 0 passes.
    if (ev.due > skipThrough_) lockstep_->AddLocal(ev, live);
  }
}

void MergedInput::Heard(const Message& m) {
  lockstep_->AddRemote(seat_ == Seat::Host ? GuestsOwn(m) : m);
  for (const pc::InputEvent& ev : m.events) {
    if (ev.kind == pc::InputEvent::Kind::Quit) peerQuitDue_ = ev.due;
  }
}

Message MergedInput::Rejoined() {
  lockstep_->Rejoined(releasedMs_);
  Message own;
  own.type = MessageType::Resume;
  own.horizonMs = lockstep_->PeerHorizonMs();
  own.events = lockstep_->PeerPending();
  return own;
}

void MergedInput::Resume(const Message& own, const std::vector<Message>& history) {
  lockstep_->Resume(own.horizonMs, own.events);
  skipThrough_ = pc::MsToClock(own.horizonMs);
  for (const Message& m : history) Heard(m);
}

std::vector<pc::InputEvent> MergedInput::Release() {
  std::vector<pc::InputEvent> ready = lockstep_->TakeReady();
  // With horizons of 1200 and 1150 ms this becomes 1150, even if no event was ready; Rejoined
  // later counts from it.
  releasedMs_ = lockstep_->SafeMs();
  for (const pc::InputEvent& ev : ready) {
    delivered_.push_back(ev);
    // Not live: the due times already include the input delay.
    next_.Post(ev, false);
  }
  return ready;
}

// The guest's input without what it may not send, told once.
Message MergedInput::GuestsOwn(Message m) {
  const std::size_t before = m.events.size();
  std::erase_if(m.events, [](const pc::InputEvent& ev) { return !GuestMay(ev); });
  if (m.events.size() != before && !toldDropped_) {
    toldDropped_ = true;
    std::fprintf(stderr, "fudbal: dropped input of the guest's that is not its team's (the host's keys, team 1's)\n");
  }
  return m;
}

}  // namespace net
