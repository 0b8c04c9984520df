/*
 * Runs an X server of the test's own, drives windows on it through command-line tools, and checks
 * what they show. Start has to succeed first, because the window calls reach the server through
 * the display name it stores. AwaitPicture ties the picture code together: it repeats Geometry,
 * Shoot and Compare, which rest on DecodeXwd and PicturePixel, until the picture matches or the
 * attempts run out. StartProgram and AwaitExit handle other child processes and share nothing with
 * the display. Most failures come back as return values or reason strings, for the test to report.
 */
#include "support/xvfb.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

// Last: its macros (Bool, Status, None) would stand in the way of the rest.
// Without X's headers there is no close message, and a test that needs one
// says so.
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define FUDBAL_HAVE_XLIB_H 1
#endif

// POSIX leaves this declaration to the program; StartProgram copies the list as the base of the
// child's environment.
extern char** environ;

namespace xvfb {

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry is skipped, since "" + "/" + tool would look in the root folder.
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The command goes through the shell, so callers quote their own arguments. Only standard output
// is collected, and it is read to its end before pclose, so a long output cannot block the command
// on a full pipe.
Shell Sh(const std::string& command) {
  Shell s;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return s;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) s.output.append(buffer, n);
  const int status = pclose(p);
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

namespace {

// For 0x00FF00 the answer is 8. A zero mask gives 0 instead of looping for ever.
int LowestBit(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// The first whole screen pixel inside picture pixel p's block, when a
// picture of `count` pixels is stretched over `length` screen pixels.
int BlockStart(int start, int p, int length, int count) {
  // This is p * length / count rounded up. With 320 pixels over 1024, pixel 1's block begins at
  // 3.2, and (1024 + 319) / 320 gives 4. The 64-bit product keeps large sizes from overflowing.
  return start + static_cast<int>((static_cast<int64_t>(p) * length + count - 1) / count);
}

}  // namespace

// The XWD file: a header of 25 big-endian 32-bit words, the window's name,
// the colour map (12 bytes an entry), then the image rows.
bool DecodeXwd(const std::string& data, Screenshot& shot, std::string& why) {
  // Offsets are in bytes and are not checked, so the size test below must come before the first
  // call. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
  auto word = [&data](std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
  };
  if (data.size() < 100) {
    why = "short header";
    return false;
  }
  const uint32_t headerSize = word(0), version = word(4), format = word(8);
  const uint32_t width = word(16), height = word(20), byteOrder = word(28);
  const uint32_t bitsPerPixel = word(44), bytesPerLine = word(48);
  const uint32_t redMask = word(56), greenMask = word(60), blueMask = word(64), colours = word(76);
  // A depth-24 screen comes as 32 bits a pixel or as 24 packed ones,
  // depending on the visual xwd reads it with.
  if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24)) {
    why = "not a 24- or 32-bit ZPixmap XWD file (version " + std::to_string(version) + ", format " +
          std::to_string(format) + ", " + std::to_string(bitsPerPixel) + " bits)";
    return false;
  }
  const std::size_t bytesPerPixel = bitsPerPixel / 8;
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  // Rows may be padded, so bytesPerLine can exceed the pixels' own bytes but not fall short of
  // them. Together the two tests keep every read in the loops inside data, and shot is still
  // untouched when they fail.
  if (data.size() < start + static_cast<std::size_t>(bytesPerLine) * height || bytesPerLine < width * bytesPerPixel) {
    why = "short image";
    return false;
  }
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.pixels.resize(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * bytesPerPixel;
      uint32_t p = 0;
      for (std::size_t i = 0; i < bytesPerPixel; ++i) {
        const uint32_t b = static_cast<unsigned char>(data[at + i]);
        // With 24 bits, the bytes 33 22 11 in LSBFirst order make 0x112233; in MSBFirst order the
        // same pixel is stored as 11 22 33.
        p |= byteOrder == 0 ? b << (8 * i) : b << (8 * (bytesPerPixel - 1 - i));  // LSBFirst or MSBFirst
      }
      // Bits outside the three masks drop out here. The repacking below counts on channels eight
      // bits wide.
      const uint32_t r = (p & redMask) >> LowestBit(redMask);
      const uint32_t g = (p & greenMask) >> LowestBit(greenMask);
      const uint32_t b = (p & blueMask) >> LowestBit(blueMask);
      shot.pixels[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
    }
  }
  return true;
}

