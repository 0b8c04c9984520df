// The window's settings that a player sets once: the size and scaling of the
// picture, full screen, the Hercules monitor's colour, the speaker's filter
// and volume, and the keys each team plays with. They live in a small text
// file in the user's configuration folder, read when a window opens and
// written again when the player changes one in the window (full screen,
// volume). The command line overrides the file for one run; a headless run
// never reads or writes it. The game's own defaults (team names, colours,
// pitches) are the game's and are not kept here.
#pragma once

#include "hosts/hosts_side.h"

#include <SDL.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/run/key_names.h"
#include "hosts/run/run_options.h"
#include "machine/scanout/scanout.h"
#include "hosts/run/user_folders.h"

namespace window {

// A team's controls on the keyboard, in the order of the file's names.
enum class Action : uint8_t { UpLeft, Up, UpRight, Left, Right, DownLeft, Down, DownRight, Kick, Lift };
constexpr int kActions = 10;

// A player's key that stands for a team's action: pressing it sends the key
// the game knows for that action (keypad 7 for team 1's up-left, ...), with
// the character the player's own key types, so names can still be typed.
struct KeyBinding {
  run::keys::Key physical;
  run::keys::Key game;
};

struct WindowSettings {
  int scale = 3;
  bool fullscreen = false;
  bool integerScale = false;
  scanout::HerculesTint hercules = scanout::HerculesTint::White;
  bool speakerFilter = false;
  int volume = 100;  // per cent of the speaker's full level
  bool muted = false;
  std::string layout = "standard";  // "standard", or "laptop" for keyboards without a keypad
  // name = key lines of the file, kept as written ("team1.up-left", "U").
  std::vector<std::pair<std::string, std::string>> keyLines;
};

// The settings file and the player's folder: run::SettingsFile(),
// run::UserDataFolder() (hosts/run/user_folders.h).
using run::SettingsFile;
using run::UserDataFolder;

// Reads `text` (the file's contents) over `settings`. A line it cannot use
// is skipped, and said in `warnings` as "LINE: reason".
void ParseSettings(std::string_view text, WindowSettings& settings, std::vector<std::string>& warnings);
// The file's text for `settings`, with a comment on every setting.
std::string FormatSettings(const WindowSettings& settings);

// The file's `text` with `settings` written into it, for a window that
// changed one: every line of a setting gets the setting's value (a line
// already meaning it stays as the player wrote it), the player's own lines
// (comments, keys, lines of no setting) stay as they are, and a
// setting the file lacks is added at its end with the game's comment.
std::string MergeSettings(std::string_view text, const WindowSettings& settings);

// The file read (missing: the defaults) with its warnings on stderr; how
// many lines it skipped is added to `skipped` when given.
WindowSettings LoadSettings(const std::filesystem::path& file, int* skipped = nullptr);
// Written whole to a new file that then replaces the old, so a crash never
// leaves half a file; an old file's own lines are kept (MergeSettings),
// and an empty one is written anew.
// False with `error` when it cannot be.
bool SaveSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error);

// The command line over the file: what was given on it wins, for this run.
void ApplyCommandLine(const run::RunOptions& options, WindowSettings& settings);

// The keys of `settings`: the layout's bindings, then the file's own lines
// (a later binding of the same player's key wins). A line naming an unknown
// action or key is skipped with a warning.
std::vector<KeyBinding> KeyBindings(const WindowSettings& settings, std::vector<std::string>& warnings);

// Each physical key position to the position it plays as: itself, or the
// game's key of the action it is bound to.
using ScancodeMap = std::array<SDL_Scancode, SDL_NUM_SCANCODES>;
ScancodeMap MapScancodes(const std::vector<KeyBinding>& bindings);

}  // namespace window
