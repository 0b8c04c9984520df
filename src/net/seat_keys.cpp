#include "net/seat_keys.h"

#include <algorithm>

#include "game/input/team_keys.h"

namespace net {
namespace {

using run::keys::Key;

constexpr std::array<uint8_t, game::kKeysPerTeam> kTeam1 = game::InOrder(game::kTeam1Keys);
constexpr std::array<uint8_t, game::kKeysPerTeam> kTeam2 = game::InOrder(game::kTeam2Keys);

// Which of a team's keys a person's key is: either keyboard half (the
// keypad with Enter and Backspace, the letters with A and Q), the cursor
// block (the extended keys at the keypad's codes) and keypad Enter.
std::optional<int> TeamKeyOf(Key key) {
  for (int i = 0; i < game::kKeysPerTeam; ++i) {
    if (key.code == kTeam1[i] || (!key.extended && key.code == kTeam2[i])) return i;
  }
  return std::nullopt;
}

}  // namespace

bool GuestMay(const pc::InputEvent& event) {
  using Kind = pc::InputEvent::Kind;
  if (event.kind == Kind::Quit) return true;
  if (event.kind != Kind::ScanCode) return event.stick == 1;
  const auto code = static_cast<uint8_t>(event.code & ~run::keys::kReleaseBit);
  return std::find(kTeam2.begin(), kTeam2.end(), code) != kTeam2.end();
}

void SeatKeys::ScreenBegins(pc::Screen screen) {
  screen_ = screen == pc::Screen::Match ? Screen::Match : Screen::Start;
}

std::optional<Key> SeatKeys::PressBecomes(Key key) const {
  if (screen_ != Screen::Match) {
    // The start screens and the setup screen are the host's.
    if (seat_ == Seat::Host) return key;
    return std::nullopt;
  }
  // Esc ends a half: the host's call, as the one who runs the game.
  if (key.code == game::kEscKey && !key.extended) return seat_ == Seat::Host ? std::optional<Key>(key) : std::nullopt;
  const std::optional<int> i = TeamKeyOf(key);
  if (!i) return std::nullopt;
  return Key{(seat_ == Seat::Host ? kTeam1 : kTeam2)[*i], false, 0};
}

void SeatKeys::Emit(const pc::InputEvent& like, Key key, bool down, std::vector<pc::InputEvent>& out) const {
  const run::keys::KeyBytes bytes = run::keys::KeyEvents(key, down, like.due);
  for (int i = 0; i < bytes.count; ++i) out.push_back(bytes.events[i]);
}

void SeatKeys::Translate(const pc::InputEvent& event, std::vector<pc::InputEvent>& out) {
  using Kind = pc::InputEvent::Kind;
  if (event.kind != Kind::ScanCode) {
    // Each person's first controller is their team's stick; a second one
    // would be the other team's, which is not theirs to move.
    if (event.kind != Kind::Quit && event.stick != 0) return;
    pc::InputEvent ev = event;
    if (ev.kind != Kind::Quit) ev.stick = seat_ == Seat::Host ? 0 : 1;
    out.push_back(ev);
    return;
  }
  if (event.code == run::keys::kExtendedPrefix) {
    prefix_ = true;
    return;
  }
  Key key{static_cast<uint8_t>(event.code & ~run::keys::kReleaseBit), prefix_, event.character};
  prefix_ = false;
  std::optional<Key>& became = pressed_[key.code | (key.extended ? 0x80 : 0)];
  if (event.code & run::keys::kReleaseBit) {
    if (became) Emit(event, *became, false, out);
    became.reset();
    return;
  }
  became = PressBecomes(key);
  if (became) Emit(event, *became, true, out);
}

}  // namespace net