std::optional<uint32_t> PicturePixel(const Screenshot& shot, const Rect& box, int width, int height, int px, int py) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const int x = BlockStart(box.x, px, box.width, width);
  const int y = BlockStart(box.y, py, box.height, height);
  // Only the resulting screen place is checked, not px and py against the picture; Compare
  // therefore checks its region beforehand.
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return std::nullopt;
  return shot.At(x, y);
}

std::optional<std::vector<uint32_t>> ReadPicture(const Screenshot& shot, const Rect& box, int width, int height) {
  std::vector<uint32_t> picture;
  picture.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const std::optional<uint32_t> p = PicturePixel(shot, box, width, height, px, py);
      if (!p) return std::nullopt;
      picture.push_back(*p);
    }
  }
  return picture;
}

std::string Compare(const Screenshot& shot, const Rect& box, int width, int height,
                    const std::vector<uint32_t>& expected, const Rect& region) {
  // The lookup in expected further down relies on this size.
  if (expected.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return "the expected picture is not " + std::to_string(width) + " x " + std::to_string(height);
  }
  const Rect r = region.width > 0 && region.height > 0 ? region : Rect{0, 0, width, height};
  if (r.x < 0 || r.y < 0 || r.x + r.width > width || r.y + r.height > height) return "the region is not in the picture";
  for (int py = r.y; py < r.y + r.height; ++py) {
    for (int px = r.x; px < r.x + r.width; ++px) {
      const std::optional<uint32_t> got = PicturePixel(shot, box, width, height, px, py);
      if (!got) return "outside the screenshot";
      const uint32_t want = expected[static_cast<std::size_t>(py) * width + px];
      if (*got != want) {
        char text[160];
        std::snprintf(text, sizeof text, "picture pixel (%d,%d) at (%d,%d): %06X, expected %06X", px, py,
                      BlockStart(box.x, px, box.width, width), BlockStart(box.y, py, box.height, height), *got, want);
        return text;
      }
    }
  }
  return {};
}

// ---------------------------------------------------------------- the server

bool Display::Start(int first, int last) {
  // The loop ends once pid_ is set, so on a display already running this starts nothing and
  // returns true.
  for (int n = first; n <= last && pid_ <= 0; ++n) StartOn(n);
  return pid_ > 0;
}

