// The windowed host: where the picture goes in the window, real time as
// machine time, the keyboard and the game controllers as the PC sees them,
// and one run in a real window on a virtual X display, typed at with real
// key presses and photographed.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "hosts/run/input_script.h"
#include "hosts/run/key_names.h"
#include "hosts/run/run_options.h"
#include "hosts/window/game_controllers.h"
#include "hosts/window/keyboard_input.h"
#include "hosts/window/sdl_host.h"
#include "machine/pc/machine.h"
#include "machine/scanout/picture_fit.h"
#include "machine/scanout/scanout.h"
#include "support/xvfb.h"

namespace {

using pc::InputEvent;
using scanout::Box;
using xvfb::Screenshot;
using xvfb::Sh;
using xvfb::Shell;

// ---------------------------------------------------------------- the keyboard

SDL_KeyboardEvent KeyEvent(SDL_Scancode scancode, bool down, bool repeat = false, Uint16 mod = KMOD_NONE) {
  SDL_KeyboardEvent e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.repeat = repeat ? 1 : 0;
  e.keysym.scancode = scancode;
  e.keysym.mod = mod;
  return e;
}

struct Byte {
  uint8_t code;
  uint8_t character;
  friend bool operator==(Byte, Byte) = default;
};
std::ostream& operator<<(std::ostream& os, Byte b) {
  char text[32];
  std::snprintf(text, sizeof text, "{%02X '%c'}", b.code, b.character >= 32 && b.character < 127 ? b.character : '.');
  return os << text;
}

std::vector<Byte> Bytes(const std::vector<InputEvent>& events, pc::Clock due) {
  std::vector<Byte> bytes;
  for (const InputEvent& e : events) {
    EXPECT_EQ(e.kind, InputEvent::Kind::ScanCode);
    EXPECT_EQ(e.due, due);
    bytes.push_back({e.code, e.character});
  }
  return bytes;
}

TEST(KeyboardInput, PressAndReleaseAsAnAtKeyboardSendsThem) {
  struct Case {
    SDL_Scancode scancode;
    const char* text;  // what the layout typed with the press, or null
    std::vector<Byte> press, release;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, "a", {{0x1E, 'a'}}, {{0x9E, 0}}},
      {SDL_SCANCODE_ESCAPE, nullptr, {{0x01, 0}}, {{0x81, 0}}},
      {SDL_SCANCODE_UP, nullptr, {{0xE0, 0}, {0x48, 0}}, {{0xE0, 0}, {0xC8, 0}}},
      {SDL_SCANCODE_KP_8, "8", {{0x48, '8'}}, {{0xC8, 0}}},
      {SDL_SCANCODE_KP_ENTER, nullptr, {{0xE0, 0}, {0x1C, 0}}, {{0xE0, 0}, {0x9C, 0}}},
      {SDL_SCANCODE_KP_DIVIDE, "/", {{0xE0, 0}, {0x35, '/'}}, {{0xE0, 0}, {0xB5, 0}}},
      {SDL_SCANCODE_DELETE, nullptr, {{0xE0, 0}, {0x53, 0}}, {{0xE0, 0}, {0xD3, 0}}},
      {SDL_SCANCODE_RCTRL, nullptr, {{0xE0, 0}, {0x1D, 0}}, {{0xE0, 0}, {0x9D, 0}}},
      {SDL_SCANCODE_LSHIFT, nullptr, {{0x2A, 0}}, {{0xAA, 0}}},
      {SDL_SCANCODE_F12, nullptr, {{0x58, 0}}, {{0xD8, 0}}},
      // A German layout: the key where a US keyboard has Y types z. The game
      // sees the key's place, the BIOS buffer the letter.
      {SDL_SCANCODE_Y, "z", {{0x15, 'z'}}, {{0x95, 0}}},
      {SDL_SCANCODE_SEMICOLON, "\xC3\xA9", {{0x27, 0x82}}, {{0xA7, 0}}},  // é
      {SDL_SCANCODE_SEMICOLON, "\xC4\x8D", {{0x27, 'c'}}, {{0xA7, 0}}},   // č
      {SDL_SCANCODE_NONUSBACKSLASH, "<", {{0x56, '<'}}, {{0xD6, 0}}},
  };
  const pc::Clock pressedAt = pc::MsToClock(40), releasedAt = pc::MsToClock(90);
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    window::KeyboardInput keyboard;
    std::vector<InputEvent> out;
    keyboard.Key(KeyEvent(c.scancode, true), pressedAt, out);
    if (c.text) keyboard.Text(c.text, out);
    keyboard.EndBatch();
    EXPECT_EQ(Bytes(out, pressedAt), c.press);
    out.clear();
    keyboard.Key(KeyEvent(c.scancode, false), releasedAt, out);
    EXPECT_EQ(Bytes(out, releasedAt), c.release);
  }
}

