// Each person's own keys become their team's, and what they may not press
// on a screen never leaves their machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/seat_keys.h"
#include "hosts/run/key_names.h"

namespace {

using net::Seat;
using net::SeatKeys;

// The person presses or lets go of the named key.
void Feed(SeatKeys& keys, const char* key, bool down, std::vector<pc::InputEvent>& out) {
  const run::keys::KeyBytes bytes = run::keys::KeyEvents(*run::keys::KeyByName(key), down, 0);
  for (int i = 0; i < bytes.count; ++i) keys.Translate(bytes.events[i], out);
}

// The bytes a press of the named key reaches the game as, by name.
std::string PressBecomes(Seat seat, pc::Screen screen, const char* key) {
  SeatKeys keys(seat);
  keys.ScreenBegins(screen);
  std::vector<pc::InputEvent> out;
  Feed(keys, key, true, out);
  std::string names;
  for (const pc::InputEvent& ev : out) {
    if (ev.code == run::keys::kExtendedPrefix) continue;
    names += (names.empty() ? "" : " ") + run::keys::KeyName(ev.code, false, ev.character);
  }
  return names.empty() ? "-" : names;
}

TEST(SeatKeys, EachPersonPlaysTheirTeamWithEitherHalfTheCursorKeysOrEnter) {
  struct Case {
    Seat seat;
    const char* key;
    const char* becomes;
  };
  const Case cases[] = {
      {Seat::Host, "KP7", "KP7"},       {Seat::Host, "W", "KP7"},    {Seat::Host, "Up", "KP8"},
      {Seat::Host, "V", "KP3"},         {Seat::Host, "A", "Enter"},  {Seat::Host, "Q", "Backspace"},
      {Seat::Host, "KPEnter", "Enter"}, {Seat::Host, "Esc", "Esc"},  {Seat::Host, "M", "-"},
      {Seat::Guest, "KP7", "W"},        {Seat::Guest, "W", "W"},     {Seat::Guest, "Left", "S"},
      {Seat::Guest, "PgDn", "V"},       {Seat::Guest, "Enter", "A"}, {Seat::Guest, "Backspace", "Q"},
      {Seat::Guest, "Esc", "-"},        {Seat::Guest, "KP5", "-"},   {Seat::Guest, "D", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PressBecomes(c.seat, pc::Screen::Match, c.key), c.becomes)
        << (c.seat == Seat::Host ? "host " : "guest ") << c.key;
  }
}

TEST(SeatKeys, TheStartScreensAndTheSetupScreenAreTheHosts) {
  for (const pc::Screen screen : {pc::Screen::Joystick, pc::Screen::Adapter, pc::Screen::Setup}) {
    EXPECT_EQ(PressBecomes(Seat::Host, screen, "E"), "E") << pc::ScreenName(screen);
    EXPECT_EQ(PressBecomes(Seat::Host, screen, "F2"), "F2") << pc::ScreenName(screen);
    EXPECT_EQ(PressBecomes(Seat::Guest, screen, "Enter"), "-") << pc::ScreenName(screen);
    EXPECT_EQ(PressBecomes(Seat::Guest, screen, "F2"), "-") << pc::ScreenName(screen);
  }
}

TEST(SeatKeys, AReleaseFollowsItsPressWhateverScreenCameBetween) {
  SeatKeys keys(Seat::Guest);
  keys.ScreenBegins(pc::Screen::Match);
  std::vector<pc::InputEvent> out;
  Feed(keys, "Up", true, out);
  keys.ScreenBegins(pc::Screen::Setup);
  // A key held into the setup screen is let go there too, or the next
  // match would start with it held; one pressed there is not let go.
  Feed(keys, "Up", false, out);
  Feed(keys, "F2", true, out);
  Feed(keys, "F2", false, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, 18) << "E pressed";
  EXPECT_EQ(out[1].code, 18 | run::keys::kReleaseBit) << "E let go";
}

TEST(SeatKeys, EachPersonsFirstControllerIsTheirTeamsStick) {
  for (Seat seat : {Seat::Host, Seat::Guest}) {
    SeatKeys keys(seat);
    std::vector<pc::InputEvent> out;
    pc::InputEvent moved;
    moved.kind = pc::InputEvent::Kind::Stick;
    moved.x = 0.5;
    keys.Translate(moved, out);
    moved.stick = 1;  // a second controller
    keys.Translate(moved, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].stick, seat == Seat::Host ? 0 : 1);
    EXPECT_EQ(out[0].x, 0.5);
  }
}

// What the host takes from the guest, whatever the guest's machine let
// through: team 2's keys, stick B, a quit; nothing else.
TEST(SeatKeys, TheHostTakesOnlyTheGuestsOwnInput) {
  using Kind = pc::InputEvent::Kind;
  const auto key = [](const char* name, bool down) {
    return run::keys::KeyEvents(*run::keys::KeyByName(name), down, 0).events[0];
  };
  const auto stick = [](Kind kind, uint8_t which) {
    pc::InputEvent ev;
    ev.kind = kind;
    ev.stick = which;
    return ev;
  };
  pc::InputEvent quit;
  quit.kind = Kind::Quit;
  const struct {
    const char* what;
    pc::InputEvent event;
    bool may;
  } cases[] = {
      {"team 2's W", key("W", true), true},
      {"its release", key("W", false), true},
      {"team 2's kick A", key("A", true), true},
      {"team 2's lift Q", key("Q", false), true},
      {"Esc", key("Esc", true), false},
      {"F2", key("F2", true), false},
      {"F3", key("F3", true), false},
      {"team 1's KP8", key("KP8", true), false},
      {"team 1's Enter", key("Enter", true), false},
      {"the extended prefix", key("Up", true), false},
      {"stick B", stick(Kind::Stick, 1), true},
      {"stick A", stick(Kind::Stick, 0), false},
      {"button of A", stick(Kind::Button, 0), false},
      {"stick B plugged", stick(Kind::StickConnected, 1), true},
      {"a quit", quit, true},
  };
  for (const auto& c : cases) EXPECT_EQ(net::GuestMay(c.event), c.may) << c.what;
}

}  // namespace
