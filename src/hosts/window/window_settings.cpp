#include "hosts/window/window_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "hosts/run/file_path.h"
#include "hosts/run/os_files.h"
#include "hosts/run/quoted.h"
#include "hosts/window/keyboard_input.h"

namespace window {
namespace {

using run::keys::Key;

constexpr std::array<std::string_view, kActions> kActionNames = {"up-left",   "up",   "up-right",   "left", "right",
                                                                 "down-left", "down", "down-right", "kick", "lift"};

// The keys the game knows for each action: team 1 on the keypad, Enter
// and Backspace; team 2 on the letters.
constexpr std::array<std::array<std::string_view, kActions>, 2> kGameKeys = {{
    {"KP7", "KP8", "KP9", "KP4", "KP6", "KP1", "KP2", "KP3", "Enter", "Backspace"},
    {"W", "E", "R", "S", "F", "X", "C", "V", "A", "Q"},
}};

// For a keyboard without a keypad, team 1 runs on the block of letters
// right of team 2's, laid out as the keypad is: U I O over J L over M , .
constexpr std::array<std::string_view, 8> kLaptopRun = {"U", "I", "O", "J", "L", "M", ",", "."};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::optional<bool> YesNo(std::string_view v) {
  if (v == "yes" || v == "on" || v == "true" || v == "1") return true;
  if (v == "no" || v == "off" || v == "false" || v == "0") return false;
  return std::nullopt;
}

std::optional<int> Whole(std::string_view v, int min, int max) {
  if (v.empty() || v.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < min || n > max) return std::nullopt;
  return n;
}

std::optional<scanout::HerculesTint> Tint(std::string_view v) {
  if (v == "white") return scanout::HerculesTint::White;
  if (v == "amber") return scanout::HerculesTint::Amber;
  if (v == "green") return scanout::HerculesTint::Green;
  return std::nullopt;
}

std::string_view TintName(scanout::HerculesTint t) {
  switch (t) {
    case scanout::HerculesTint::Amber: return "amber";
    case scanout::HerculesTint::Green: return "green";
    default: return "white";
  }
}

// The yes-or-no setting of that name; nothing for another name.
bool* Switch(std::string_view name, WindowSettings& s) {
  if (name == "fullscreen") return &s.fullscreen;
  if (name == "integer-scale") return &s.integerScale;
  if (name == "speaker-filter") return &s.speakerFilter;
  if (name == "mute") return &s.muted;
  return nullptr;
}

// One "name = value" line into the settings; false when it means nothing.
bool Apply(std::string_view name, std::string_view value, WindowSettings& s) {
  if (name.starts_with("team1.") || name.starts_with("team2.")) {
    s.keyLines.emplace_back(name, value);
    return true;
  }
  if (name == "scale") {
    if (auto n = Whole(value, 1, 16)) return s.scale = *n, true;
  } else if (name == "volume") {
    if (auto n = Whole(value, 0, 100)) return s.volume = *n, true;
  } else if (bool* flag = Switch(name, s)) {
    if (auto b = YesNo(value)) return *flag = *b, true;
  } else if (name == "hercules") {
    if (auto t = Tint(value)) return s.hercules = *t, true;
  } else if (name == "keys") {
    if (value == "standard" || value == "laptop") return s.layout = value, true;
  }
  return false;
}

// The values a setting takes, as a player reads them in a warning; empty
// for a name that is no setting.
std::string_view ValuesOf(std::string_view name) {
  if (name == "scale") return "1 to 16";
  if (name == "volume") return "0 to 100";
  if (name == "fullscreen" || name == "integer-scale" || name == "speaker-filter" || name == "mute") return "yes or no";
  if (name == "hercules") return "white, amber or green";
  if (name == "keys") return "standard or laptop";
  return {};
}

// One line of the file: its text without the comment, and the name and
// value either side of its "=" (none: `eq` is npos).
struct SettingLine {
  std::string_view text, name, value;
  std::size_t eq = std::string_view::npos;
};

SettingLine Split(std::string_view line) {
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  SettingLine l{Trim(line), {}, {}};
  l.eq = l.text.find('=');
  if (l.eq != std::string_view::npos) l.name = Trim(l.text.substr(0, l.eq)), l.value = Trim(l.text.substr(l.eq + 1));
  return l;
}

// Why a line was skipped: a known setting's value, an unknown name, or a
// line that is no "name = value" at all.
std::string Unusable(const SettingLine& l) {
  const auto quoted = [](std::string_view text) { return "'" + std::string(text.substr(0, 40)) + "'"; };
  if (l.eq == std::string_view::npos) return "not a setting: " + quoted(l.text);
  if (const std::string_view values = ValuesOf(l.name); !values.empty()) {
    return "bad value " + quoted(l.value) + " for " + std::string(l.name) + " (" + std::string(values) + ")";
  }
  return "no such setting " + quoted(l.name);
}

// The lines of `text`, the last one with or without its newline.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::optional<std::pair<int, Action>> ActionByName(std::string_view name) {
  const int team = name.starts_with("team1.") ? 0 : name.starts_with("team2.") ? 1 : -1;
  if (team < 0) return std::nullopt;
  name.remove_prefix(6);
  for (int a = 0; a < kActions; ++a) {
    if (kActionNames[a] == name) return std::pair{team, static_cast<Action>(a)};
  }
  return std::nullopt;
}

// Binds `physical` to the game's key for the action, replacing an earlier
// binding of the same key.
void Bind(std::vector<KeyBinding>& out, Key physical, int team, Action action) {
  physical.character = 0;
  const Key game = *run::keys::KeyByName(kGameKeys[team][static_cast<int>(action)]);
  std::erase_if(out, [&](const KeyBinding& b) { return b.physical == physical; });
  out.push_back({physical, game});
}

const char* YesNoText(bool b) { return b ? "yes" : "no"; }

// One setting of the written file, its comment (if any) in one column for
// every line, so that a player reads the file as a table.
void Line(std::ostream& out, std::string_view name, std::string_view value, std::string_view comment) {
  constexpr std::size_t kCommentColumn = 22;
  const std::string line = std::string(name) + " = " + std::string(value);
  out << line;
  if (!comment.empty())
    out << std::string(kCommentColumn - std::min(line.size(), kCommentColumn - 1), ' ') << "# " << comment;
  out << "\n";
}

}  // namespace