TEST(KeyboardInput, RepeatsHostKeysAndStrayReleasesSendNothing) {
  window::KeyboardInput keyboard;
  std::vector<InputEvent> out;
  keyboard.Key(KeyEvent(SDL_SCANCODE_W, true), 1, out);
  ASSERT_EQ(out.size(), 1u);
  keyboard.Key(KeyEvent(SDL_SCANCODE_W, true, true), 2, out);  // auto-repeat
  keyboard.Key(KeyEvent(SDL_SCANCODE_F11, true), 3, out);      // the window's full-screen key
  keyboard.Key(KeyEvent(SDL_SCANCODE_F11, false), 4, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_Q, false), 5, out);         // released, never pressed
  keyboard.Key(KeyEvent(SDL_SCANCODE_AUDIOPLAY, true), 6, out);  // no such key on an AT keyboard
  EXPECT_EQ(out.size(), 1u);
  EXPECT_FALSE(window::KeyAt(SDL_SCANCODE_F11).has_value());
}

TEST(KeyboardInput, TextGoesOnlyToTheKeyJustPressed) {
  window::KeyboardInput keyboard;
  std::vector<InputEvent> out;
  // Text in a later batch than its key (an input method composing) is dropped.
  keyboard.Key(KeyEvent(SDL_SCANCODE_S, true), 1, out);
  keyboard.EndBatch();
  keyboard.Text("s", out);
  // With the left Alt or Ctrl held the key is a command: the BIOS decides.
  keyboard.Key(KeyEvent(SDL_SCANCODE_D, true, false, KMOD_LALT), 1, out);
  keyboard.Text("d", out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_F, true, false, KMOD_LCTRL), 1, out);
  keyboard.Text("f", out);
  // AltGr is how a layout types its signs: @ on a German Q.
  keyboard.Key(KeyEvent(SDL_SCANCODE_Q, true, false, KMOD_RALT), 1, out);
  keyboard.Text("@", out);
  // A sign the code page does not have leaves the key to the BIOS.
  keyboard.Key(KeyEvent(SDL_SCANCODE_E, true, false, KMOD_RALT), 1, out);
  keyboard.Text("\xE2\x82\xAC", out);  // €
  EXPECT_EQ(Bytes(out, 1), (std::vector<Byte>{{0x1F, 0}, {0x20, 0}, {0x21, 0}, {0x10, '@'}, {0x12, 0}}));
}

TEST(KeyboardInput, LosingTheKeyboardReleasesHeldKeys) {
  window::KeyboardInput keyboard;
  std::vector<InputEvent> out;
  keyboard.Key(KeyEvent(SDL_SCANCODE_KP_4, true), 1, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_LEFT, true), 1, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_X, true), 1, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_X, false), 1, out);
  out.clear();
  keyboard.ReleaseAll(7, out);
  // Left and keypad 4: one AT code, told apart by the prefix.
  EXPECT_EQ(Bytes(out, 7), (std::vector<Byte>{{0xE0, 0}, {0xCB, 0}, {0xCB, 0}}));
  // Released once: the real release afterwards sends nothing more.
  out.clear();
  keyboard.Key(KeyEvent(SDL_SCANCODE_LEFT, false), 8, out);
  EXPECT_TRUE(out.empty());
}

