/*
 * Turns the words of a command line into a RunOptions and refuses combinations that cannot run
 * together. One table, kOptions, drives both the parser and the --help text: an entry's argument
 * text decides how the parser looks for a value, and a switch on its Opt stores it.
 * ParseRunOptions goes through the words from left to right, stopping at the first bad one, then
 * checks the options against each other once all are known. ReadCommandLine wraps it for a
 * program's main, printing the error, the usage or the version and choosing the exit code.
 */
#include "hosts/run/run_options.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "hosts/run/quoted.h"

namespace run {
namespace {

// Whole numbers in min..max; no sign, spaces or trailing characters.
bool ParseWhole(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  // from_chars reads a minus sign for a signed type, so signs are refused here; "-0" would
  // otherwise pass as 0. Leading zeros are allowed: "007" gives 7.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Fails on no digits or a number too large for int64_t (ec), on characters left over ("12x"
  // stops at the x) and outside the range. `value` is written after all the tests, so a caller's
  // default survives a refusal.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  value = v;
  return true;
}

// Milliseconds separated by commas, sorted and with duplicates kept: "500,100,100" gives 100, 100,
// 500. On failure `out` holds the numbers read before the bad one, so a caller must not use it
// then.
bool ParseMsList(std::string_view text, std::vector<int64_t>& out) {
  out.clear();
  for (;;) {
    std::size_t comma = text.find(',');
    int64_t ms = 0;
    // With no comma left, substr(0, npos) is the whole remainder. An empty item fails in
    // ParseWhole, which refuses "", "5,,6" and "5,": after the comma of "5," the text is empty and
    // the loop runs once more.
    if (!ParseWhole(text.substr(0, comma), 0, kLongestRunMs, ms)) return false;
    out.push_back(ms);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  std::sort(out.begin(), out.end());
  return true;
}

// One value per table entry, for the switch in ParseRunOptions. The numbers are not used as
// indexes, so the order need not match kOptions (RelayAt stands elsewhere there).
enum class Opt : uint8_t {
  Headless,
  Script,
  Record,
  Trace,
  Snap,
  SnapEvery,
  SnapAt,
  Wav,
  ExitAtSetup,
  MaxMs,
  Data,
  Scale,
  Fullscreen,
  IntegerScale,
  Hercules,
  SpeakerFilter,
  Volume,
  WatchReplay,
  ListGames,
  Host,
  Listen,
  NoWeb,
  Site,
  Join,
  Watch,
  Rejoin,
  Relay,
  RelayAt,
  Help,
  Version,
};

// The argument text is more than help: the parser tests whether it is empty and whether it starts
// with a bracket, so rewording it can change what the option accepts.
struct OptionEntry {
  std::string_view name;
  Opt opt;
  std::string_view argument;  // what the value is called in the usage; empty = a flag, [in brackets] = may be left out
  std::string_view help;
};

// A new option needs an entry here, an Opt value and a case in the switch; the usage then lists it
// in the order of this table. The defaults in the help texts are written by hand and must follow
// the constants: 3600000 is kHeadlessMaxMs, 29400 is kDefaultNetPort. The CODE of --join and
// --watch is read by TakeCode, since the general parsing takes one value.
constexpr OptionEntry kOptions[] = {
    {"--headless", Opt::Headless, "", "no window, no audio device, virtual time"},
    {"--script", Opt::Script, "FILE", "input events from FILE"},
    {"--record", Opt::Record, "FILE", "write every input event delivered to FILE, as a script"},
    {"--trace", Opt::Trace, "FILE", "JSON Lines trace of the run"},
    {"--snap", Opt::Snap, "DIR", "PNG snapshots into DIR (headless; with --snap-every or --snap-at)"},
    {"--snap-every", Opt::SnapEvery, "N", "a snapshot every Nth drawn frame"},
    {"--snap-at", Opt::SnapAt, "MS,MS,...", "snapshots at these virtual milliseconds"},
    {"--wav", Opt::Wav, "FILE", "the speaker as 16-bit mono 44100 Hz WAV"},
    {"--exit-at-setup", Opt::ExitAtSetup, "N", "end when the setup screen is shown the Nth time"},
    {"--max-ms", Opt::MaxMs, "N", "end after N milliseconds (headless default 3600000)"},
    {"--data", Opt::Data, "DIR", "change to DIR before anything else"},
    {"--scale", Opt::Scale, "N", "window size, N times 320 x 200 at 4:3 (default 3)"},
    {"--fullscreen", Opt::Fullscreen, "", "start in full screen (F11 switches)"},
    {"--integer-scale", Opt::IntegerScale, "", "scale the picture by whole numbers only"},
    {"--hercules", Opt::Hercules, "white|amber|green", "the Hercules monitor's colour"},
    {"--speaker-filter", Opt::SpeakerFilter, "", "sound as through a PC's small loudspeaker"},
    {"--volume", Opt::Volume, "N", "the window's sound, 0 to 100 per cent"},
    {"--watch-replay", Opt::WatchReplay, "FILE", "play a kept game or a recording back in the window"},
    {"--list-games", Opt::ListGames, "", "list the kept games: date, teams, score, length"},
    {"--host", Opt::Host, "[PORT]", "host a network game on UDP PORT (default 29400) for one other player"},
    {"--listen", Opt::Listen, "ADDRESS",
     "with --host or --relay: on this address of the machine alone (IPv6 in brackets)"},
    {"--relay-at", Opt::RelayAt, "ADDRESS[:PORT]",
     "with --host: host through the relay at ADDRESS (TCP, default 29400)"},
    {"--no-web", Opt::NoWeb, "", "with --host: no page and no WebSocket on the TCP port of the same number"},
    {"--site", Opt::Site, "DIR", "with --host: the page served to browsers from DIR (as make web builds it)"},
    {"--join", Opt::Join, "ADDRESS[:PORT] CODE",
     "join the network game hosted at ADDRESS with its code (IPv6 in brackets)"},
    {"--watch", Opt::Watch, "ADDRESS[:PORT] CODE", "follow the network game hosted at ADDRESS, a few seconds behind"},
    {"--rejoin", Opt::Rejoin, "", "with --join: back in a game under way whose connection ended, in its seat"},
    {"--relay", Opt::Relay, "[PORT]", "run a relay on TCP PORT (default 29400) for games hosted with --relay-at"},
    {"--help", Opt::Help, "", "this text (also -h)"},
    {"--version", Opt::Version, "", "the program's version"},
};

// The result is false in every case, so a check can set the message and leave its function in one
// statement.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// One of the options, as given (also as --option=value).
bool IsOptionName(std::string_view arg) {
  // Cutting at the "=" makes "--record=r.txt" count as an option too; without one, find gives npos
  // and the whole word is compared.
  const std::string_view name = arg.substr(0, arg.find('='));
  return std::any_of(std::begin(kOptions), std::end(kOptions), [&](const OptionEntry& o) { return o.name == name; });
}

// The word after a network address: the game's code, which the host shows.
bool TakeCode(int argc, const char* const* argv, int& i, const std::string& option, RunOptions& options,
              std::string& error) {
  // A word that starts with a dash is taken for the next option, not for a code, so "--join
  // ADDRESS --rejoin" is refused here.
  if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("-")) {
    return Fail(error, option + " needs the game's code after the address (the host shows the whole line: fudbal " +
                           option + " ADDRESS:PORT CODE)");
  }
  // `i` is the caller's loop index: moving it past the code keeps the loop from meeting the code
  // again as an unexpected argument.
  options.netCode = argv[++i];
  return true;
}

// --host's or --relay's port, when given.
bool TakePort(std::string_view value, const char* kind, RunOptions& options, const std::string& badValue,
              std::string& error) {
  int64_t n = 0;
  // No port given leaves netPort at 0, which stands for the default. As 0 has that meaning, the
  // smallest port accepted below is 1; 65535 is the largest that fits netPort.
  if (value.empty()) return true;
  if (!ParseWhole(value, 1, 65535, n)) return Fail(error, badValue + " (a " + kind + " port, 1 to 65535)");
  options.netPort = static_cast<uint16_t>(n);
  return true;
}

}  // namespace

// An explicit limit wins even when it is longer than the hour: headless with --max-ms 7200000 may
// run for two. For nullopt, RunSession::Start sets no limit.
std::optional<int64_t> EffectiveMaxMs(const RunOptions& options) {
  if (options.maxMs) return options.maxMs;
  if (options.headless) return kHeadlessMaxMs;
  return std::nullopt;
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  // Nothing set in `options` before the call survives. siteFolders, which no option fills,
  // therefore has to be set afterwards.
  options = RunOptions{};
  bool seen[std::size(kOptions)] = {};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;  // --option=value
    // The first "=" splits the word, so later ones stay in the value: "--script=a=b.txt" names the
    // file a=b.txt. Words without two dashes are left whole, which keeps "-h=1" from passing as
    // -h.
    if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const OptionEntry* entry = nullptr;
    // -h is the short name that everybody tries first.
    for (const OptionEntry& s : kOptions) {
      if (s.name == name || (s.opt == Opt::Help && name == "-h")) entry = &s;
    }
    if (entry == nullptr) {
      if (arg.starts_with("-")) return Fail(error, "unknown option " + Quoted(arg));
      return Fail(error, "unexpected argument " + Quoted(arg));
    }
    const std::string optName(entry->name);
    // Indexed by the entry's place in the table, so -h and --help share one flag and giving both
    // counts as twice. No value can silently replace an earlier one.
    bool& once = seen[entry - kOptions];
    if (once) return Fail(error, optName + " given twice");
    once = true;

    std::string_view value;
    const bool optional = entry->argument.starts_with("[");
    // An optional value is taken from the next word unless that starts with a dash: "--host 29500"
    // reads the port, "--host --no-web" leaves it out. Any other word is taken and, if it is no
    // port, refused later as a bad value. The empty branch below must come before those that
    // demand a value.
    if (optional && !inlineValue && i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("-")) {
      value = argv[++i];
    } else if (optional && !inlineValue) {
    } else if (entry->argument.empty()) {
      // Also refuses "--headless=": inlineValue is then set, though to an empty text.
      if (inlineValue) return Fail(error, optName + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < argc && IsOptionName(argv[i + 1])) {
      // "--trace --record r.txt" forgot the trace's file: it is not "--record".
      return Fail(error,
                  optName + " needs " + std::string(entry->argument) + ", not the option " + Quoted(argv[i + 1]));
    } else if (i + 1 < argc) {
      // Anything but an option name from the table is accepted, also with a dash in front, so
      // "--max-ms -5" gets the message about a bad value.
      value = argv[++i];
    } else {
      return Fail(error, optName + " needs " + std::string(entry->argument));
    }
    // Catches "--trace=" and an empty word. An empty string in RunOptions means that the option
    // was not given, so an empty value would otherwise go unnoticed. Optional values are let
    // through: "--host=" is the same as "--host".
    if (!entry->argument.empty() && value.empty() && !optional) {
      return Fail(error, optName + " needs " + std::string(entry->argument));
    }
    // Built before the switch, so that a case need only add the range it accepts.
    const std::string badValue = "bad value " + Quoted(value) + " for " + optName;

    int64_t n = 0;
    switch (entry->opt) {
      case Opt::Headless: options.headless = true; break;
      case Opt::Script: options.scriptFile = value; break;
      case Opt::Record: options.recordFile = value; break;
      case Opt::Trace: options.traceFile = value; break;
      case Opt::Snap: options.snapDir = value; break;
      case Opt::Wav: options.wavFile = value; break;
      case Opt::Data: options.dataDir = value; break;
      case Opt::SnapEvery:
        if (!ParseWhole(value, 1, INT32_MAX, options.snapEvery)) {
          return Fail(error, badValue + " (a frame count of 1 or more)");
        }
        break;
      case Opt::SnapAt:
        if (!ParseMsList(value, options.snapAtMs)) {
          return Fail(error, badValue + " (milliseconds separated by commas)");
        }
        break;
      case Opt::ExitAtSetup:
        if (!ParseWhole(value, 1, INT32_MAX, options.exitAtSetup)) {
          return Fail(error, badValue + " (a count of 1 or more)");
        }
        break;
      case Opt::MaxMs:
        // Goes through n because maxMs is an optional, which ParseWhole cannot write to.
        if (!ParseWhole(value, 1, kLongestRunMs, n)) return Fail(error, badValue + " (milliseconds, 1 or more)");
        options.maxMs = n;
        break;
      case Opt::Scale:
        if (!ParseWhole(value, 1, 16, n)) return Fail(error, badValue + " (1 to 16)");
        options.scale = static_cast<int>(n);
        // The scale has a default, so its value alone cannot tell whether the user typed it. The
        // other settings in WindowGiven are marked the same way; the volume needs no mark, being
        // an optional.
        options.given.scale = true;
        break;
      case Opt::Volume:
        if (!ParseWhole(value, 0, 100, n)) return Fail(error, badValue + " (0 to 100)");
        options.volume = static_cast<int>(n);
        break;
      case Opt::WatchReplay: options.watchReplay = value; break;
      case Opt::ListGames: options.listGames = true; break;
      case Opt::Hercules:
        if (value == "white") {
          options.hercules = scanout::HerculesTint::White;
        } else if (value == "amber") {
          options.hercules = scanout::HerculesTint::Amber;
        } else if (value == "green") {
          options.hercules = scanout::HerculesTint::Green;
        } else {
          return Fail(error, badValue + " (white, amber or green)");
        }
        options.given.hercules = true;
        break;
      case Opt::Host:
        // Set apart from the port, as a netPort of 0 cannot show that --host was used.
        options.netHost = true;
        if (!TakePort(value, "UDP", options, badValue, error)) return false;
        break;
      case Opt::Listen: options.netListen = value; break;
      case Opt::NoWeb: options.netNoWeb = true; break;
      case Opt::Site: options.netSite = value; break;
      case Opt::Relay:
        options.relay = true;
        if (!TakePort(value, "TCP", options, badValue, error)) return false;
        break;
      case Opt::RelayAt: options.relayAt = value; break;
      case Opt::Join:
        // Both options write netJoin, so the clash has to be caught before it is overwritten: here
        // through netWatch, under --watch through a netJoin that is already filled. After the loop
        // the two could no longer be told apart.
        if (options.netWatch) return Fail(error, "--join and --watch cannot go together");
        options.netJoin = value;
        if (!TakeCode(argc, argv, i, optName, options, error)) return false;
        break;
      case Opt::Watch:
        if (!options.netJoin.empty()) return Fail(error, "--join and --watch cannot go together");
        options.netJoin = value;
        options.netWatch = true;
        if (!TakeCode(argc, argv, i, optName, options, error)) return false;
        break;
      case Opt::Rejoin: options.netRejoin = true; break;
      case Opt::Fullscreen: options.fullscreen = options.given.fullscreen = true; break;
      case Opt::IntegerScale: options.integerScale = options.given.integerScale = true; break;
      case Opt::SpeakerFilter: options.speakerFilter = options.given.speakerFilter = true; break;
      case Opt::Help: options.help = true; break;
      case Opt::Version: options.version = true; break;
    }
  }
  // Help and version are answered even when the other options do not fit together: "--help --snap
  // d" passes. A bad word is still refused, as the loop has then already returned.
  if (options.help || options.version) return true;
  // argc counts the program's name, so --list-games by itself makes 2.
  if (options.listGames && argc > 2) return Fail(error, "--list-games stands alone");

  // A given snapEvery is at least 1, so 0 means that it was not given.
  const bool snapTimes = options.snapEvery > 0 || !options.snapAtMs.empty();
  if (!options.snapDir.empty() && !snapTimes) return Fail(error, "--snap needs --snap-every N or --snap-at MS,...");
  if (options.snapDir.empty() && snapTimes) {
    return Fail(error, std::string(options.snapEvery > 0 ? "--snap-every" : "--snap-at") + " needs --snap DIR");
  }
  if (!options.snapDir.empty() && !options.headless) return Fail(error, "--snap works only with --headless");
  if (!options.watchReplay.empty() && (options.headless || !options.scriptFile.empty())) {
    return Fail(error, options.headless ? "--watch-replay is for the window; play a recording headless with --script"
                                        : "--watch-replay and --script both name the input: give one");
  }
  if (options.netHost && !options.netJoin.empty()) {
    // netJoin is filled by --watch too, so netWatch decides which name the message uses.
    return Fail(error, std::string("--host and ") + (options.netWatch ? "--watch" : "--join") + " cannot go together");
  }
  if (options.relay && (options.netHost || !options.netJoin.empty())) {
    return Fail(error, "--relay runs a relay alone: not with --host, --join or --watch");
  }
  if (!options.netListen.empty() && !options.netHost && !options.relay) {
    return Fail(error, "--listen goes with --host or --relay");
  }
  if (!options.relayAt.empty() && !options.netHost) return Fail(error, "--relay-at goes with --host");
  if (!options.relayAt.empty() && !options.netListen.empty()) {
    return Fail(error, "--relay-at and --listen cannot go together: a host through a relay listens on no port");
  }
  if ((options.netNoWeb || !options.netSite.empty()) && !options.netHost) {
    return Fail(error, std::string(options.netNoWeb ? "--no-web" : "--site") + " goes with --host");
  }
  if (options.netNoWeb && !options.netSite.empty()) return Fail(error, "--no-web serves no page: not with --site");
  // Testing for an empty netJoin alone would let --watch through, which has no seat to take back.
  if (options.netRejoin && (options.netJoin.empty() || options.netWatch)) {
    return Fail(error, "--rejoin goes with --join");
  }
  if ((options.netHost || !options.netJoin.empty()) && !options.watchReplay.empty()) {
    return Fail(error, "--watch-replay plays a game alone: not with --host, --join or --watch");
  }
  return true;
}

// True from ParseRunOptions is not yet leave to run, as help and version come back true as well
// and are answered here. With both given, both are printed, the usage first.
bool ReadCommandLine(int argc, const char* const* argv, const char* version, RunOptions& options, int& exitCode) {
  std::string error;
  exitCode = 0;
  if (!ParseRunOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "fudbal: %s\n%s\n", error.c_str(), kUsageHint);
    exitCode = 2;
    return false;
  }
  if (options.help) std::fputs(RunUsage().c_str(), stdout);
  if (options.version) std::printf("fudbal %s\n", version);
  return !options.help && !options.version;
}