void ParseSettings(std::string_view text, WindowSettings& settings, std::vector<std::string>& warnings) {
  int number = 0;
  for (const std::string_view line : Lines(text)) {
    ++number;
    const SettingLine l = Split(line);
    if (l.text.empty()) continue;
    if (l.eq == std::string_view::npos || !Apply(l.name, l.value, settings)) {
      warnings.push_back(std::to_string(number) + ": " + Unusable(l));
    }
  }
}

std::string FormatSettings(const WindowSettings& s) {
  std::ostringstream out;
  out << "# fudbal's window settings, written by the game when you change one in the window\n"
         "# (F11 or Alt+Enter: full screen; F6, F7, F8: mute, softer, louder). Edit freely:\n"
         "# lines are \"name = value\", # starts a comment. The command line wins for one run.\n";
  Line(out, "scale", std::to_string(s.scale), "window size: 1 to 16 times 320 x 240");
  Line(out, "integer-scale", YesNoText(s.integerScale), "yes: the picture only in whole multiples");
  Line(out, "fullscreen", YesNoText(s.fullscreen), "");
  Line(out, "hercules", TintName(s.hercules), "the Hercules monitor: white, amber or green");
  Line(out, "speaker-filter", YesNoText(s.speakerFilter), "yes: sound as through a PC's small loudspeaker");
  Line(out, "volume", std::to_string(s.volume), "0 to 100");
  Line(out, "mute", YesNoText(s.muted), "");
  Line(out, "keys", s.layout, "standard, or laptop: team 1 runs on U I O / J L / M , .");
  out << "# A team's keys, one line each: team1.ACTION = KEY or team2.ACTION = KEY, where ACTION\n"
         "# is up-left, up, up-right, left, right, down-left, down, down-right, kick or lift and\n"
         "# KEY a key name as in input scripts (A, KP7, Enter, \",\", ...). The usual keys keep working.\n";
  for (const auto& [name, value] : s.keyLines) out << name << " = " << value << "\n";
  return out.str();
}

std::string MergeSettings(std::string_view text, const WindowSettings& settings) {
  std::vector<std::string_view> ours;  // the game's line for each setting
  const std::string formatted = FormatSettings(settings);
  for (const std::string_view line : Lines(formatted)) {
    const SettingLine l = Split(line);
    if (!l.name.empty() && !l.name.starts_with("team")) ours.push_back(line);
  }
  std::vector<bool> written(ours.size());
  std::string out;
  for (const std::string_view line : Lines(text)) {
    const SettingLine l = Split(line);
    std::string_view kept = line;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (l.name.empty() || Split(ours[i]).name != l.name) continue;
      written[i] = true;
      WindowSettings probe = settings;  // the player's words for the same value stay
      if (!Apply(l.name, l.value, probe) || FormatSettings(probe) != formatted) kept = ours[i];
    }
    out.append(kept).append("\n");
  }
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (!written[i]) out.append(ours[i]).append("\n");
  }
  return out;
}