TEST(KeyboardInput, TheBiosBufferFollowsTheLayout) {
  // The German Y key, Shift with the US 2 key typing ", and the keypad's
  // cursor 8 with no text: through the machine's keyboard routine to
  // ReadKey.
  window::KeyboardInput keyboard;
  std::vector<InputEvent> out;
  const pc::Clock t = pc::MsToClock(5);
  keyboard.Key(KeyEvent(SDL_SCANCODE_Y, true), t, out);
  keyboard.Text("z", out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_Y, false), t, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_LSHIFT, true), t, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_2, true, false, KMOD_LSHIFT), t, out);
  keyboard.Text("\"", out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_2, false, false, KMOD_LSHIFT), t, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_LSHIFT, false), t, out);
  keyboard.Key(KeyEvent(SDL_SCANCODE_UP, true), t, out);
  pc::AttachHost(nullptr);
  pc::ResetMachine();
  for (const InputEvent& e : out) pc::PostInput(e);
  EXPECT_EQ(pc::ReadKey(), 'z');
  EXPECT_EQ(pc::ReadKey(), '"');
  EXPECT_EQ(pc::ReadKey(), 0);
  EXPECT_EQ(pc::ReadKey(), 0x48);
  pc::ResetMachine();
}

// ---------------------------------------------------------------- game controllers

TEST(GameControllers, AxisReadingsAsDeflection) {
  EXPECT_EQ(window::Deflection(0), 0.0);
  EXPECT_EQ(window::Deflection(32767), 1.0);
  EXPECT_EQ(window::Deflection(-32767), -1.0);
  EXPECT_EQ(window::Deflection(-32768), -1.0);
  EXPECT_NEAR(window::Deflection(16384), 0.5, 1e-4);
}

// Virtual joysticks stand for the player's game pads: they come and go and
// move as SDL reports real ones, with no hardware and no display.
class VirtualSticks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    Pump();
    out_.clear();
  }
  void TearDown() override {
    controllers_.reset();
    for (SDL_JoystickID id : attached_) {
      for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
      }
    }
    SDL_Quit();
  }

  SDL_JoystickID Attach() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    attached_.push_back(id);
    Pump();
    return id;
  }
  void Detach(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
      }
    }
    Pump();
  }
  void SetAxis(SDL_JoystickID id, int axis, Sint16 value) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0) << SDL_GetError();
  }
  void SetButton(SDL_JoystickID id, int button, bool down) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED), 0);
  }
  // Hands SDL's events to the controllers as one batch due at `due_`. Only
  // the virtual sticks' events: a real pad on the test machine is left out.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
      if (e.type == SDL_JOYDEVICEADDED && !Ours(SDL_JoystickGetDeviceInstanceID(e.jdevice.which))) continue;
      if (controllers_) controllers_->Handle(e, due_, out_);
    }
    if (controllers_) controllers_->Flush(due_, out_);
  }
  bool Ours(SDL_JoystickID id) const { return std::find(attached_.begin(), attached_.end(), id) != attached_.end(); }

  std::optional<window::GameControllers> controllers_{std::in_place};
  std::vector<SDL_JoystickID> attached_;
  std::vector<InputEvent> out_;
  pc::Clock due_ = 1234;
};

struct StickEvent {
  InputEvent::Kind kind;
  int stick;
  int button;
  bool down;
  double x, y;
};

std::string Describe(const std::vector<InputEvent>& events) {
  std::string text;
  for (const InputEvent& e : events) {
    text += "kind " + std::to_string(static_cast<int>(e.kind)) + " stick " + std::to_string(e.stick) + " button " +
            std::to_string(e.button) + (e.down ? " down" : " up") + " x " + std::to_string(e.x) + " y " +
            std::to_string(e.y) + "\n";
  }
  return text;
}

