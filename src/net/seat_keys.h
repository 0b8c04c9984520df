// What a person's own keys and controller become in a network game. Each
// person plays with whatever they would use at home (either half of the
// keyboard, the cursor keys, their first game controller); before an event
// leaves the machine it becomes the keys or the stick of that person's
// team, and whatever the person may not press on the present screen is
// dropped: the host runs the start screens and the setup screen, the guest
// only watches them and may press its stick's buttons on the joystick
// screen, so that joystick 2 is found.
#pragma once

#include "net/net_side.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "net/lockstep.h"
#include "machine/pc/machine.h"
#include "hosts/run/key_names.h"

namespace net {

// Whether the guest may send `event` at all, whatever its machine does:
// its team's keys, its own stick, a quit. The host drops anything else
// before it reaches its machine, so that a modified guest cannot press the
// host's keys (Esc, the setup screen's function keys, team 1's); the same
// rule on every event, so that the host's game stays what the guest's
// honest word makes it.
bool GuestMay(const pc::InputEvent& event);

class SeatKeys {
 public:
  explicit SeatKeys(Seat seat) : seat_(seat) {}

  // The game shows a screen.
  void ScreenBegins(pc::Screen screen);
  // The person's own event, as it is to reach the game: none, one, or a
  // key's two bytes, appended to `out`. A release always follows what its
  // press became, whatever screen has come since.
  void Translate(const pc::InputEvent& event, std::vector<pc::InputEvent>& out);

 private:
  enum class Screen : uint8_t { Start, Match };
  // What a press of the person's key becomes on the present screen.
  std::optional<run::keys::Key> PressBecomes(run::keys::Key key) const;
  void Emit(const pc::InputEvent& like, run::keys::Key key, bool down, std::vector<pc::InputEvent>& out) const;

  Seat seat_;
  Screen screen_ = Screen::Start;
  bool prefix_ = false;  // an E0h came: the next byte is an extended key's
  // By the person's key (make code, +80h when extended): what its press
  // became, until its release.
  std::array<std::optional<run::keys::Key>, 256> pressed_{};
};

}  // namespace net