namespace {

// The file's text, or nothing when there is none. A settings file is a
// few hundred bytes; a huge one is not ours, and only its start is read.
std::optional<std::string> ReadSettingsFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace

WindowSettings LoadSettings(const std::filesystem::path& file, int* skipped) {
  WindowSettings settings;
  // A pipe or a device there would hold the window up before it opens.
  if (const run::os::FileId id = run::os::IdOfPath(file.string()); id.known && !id.regular) {
    std::fprintf(stderr, "fudbal: %s: not a plain file, not read\n", run::Printable(file.string()).c_str());
    return settings;
  }
  const std::optional<std::string> text = ReadSettingsFile(file);
  if (!text) return settings;
  std::vector<std::string> warnings;
  ParseSettings(*text, settings, warnings);
  for (const std::string& w : warnings) {
    std::fprintf(stderr, "fudbal: %s:%s\n", run::Printable(file.string()).c_str(), run::Printable(w).c_str());
  }
  if (skipped != nullptr) *skipped += static_cast<int>(warnings.size());
  return settings;
}

bool SaveSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error) {
  // A settings file that is a link (kept with the player's other dotfiles)
  // stays one: its target is what is written.
  const std::filesystem::path target = run::os::FollowLinks(file);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (const run::os::FileId id = run::os::IdOfPath(target.string()); id.known && !id.regular) {
    error = run::Printable(file.string()) + ": not a plain file, the settings are not saved";
    return false;
  }
  // A file emptied by the player is written anew, with its comments.
  const std::optional<std::string> old = ReadSettingsFile(target);
  const bool blank = !old || old->find_first_not_of(" \t\r\n") == std::string::npos;
  const std::string text = blank ? FormatSettings(settings) : MergeSettings(*old, settings);
  const std::string temporary = target.string() + ".new" + std::to_string(run::os::ProcessId());
  std::string reason;
  const int fd = run::os::CreateNew(temporary, reason);
  bool ok = fd >= 0 && run::os::WriteAll(fd, text, -1) && run::os::Sync(fd);
  ok = run::os::Close(fd) && ok;
  if (ok) std::filesystem::rename(run::PathOf(temporary), target, ec);
  if (!ok || ec) {
    if (fd >= 0) std::filesystem::remove(run::PathOf(temporary), ec);
    error = run::Printable(file.string()) + ": cannot write the settings" + (reason.empty() ? "" : ": " + reason);
    return false;
  }
  return true;
}

void ApplyCommandLine(const run::RunOptions& options, WindowSettings& settings) {
  const run::RunOptions::WindowGiven& given = options.given;
  if (given.scale) settings.scale = options.scale;
  if (given.fullscreen) settings.fullscreen = options.fullscreen;
  if (given.integerScale) settings.integerScale = options.integerScale;
  if (given.hercules) settings.hercules = options.hercules;
  if (given.speakerFilter) settings.speakerFilter = options.speakerFilter;
  if (options.volume) {
    settings.volume = *options.volume;
    settings.muted = false;
  }
}

std::vector<KeyBinding> KeyBindings(const WindowSettings& settings, std::vector<std::string>& warnings) {
  std::vector<KeyBinding> out;
  if (settings.layout == "laptop") {
    for (int a = 0; a < static_cast<int>(kLaptopRun.size()); ++a) {
      Bind(out, *run::keys::KeyByName(kLaptopRun[a]), 0, static_cast<Action>(a));
    }
  }
  for (const auto& [name, value] : settings.keyLines) {
    const auto action = ActionByName(name);
    const auto key = run::keys::KeyByName(value);
    if (!action || !key) {
      warnings.push_back(name + " = " + value.substr(0, 20) + ": " + (action ? "no such key" : "no such action"));
      continue;
    }
    Bind(out, *key, action->first, action->second);
  }
  return out;
}

ScancodeMap MapScancodes(const std::vector<KeyBinding>& bindings) {
  ScancodeMap map{};
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) map[i] = static_cast<SDL_Scancode>(i);
  auto positionOf = [](Key key) -> std::optional<SDL_Scancode> {
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
      const auto at = KeyAt(static_cast<SDL_Scancode>(i));
      if (at && at->code == key.code && at->extended == key.extended) return static_cast<SDL_Scancode>(i);
    }
    return std::nullopt;
  };
  for (const KeyBinding& b : bindings) {
    const auto from = positionOf(b.physical), to = positionOf(b.game);
    if (from && to) map[*from] = *to;
  }
  return map;
}

}  // namespace window