void ExpectEvents(const std::vector<InputEvent>& got, const std::vector<StickEvent>& want, pc::Clock due) {
  ASSERT_EQ(got.size(), want.size()) << Describe(got);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].due, due);
    EXPECT_EQ(got[i].stick, want[i].stick);
    if (want[i].kind == InputEvent::Kind::Button) {
      EXPECT_EQ(got[i].button, want[i].button);
    }
    if (want[i].kind != InputEvent::Kind::Stick) {
      EXPECT_EQ(got[i].down, want[i].down);
    }
    if (want[i].kind == InputEvent::Kind::Stick) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-4);
      EXPECT_NEAR(got[i].y, want[i].y, 1e-4);
    }
  }
}

using K = InputEvent::Kind;

TEST_F(VirtualSticks, LeftStickAndFaceButtonsAreStickAAndItsButtons) {
  const SDL_JoystickID pad = Attach();
  ExpectEvents(out_, {{K::StickConnected, 0, 0, true, 0, 0}}, due_);
  out_.clear();
  // Left stick half right and fully up; the right stick is not the game's.
  SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384);
  SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  SetButton(pad, SDL_CONTROLLER_BUTTON_B, true);
  due_ = 2000;
  Pump();
  // The stick moved before the button in this batch: its position goes first.
  ExpectEvents(out_, {{K::Stick, 0, 0, false, 0.5, -1.0}, {K::Button, 0, 1, true, 0, 0}}, due_);
  out_.clear();
  // Movement below one game-port count is noise the game cannot see.
  SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16400);
  SetButton(pad, SDL_CONTROLLER_BUTTON_X, true);
  SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  SetButton(pad, SDL_CONTROLLER_BUTTON_B, false);
  due_ = 3000;
  Pump();
  ExpectEvents(out_, {{K::Button, 0, 0, true, 0, 0}, {K::Button, 0, 1, false, 0, 0}}, due_);
}

TEST_F(VirtualSticks, PluggingInAndPullingOut) {
  const SDL_JoystickID first = Attach();
  const SDL_JoystickID second = Attach();
  const SDL_JoystickID third = Attach();  // no third socket: waits
  ExpectEvents(out_, {{K::StickConnected, 0, 0, true, 0, 0}, {K::StickConnected, 1, 0, true, 0, 0}}, due_);
  out_.clear();
  // The third pad moves while it waits: nothing for the game.
  SDL_Joystick* waiting = SDL_JoystickOpen(SDL_NumJoysticks() - 1);
  ASSERT_NE(waiting, nullptr);
  ASSERT_EQ(SDL_JoystickInstanceID(waiting), third);
  SetAxis(third, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  Pump();
  EXPECT_TRUE(out_.empty());
  // Stick A pulled out: the waiting pad takes its socket, held over to the left.
  due_ = 5000;
  Detach(first);
  ExpectEvents(
      out_,
      {{K::StickConnected, 0, 0, false, 0, 0}, {K::StickConnected, 0, 0, true, 0, 0}, {K::Stick, 0, 0, false, -1.0, 0}},
      due_);
  out_.clear();
  SetButton(second, SDL_CONTROLLER_BUTTON_A, true);
  Pump();
  ExpectEvents(out_, {{K::Button, 1, 0, true, 0, 0}}, due_);
  out_.clear();
  // Pulled out with its button held: SDL lets go of the button first.
  Detach(second);
  ExpectEvents(out_, {{K::Button, 1, 0, false, 0, 0}, {K::StickConnected, 1, 0, false, 0, 0}}, due_);
  SDL_JoystickClose(waiting);
}

// ---------------------------------------------------------------- no display

// Runs `body` in a child process with its stderr in a pipe; gives the exit
// status and what it wrote.
struct ChildResult {
  int status = -1;
  std::string errors;
};
template <typename Body>
ChildResult RunChild(Body body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], 2);
    _exit(body());
  }
  close(pipeFds[1]);
  ChildResult result;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  waitpid(pid, &result.status, 0);
  return result;
}

void GameThatMustNotRun() { _exit(99); }