// The server says on a pipe when it is ready. One that cannot have the
// display (another server, or another test started at the same moment,
// holds it) ends at once, and the caller tries the next.
bool Display::StartOn(int n) {
  const std::string name = ":" + std::to_string(n);
  int ready[2];
  if (pipe(ready) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(ready[0]);
    close(ready[1]);
    return false;
  }
  if (pid == 0) {
    // The setting survives the exec. Linux sends the signal when the thread that forked ends, so
    // the display should be started from a thread that outlives its use.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(ready[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when the exec failed. Ending closes the last write end of the pipe, so the
    // parent sees end of file and stops waiting.
    _exit(127);
  }
  // Were this end kept open, a server that ended early would never show as end of file, and each
  // taken display would cost the full ten-second wait.
  close(ready[1]);
  std::string said;
  pollfd p{ready[0], POLLIN, 0};
  while (said.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
    char buffer[16];
    const ssize_t got = read(ready[0], buffer, sizeof buffer);
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(ready[0]);
  if (said.find('\n') == std::string::npos) {
    // The child has not been reaped yet, so its id is still its own even if it has already ended;
    // waitpid then collects it.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  pid_ = pid;
  number_ = n;
  name_ = name;
  return true;
}

void Display::Stop() {
  if (pid_ > 0) {
    // Waiting for the end lets the server give up its display before this returns. Clearing pid_
    // makes a second call, such as the destructor's, do nothing.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = 0;
}

// The shell applies this prefix to the first simple command only; later parts of a pipeline or
// list would not see it.
std::string Display::X(const std::string& command) const { return "DISPLAY=" + name_ + " " + command; }

std::optional<std::string> Display::FindWindow(const std::string& title, int seconds) const {
  // The title lands inside single quotes as a regular expression, so quotes and pattern characters
  // in it take on their special meaning. xdotool waits for the window to appear, and timeout
  // bounds that wait.
  const Shell found = Run("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" +
                          title + "$' 2>/dev/null");
  if (found.status != 0 || found.output.empty()) return std::nullopt;
  return found.output.substr(0, found.output.find('\n'));
}

Rect Display::Geometry(const std::string& window) const {
  // xwininfo's absolute place: under a window manager, which puts the
  // window in a frame of its own, xdotool counts the frame's offset twice.
  const bool absolute = OnPath("xwininfo");
  const Shell s = Run(absolute ? "xwininfo -id " + window : "xdotool getwindowgeometry --shell " + window);
  Rect b;
  std::stringstream lines(s.output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto sep = line.find(absolute ? ':' : '=');
    if (sep == std::string::npos) continue;
    std::string key = line.substr(0, sep);
    // xwininfo indents its lines, so "  Width: 640" must lose its spaces to match "Width"; atoi
    // skips those before the number. If the tool fails, the rectangle stays all zero.
    key.erase(0, key.find_first_not_of(' '));
    const int value = std::atoi(line.c_str() + sep + 1);
    if (key == (absolute ? "Absolute upper-left X" : "X")) b.x = value;
    if (key == (absolute ? "Absolute upper-left Y" : "Y")) b.y = value;
    if (key == (absolute ? "Width" : "WIDTH")) b.width = value;
    if (key == (absolute ? "Height" : "HEIGHT")) b.height = value;
  }
  return b;
}

bool Display::Focus(const std::string& window) const { return Run("xdotool windowfocus --sync " + window).status == 0; }

bool Display::Shoot(Screenshot& shot, std::string& why) const {
  const Shell s = Run("xwd -root -silent");
  if (s.status != 0) {
    why = "xwd failed";
    return false;
  }
  return DecodeXwd(s.output, shot, why);
}

std::string Display::AwaitPicture(const std::string& window, const Rect& box, int width, int height,
                                  const std::vector<uint32_t>& expected, const Rect& region) const {
  std::string last = "no screenshot";
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Asked anew on each attempt, because the window may still be moving. A window at (100, 50)
    // with a box at (10, 20) is compared at (110, 70).
    const Rect w = Geometry(window);
    Screenshot shot;
    if (Shoot(shot, last)) {
      last = Compare(shot, {w.x + box.x, w.y + box.y, box.width, box.height}, width, height, expected, region);
      if (last.empty()) return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return last;
}

bool Display::SendClose(const std::string& window) const {
#ifdef FUDBAL_HAVE_XLIB_H
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return false;
  // ::Display is Xlib's connection type; the plain name here means this class.
  auto open = reinterpret_cast<::Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto atom = reinterpret_cast<Atom (*)(::Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
  auto send = reinterpret_cast<Status (*)(::Display*, Window, Bool, long, XEvent*)>(dlsym(x11, "XSendEvent"));
  auto flush = reinterpret_cast<int (*)(::Display*)>(dlsym(x11, "XFlush"));
  auto closeDisplay = reinterpret_cast<int (*)(::Display*)>(dlsym(x11, "XCloseDisplay"));
  bool sent = false;
  if (open && atom && send && flush && closeDisplay) {
    if (::Display* d = open(name_.c_str())) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      // Parsed in base ten, so the id must be decimal; text that is no number makes stoul throw.
      e.xclient.window = std::stoul(window);
      e.xclient.message_type = atom(d, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(atom(d, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      // True means only that the event was sent, not that the program closed; AwaitExit can show
      // that for a child.
      sent = send(d, e.xclient.window, False, NoEventMask, &e) != 0;
      flush(d);
      closeDisplay(d);
    }
  }
  dlclose(x11);
  return sent;
#else
  (void)window;
  return false;
#endif
}

// ---------------------------------------------------------------- children

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                   const std::string& logFile) {
  if (argv.empty()) return -1;
  // Everything the child needs is made before the fork.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& change : environment) {
    const std::string name = change.substr(0, change.find('='));
    // Comparing with the "=" included means a change to PATH leaves a variable such as PATH_EXTRA
    // alone.
    std::erase_if(env, [&name](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  std::vector<char*> args, envp;
  // These pointers look into argv and env, so neither may change from here until the exec.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int logFd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (logFd >= 0) {
      dup2(logFd, 1);
      dup2(logFd, 2);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // There is no PATH search, so argv[0] must be a path. A failed exec is not seen by the caller
    // as -1 but as exit code 127 from AwaitExit.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Returns the raw wait status, to be read with WIFEXITED and its like. The child is checked at
// least once, even with 0 milliseconds; a limit of 50 is rounded up to three sleeps of 20. Zeroing
// child keeps a later kill from hitting a reused id.
std::optional<int> AwaitExit(pid_t& child, int milliseconds) {
  if (child <= 0) return std::nullopt;
  for (int waited = 0;; waited += 20) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      child = 0;
      return status;
    }
    if (waited >= milliseconds) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace xvfb
