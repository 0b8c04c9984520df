// The command line of fudbal. Without options the program is the DOS game:
// a window, data in the current directory. The options add the run modes
// that tests and tools use (virtual time, scripted input, trace, snapshots,
// the speaker as a WAV file) and the window's settings.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/scanout/scanout.h"

namespace run {

struct RunOptions {
  bool headless = false;
  std::string scriptFile;         // input events to play ("" = none)
  std::string recordFile;         // every input event delivered, as a script
  std::string traceFile;          // JSON Lines trace
  std::string snapDir;            // PNG snapshots go here
  int64_t snapEvery = 0;          // every Nth drawn frame (0 = not by frames)
  std::vector<int64_t> snapAtMs;  // at these virtual times, ascending
  std::string wavFile;            // the speaker, 16-bit mono 44100 Hz
  int64_t exitAtSetup = 0;        // end when the setup screen begins the Nth time (0 = never)
  std::optional<int64_t> maxMs;   // end at this time; a headless run defaults to kHeadlessMaxMs
  std::string dataDir;            // change to this directory before anything else
  int scale = 3;                  // window size in multiples of 320 x 200 (at 4:3)
  bool fullscreen = false;
  bool integerScale = false;                                      // scale the picture by whole numbers only
  scanout::HerculesTint hercules = scanout::HerculesTint::White;  // the colour of a Hercules monitor's phosphor
  bool speakerFilter = false;                                     // sound as through a PC's small loudspeaker
  std::optional<int> volume;  // the window's sound, per cent (the settings file's when not given)
  std::string watchReplay;    // a kept game or recording played back in the window
  bool listGames = false;     // --list-games: the kept games on stdout, and nothing else
  // Which window settings the command line gave: they override the
  // settings file for this run.
  struct WindowGiven {
    bool scale = false, fullscreen = false, integerScale = false, hercules = false, speakerFilter = false;
  } given;
  // A network game: --host waits on netPort for one other player, --join
  // ADDRESS[:PORT] CODE joins the game hosted there (netJoin and netCode as
  // given).
  bool netHost = false;
  std::string netJoin;
  std::string netCode;
  bool netRejoin = false;  // --rejoin with --join: take the guest's seat again in a game under way
  bool netWatch = false;   // --watch ADDRESS[:PORT] CODE: follow that game without playing (netJoin)
  uint16_t netPort = 0;    // 0: kDefaultNetPort
  std::string netListen;   // --listen ADDRESS: the host's one address ("" = all)
  // The host serves the page and takes players over WebSocket on its UDP
  // port's number over TCP, unless --no-web; the page from --site DIR,
  // else from the first of siteFolders (the program's copies) that has one.
  bool netNoWeb = false;
  std::string netSite;
  std::vector<std::string> siteFolders;
  std::string relayAt;  // --relay-at ADDRESS[:PORT]: --host through the relay there
  bool relay = false;   // --relay [PORT]: run a relay on TCP netPort, no game
  bool help = false;
  bool version = false;
};

// The UDP port a network game is hosted on unless --host names another.
constexpr uint16_t kDefaultNetPort = 29400;

// An hour of play: the time limit of a headless run unless --max-ms says.
constexpr int64_t kHeadlessMaxMs = 3600000;

// The latest time an option or a script may name: far beyond any match,
// small enough to convert to machine time without overflow.
constexpr int64_t kLongestRunMs = 10'000'000'000;

// The time limit in effect: --max-ms, else the headless default, else none.
std::optional<int64_t> EffectiveMaxMs(const RunOptions& options);

// Reads argv[1..argc-1] into `options`. On a bad command line returns false
// and sets `error` to a one-line message naming the option (without the
// program name); the caller prints it with kUsageHint and exits with 2.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

// The command line as each of the game's programs reads it: true when the
// run is to go on; false when the program ends at once with `exitCode`,
// after a bad command line (told on stderr with kUsageHint; 2) or after
// --help or --version (answered on stdout; 0). --version prints "fudbal "
// and `version`.
bool ReadCommandLine(int argc, const char* const* argv, const char* version, RunOptions& options, int& exitCode);

// What --help prints.
std::string RunUsage();
inline constexpr const char* kUsageHint = "Try 'fudbal --help' for the options.";

}  // namespace run