// With no display, SDL left to choose (it would take a driver that shows
// nothing) or told to use X11, the run refuses in one line naming
// --headless, and nothing else reaches the terminal (no session: the
// Wayland library's own complaint is kept off it). A display that is named
// but cannot be reached is told as such.
TEST(WindowedRun, WithoutADisplayNamesTheHeadlessRun) {
  struct Case {
    const char* driver;
    const char* display;
    const char* told;
  };
  for (const Case& c : {Case{nullptr, nullptr, "(no display"}, Case{"x11", nullptr, "(no display"},
                        Case{nullptr, ":1987", "the display :1987 named by DISPLAY cannot be reached"},
                        Case{"x11", ":1987", "the display :1987 named by DISPLAY cannot be reached"}}) {
    SCOPED_TRACE(std::string(c.driver != nullptr ? c.driver : "SDL_VIDEODRIVER unset") + ", DISPLAY " +
                 (c.display != nullptr ? c.display : "unset"));
    const ChildResult r = RunChild([&c] {
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("XDG_RUNTIME_DIR");
      if (c.display != nullptr) {
        setenv("DISPLAY", c.display, 1);
      } else {
        unsetenv("DISPLAY");
      }
      if (c.driver != nullptr) {
        setenv("SDL_VIDEODRIVER", c.driver, 1);
      } else {
        unsetenv("SDL_VIDEODRIVER");
      }
      return window::RunWindowed(run::RunOptions{}, &GameThatMustNotRun);
    });
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_TRUE(r.errors.starts_with("fudbal: cannot open a window")) << r.errors;
    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << "more than the game's one line: " << r.errors;
    EXPECT_NE(r.errors.find("--headless"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(c.told), std::string::npos) << r.errors;
  }
}

// A driver that shows nothing, asked for by name, is taken: the game runs.
TEST(WindowedRun, ADriverShowingNothingRunsWhenNamed) {
  const ChildResult r = RunChild([] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return window::RunWindowed(run::RunOptions{}, &GameThatMustNotRun);
  });
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 99) << r.errors;
}

// ---------------------------------------------------------------- a real window

// The probe: a text screen of grey on blue with a line on it, then every
// typed character echoed until Esc.
void ProbeScreen() {
  for (uint16_t cell = 0; cell < 80 * 25; ++cell) {
    pc::PokeByte(0xB800, static_cast<uint16_t>(2 * cell), ' ');
    pc::PokeByte(0xB800, static_cast<uint16_t>(2 * cell + 1), 0x17);
  }
  pc::ConsoleWriteLine("fudbal probe: type");
}

void ProbeGame() {
  ProbeScreen();
  for (;;) {
    const uint8_t c = pc::ReadKey();
    if (c == 0) {
      pc::ReadKey();
      continue;
    }
    if (c == 0x1B) return;
    pc::Teletype(c);
  }
}

// The text screen the probe should show after `typed`, as the scan-out
// draws it.
scanout::Picture ExpectedProbe(const std::string& typed) {
  pc::AttachHost(nullptr);
  pc::ResetMachine();
  ProbeScreen();
  for (char c : typed) pc::Teletype(static_cast<uint8_t>(c));
  scanout::Picture picture;
  scanout::ScanOut(pc::Video(), picture);
  pc::ResetMachine();
  return picture;
}