std::string RunUsage() {
  std::string text =
      "Usage: fudbal [options]\n"
      "Without options: the game in a window, data in the current directory.\n"
      "\n";
  for (const OptionEntry& s : kOptions) {
    std::string left = "  " + std::string(s.name);
    if (!s.argument.empty()) left += " " + std::string(s.argument);
    // Pads the left column to 34 characters: "  --hercules white|amber|green" has 30 and gets 4
    // spaces. A text of 34 or more would touch its help, so it gets two spaces and pushes that
    // line to the right.
    if (left.size() < 34)
      left.resize(34, ' ');
    else
      left += "  ";
    text += left;
    text += s.help;
    text += '\n';
  }
  // Unlike the option list, this part is written by hand: a change to the script format, the keys
  // or the exit codes has to be made here as well.
  text +=
      "\n"
      "Script lines (--script, --record), times in milliseconds since the start:\n"
      "  MS down KEY [CHAR]    KEY pressed; CHAR (itself, or 0xNN) is what the BIOS stores\n"
      "  MS up KEY\n"
      "  MS tap KEY [HOLDMS]   pressed, released HOLDMS later (default 60)\n"
      "  MS type TEXT          the rest of the line typed, a character every 60 ms\n"
      "  MS stick 1|2 X Y      stick deflection, each -1..1\n"
      "  MS button 1|2 1|2 down|up\n"
      "  MS connect 1|2, MS disconnect 1|2, MS quit\n"
      "\n"
      "The game's keys:                  team 1              team 2\n"
      "  run up-left, up, up-right       keypad 7 8 9        W E R\n"
      "  run left, right                 keypad 4 6          S F\n"
      "  run down-left, down, down-right keypad 1 2 3        X C V\n"
      "  kick, lift                      Enter, Backspace    A, Q\n"
      "  The cursor keys work as keypad 8 4 6 2. Kick and lift act on release, the\n"
      "  harder or higher the longer held; F held with the kick makes it a foul.\n"
      "  A game controller's left stick runs, B kicks and A lifts. A small cross\n"
      "  marks each side's steered footballer (his shirt tells the side). Esc held\n"
      "  ends the half.\n"
      "The setup screen: Up/Down the figure, Left/Right the part of the kit, + and -\n"
      "  its colour, Esc its first colour; F1 team 1's control, F2 team 2's (keys,\n"
      "  the computer at three strengths, joystick), F3 the pitch; E edits the names\n"
      "  (typing goes in at the cursor, which starts before the first letter; Del\n"
      "  and Backspace take letters out, Enter the other name, Esc ends); Enter plays.\n"
      "\n"
      "The window's own keys (the game never sees them):\n"
      "  F9 or Pause   pause and go on        Tab (held)        fast forward, silent\n"
      "  F10           quit                   F12, PrintScreen  screenshot\n"
      "  F6 F7 F8      sound off/on, softer, louder\n"
      "  F11, Alt+Enter  full screen and back\n"
      "  (a desktop may take PrintScreen for itself: F12 is always the window's)\n"
      "Settings: ~/.config/fudbal/fudbal.conf; kept games and screenshots:\n"
      "~/.local/share/fudbal/ (under $XDG_CONFIG_HOME and $XDG_DATA_HOME when set).\n"
      "\n"
      "Exit status: 0 the run ended as asked; 1 no window, or a file could not be\n"
      "written; 2 a bad command line, script or file (nothing is changed); 3, 5, 100,\n"
      "203 and 2 the game's run-time errors; 10-13 the network game (see the manual);\n"
      "stopped by SIGHUP, SIGINT or SIGTERM: the files are finished, then the program\n"
      "ends by that signal (129, 130, 143).\n";
  return text;
}

}  // namespace run
