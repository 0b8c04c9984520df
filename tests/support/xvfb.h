// A virtual X display for the tests of the real window: an Xvfb server of
// the test's own, the X tools run against it (xdotool for the keys and the
// window, xwd for screenshots), the screenshots decoded, and the picture a
// window shows read back at the size the game drew it.
//
// The server is started without any authorisation, so its clients need no
// XAUTHORITY; it is reached through DISPLAY alone. Nothing here links with
// X: the one X call (a window manager's close message) is looked up in
// libX11 when it is made.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xvfb {

// Whether `tool` is an executable in one of PATH's folders.
bool OnPath(const std::string& tool);

// A shell command's output and exit status (-1 when it did not exit).
struct Shell {
  int status = -1;
  std::string output;
};
Shell Sh(const std::string& command);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// A screenshot: 0x00RRGGBB pixels, row after row from the top.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An XWD file of a 24- or 32-bit ZPixmap, either byte order. False, with
// the reason, for anything else.
bool DecodeXwd(const std::string& data, Screenshot& shot, std::string& why);

// A picture of width x height pixels shown stretched over `box` of a
// screenshot: the screenshot pixel that shows its pixel (px, py), the first
// one whose left and top edges lie inside that pixel's block. Nothing when
// that is outside the screenshot.
std::optional<uint32_t> PicturePixel(const Screenshot& shot, const Rect& box, int width, int height, int px, int py);

// The whole picture read back that way; nothing when any of it is outside
// the screenshot.
std::optional<std::vector<uint32_t>> ReadPicture(const Screenshot& shot, const Rect& box, int width, int height);

// Compares the picture shown in `box` with `expected` (width x height,
// 0x00RRGGBB) over `region` of the picture (all of it when empty). Empty
// when they agree; else the first difference.
std::string Compare(const Screenshot& shot, const Rect& box, int width, int height,
                    const std::vector<uint32_t>& expected, const Rect& region = {});

// An Xvfb server on the first free display of a range, stopped with the
// object. Neither the server nor anything started for a test outlives a
// test program that is killed.
class Display {
 public:
  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display() { Stop(); }

  // A 1024 x 768 screen of 24 bits on the first display of first..last that
  // the server could have and reported ready. False when none.
  bool Start(int first, int last);
  void Stop();
  bool Running() const { return pid_ > 0; }
  int Number() const { return number_; }
  const std::string& Name() const { return name_; }  // ":97"

  // `command` with DISPLAY set to this display, for the shell.
  std::string X(const std::string& command) const;
  Shell Run(const std::string& command) const { return Sh(X(command)); }

  // The id of the visible window called `title`, within `seconds`.
  std::optional<std::string> FindWindow(const std::string& title, int seconds) const;
  // The window's place on the root window.
  Rect Geometry(const std::string& window) const;
  bool Focus(const std::string& window) const;
  // The whole screen.
  bool Shoot(Screenshot& shot, std::string& why) const;
  // Screenshots until the window shows `expected` (width x height) in `box`
  // (relative to the window) over `region`, for about five seconds at most.
  // Empty when it did; else the last difference.
  std::string AwaitPicture(const std::string& window, const Rect& box, int width, int height,
                           const std::vector<uint32_t>& expected, const Rect& region = {}) const;
  // What a window manager's close button does: WM_DELETE_WINDOW.
  bool SendClose(const std::string& window) const;

 private:
  bool StartOn(int n);

  pid_t pid_ = 0;
  int number_ = -1;
  std::string name_;
};

// Runs `argv` with `environment` ("NAME=value" set, "NAME" removed) added to
// this process's, its output and errors into `logFile`; killed when the test
// program dies. The child's id, or -1.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& logFile);

// The child's wait status once it has ended, within `milliseconds`; `child`
// becomes 0 when it has.
std::optional<int> AwaitExit(pid_t& child, int milliseconds);

}  // namespace xvfb