// Whether process `pid` has OpenGL's libraries or Mesa's rasterisers mapped.
bool MapsOpenGl(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    for (const char* library : {"/libGL.so", "/libGLX", "/libEGL", "_dri.so", "/libLLVM"})
      if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// The window on a virtual X display, with the probe running in a child.
class XvfbWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    for (const char* tool : {"xdotool", "xwd"}) ASSERT_TRUE(xvfb::OnPath(tool)) << tool << " is not installed";
    ASSERT_TRUE(display_.Start(97, 120)) << "no free X display in :97..:120";
    log_ = std::string(FUDBAL_BUILD_DIR) + "/sdl_window_probe" + std::to_string(display_.Number()) + ".log";
  }

  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    display_.Stop();
  }

  // Runs `game` in a window; its sound goes nowhere, or into `soundFile`
  // as raw samples.
  // `renderDriver` names the SDL renderer that is to draw the picture.
  void StartProbe(const run::RunOptions& options, void (*game)(), const std::string& soundFile = {}, bool pad = false,
                  const char* renderDriver = nullptr) {
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      // The probe does not outlive a test that is killed.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int logFd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (logFd >= 0) {
        dup2(logFd, 1);
        dup2(logFd, 2);
      }
      setenv("DISPLAY", display_.Name().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_VIDEODRIVER", "x11", 1);
      if (renderDriver != nullptr) setenv("SDL_RENDER_DRIVER", renderDriver, 1);
      if (soundFile.empty()) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
      } else {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", soundFile.c_str(), 1);
      }
      // A game pad plugged in from the start (SDL then looks for input
      // differently while the game waits).
      if (pad && (SDL_Init(SDL_INIT_JOYSTICK) != 0 ||
                  SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0) < 0)) {
        _exit(70);
      }
      // The probes read the picture back block by block: whole-number
      // scaling keeps every block sharp (the default blends where two meet).
      run::RunOptions sharp = options;
      sharp.integerScale = sharp.given.integerScale = true;
      _exit(window::RunWindowed(sharp, game));
    }
  }

  std::string X(const std::string& args) { return display_.X(args); }

  std::string Log() {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Box Geometry() {
    const xvfb::Rect r = display_.Geometry(window_);
    return {r.x, r.y, r.width, r.height};
  }

  bool Shoot(xvfb::Screenshot& shot, std::string& why) { return display_.Shoot(shot, why); }

  // Screenshots until the window shows `expected` in `box` (relative to the
  // window), for a few seconds at most.
  std::string AwaitPicture(const Box& box, const scanout::Picture& expected) {
    return display_.AwaitPicture(window_, {box.x, box.y, box.width, box.height}, expected.width, expected.height,
                                 expected.pixels);
  }

  bool SendClose() { return display_.SendClose(window_); }

  // The child's exit status once it has ended, within a few seconds.
  std::optional<int> AwaitExit() { return xvfb::AwaitExit(child_, 10000); }

  xvfb::Display display_;
  pid_t child_ = 0;
  std::string window_, log_;
};
TEST_F(XvfbWindow, ShowsTheTextScreenAtFourByThreeTakesTypedKeysAndClosesWithZero) {
  StartProbe(run::RunOptions{}, &ProbeGame);
  const Shell found = Sh(X("timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' 2>/dev/null"));
  ASSERT_EQ(found.status, 0) << Log();
  window_ = found.output.substr(0, found.output.find('\n'));

  // The default window: three times 320 x 240, the 640 x 400 text screen
  // stretched over all of it.
  const Box w = Geometry();
  EXPECT_EQ(w.width, 960);
  EXPECT_EQ(w.height, 720);
  const Box whole{0, 0, 960, 720};
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe("")), "") << Log();
  // The virtual display has no graphics card: OpenGL is never loaded.
  EXPECT_FALSE(MapsOpenGl(child_));

  // Real key presses, shifted ones among them, through the X server.
  ASSERT_EQ(Sh(X("xdotool windowfocus --sync " + window_)).status, 0);
  ASSERT_EQ(Sh(X("xdotool type --delay 60 'Zb3!k'")).status, 0);
  const std::string typed = "Zb3!k";
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe(typed)), "") << Log();

  // A wider window: the picture stays 4:3, centred between black bars.
  ASSERT_EQ(Sh(X("xdotool windowsize --sync " + window_ + " 1000 720")).status, 0);
  EXPECT_EQ(AwaitPicture({20, 0, 960, 720}, ExpectedProbe(typed)), "") << Log();
  Screenshot shot;
  std::string why;
  ASSERT_TRUE(Shoot(shot, why)) << why;
  const Box wide = Geometry();
  ASSERT_EQ(wide.width, 1000);
  for (int y : {0, 359, 719}) {
    for (int x : {0, 19, 980, 999}) EXPECT_EQ(shot.At(wide.x + x, wide.y + y), 0u) << x << "," << y;
  }

  // Closing the window ends the run at once, with 0.
  ASSERT_TRUE(SendClose());
  const std::optional<int> status = AwaitExit();
  ASSERT_TRUE(status.has_value()) << "the probe did not end when its window was closed\n" << Log();
  ASSERT_TRUE(WIFEXITED(*status)) << Log();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
}

// Without a graphics card (as here) the picture is enlarged by hand; an
// SDL renderer chosen by name draws it instead, to the same pixels:
// SDL's own, and OpenGL's (drawn here by the processor).
TEST_F(XvfbWindow, ARendererChosenByNameShowsTheSamePicture) {
  for (const char* driver : {"software", "opengl"}) {
    SCOPED_TRACE(driver);
    StartProbe(run::RunOptions{}, &ProbeGame, {}, false, driver);
    const Shell found = Sh(X("timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' 2>/dev/null"));
    ASSERT_EQ(found.status, 0) << Log();
    window_ = found.output.substr(0, found.output.find('\n'));
    EXPECT_EQ(AwaitPicture({0, 0, 960, 720}, ExpectedProbe("")), "") << Log();
    if (std::string_view(driver) == "opengl") {
      EXPECT_TRUE(MapsOpenGl(child_));
    }
    ASSERT_TRUE(SendClose());
    const std::optional<int> status = AwaitExit();
    ASSERT_TRUE(status.has_value() && WIFEXITED(*status)) << Log();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
    child_ = 0;
  }
}

TEST_F(XvfbWindow, KeysArriveWhileAGamePadIsPluggedIn) {
  StartProbe(run::RunOptions{}, &ProbeGame, {}, true);
  const Shell found = Sh(X("timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' 2>/dev/null"));
  ASSERT_EQ(found.status, 0) << Log();
  window_ = found.output.substr(0, found.output.find('\n'));
  const Box whole{0, 0, 960, 720};
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe("")), "") << Log();
  // The virtual display has no graphics card: OpenGL is never loaded.
  EXPECT_FALSE(MapsOpenGl(child_));
  ASSERT_EQ(Sh(X("xdotool windowfocus --sync " + window_)).status, 0);
  ASSERT_EQ(Sh(X("xdotool type --delay 60 'q1?'")).status, 0);
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe("q1?")), "") << Log();
  // Esc ends the probe's game, and with it the run.
  ASSERT_EQ(Sh(X("xdotool key Escape")).status, 0);
  const std::optional<int> status = AwaitExit();
  ASSERT_TRUE(status.has_value()) << Log();
  ASSERT_TRUE(WIFEXITED(*status)) << Log();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
}

// The letters typed follow the keyboard's layout: with a French layout the
// key where an American keyboard has Q types a (and A's types q), and the
// key of 2 types é, as the code page has it. The window starts without a
// session bus here (none is launched for it) and still takes them.
TEST_F(XvfbWindow, TypedLettersFollowTheLayout) {
  if (!xvfb::OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
  ASSERT_EQ(Sh(X("setxkbmap fr")).status, 0);
  StartProbe(run::RunOptions{}, &ProbeGame);
  const Shell found = Sh(X("timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' 2>/dev/null"));
  ASSERT_EQ(found.status, 0) << Log();
  window_ = found.output.substr(0, found.output.find('\n'));
  const Box whole{0, 0, 960, 720};
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe("")), "") << Log();
  ASSERT_EQ(Sh(X("xdotool windowfocus --sync " + window_)).status, 0);
  ASSERT_EQ(Sh(X("xdotool key --delay 60 a q eacute z")).status, 0);
  EXPECT_EQ(AwaitPicture(whole, ExpectedProbe("aq\x82z")), "") << Log();
  ASSERT_EQ(Sh(X("xdotool key Escape")).status, 0);
  const std::optional<int> status = AwaitExit();
  ASSERT_TRUE(status.has_value() && WIFEXITED(*status)) << Log();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
}

// A tone of 1000 Hz for half a second, between silences.
void ToneGame() {
  pc::Delay(200);
  pc::Tone(1000);
  pc::Delay(500);
  pc::NoSound();
  pc::Delay(300);
}

TEST_F(XvfbWindow, TheSpeakerReachesTheSoundCardAtItsMoments) {
  // SDL's disk driver takes the samples at the pace of a card and keeps them.
  const std::string sound = std::string(FUDBAL_BUILD_DIR) + "/sdl_window_sound" + display_.Name().substr(1) + ".raw";
  std::remove(sound.c_str());
  StartProbe(run::RunOptions{}, &ToneGame, sound);
  const std::optional<int> status = AwaitExit();
  ASSERT_TRUE(status.has_value()) << Log();
  ASSERT_TRUE(WIFEXITED(*status)) << Log();
  ASSERT_EQ(WEXITSTATUS(*status), 0) << Log();

  std::ifstream in(sound, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // Where the tone is: the first and the last loud sample.
  std::size_t first = samples.size(), last = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 2000) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, last) << "no tone in " << samples.size() << " samples\n" << Log();
  // Silence before it: the card started before the game's tone.
  EXPECT_GT(first, 0u);
  // Silence after it, to the end.
  EXPECT_LT(last, samples.size() - 1);
  // About half a second of it: the tone starts and stops at the moments the
  // game gave, however late the game's thread got round to stopping it. On a
  // machine loaded by a parallel test run the game's thread can fall behind
  // the card's render delay and the first few milliseconds of the tone are
  // then played as silence, so the bound leaves room for that.
  EXPECT_GE(last - first, static_cast<std::size_t>(0.45 * 44100));
  // 1000 Hz: two sign changes a period over the tone's middle 400 ms.
  const std::size_t from = first + 2205, to = from + 17640;
  ASSERT_LT(to, last);
  int changes = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++changes;
  }
  EXPECT_NEAR(changes, 800, 2);
}

// A tone that never ends, until the window is closed.
void EndlessToneGame() {
  pc::Tone(1000);
  for (;;) pc::Delay(1000);
}

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST_F(XvfbWindow, ClosingTheWindowSilencesTheSpeakerAtOnce) {
  const std::string sound = std::string(FUDBAL_BUILD_DIR) + "/sdl_window_close" + display_.Name().substr(1) + ".raw";
  std::remove(sound.c_str());
  StartProbe(run::RunOptions{}, &EndlessToneGame, sound);
  const Shell found = Sh(X("timeout 20 xdotool search --sync --onlyvisible --name '^fudbal$' 2>/dev/null"));
  ASSERT_EQ(found.status, 0) << Log();
  window_ = found.output.substr(0, found.output.find('\n'));
  // Half a second on the card, the last tenth of it the tone. The card
  // starts before the game does, by however long the machine takes then.
  const auto toneAtTheEnd = [](const std::vector<int16_t>& samples) {
    if (samples.size() < 22050) return false;
    int loud = 0;
    for (std::size_t i = samples.size() - 4410; i < samples.size(); ++i) loud += std::abs(samples[i]) > 2000;
    return loud > 2000;
  };
  std::vector<int16_t> before;
  for (int i = 0; i < 200 && !toneAtTheEnd(before); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    before = ReadSamples(sound);
  }
  ASSERT_TRUE(toneAtTheEnd(before)) << "no tone on the card before the close, " << before.size() << " samples" << Log();

  ASSERT_TRUE(SendClose());
  const std::size_t atClose = ReadSamples(sound).size();
  const std::optional<int> status = AwaitExit();
  ASSERT_TRUE(status.has_value() && WIFEXITED(*status)) << Log();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Log();
  // The card took no more than a few of its buffers after the close (the
  // tone would otherwise go on): a quarter of a second leaves room for a
  // loaded machine.
  EXPECT_LE(ReadSamples(sound).size(), atClose + 11025) << Log();
}

}  // namespace
