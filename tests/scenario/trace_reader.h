// Reading what a headless run wrote: the JSON Lines of its trace, into a
// small tree of values, and a run of the real program with a script.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/scanout/scanout.h"

struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json, std::less<>> members;

  // A member of an object; a null value when there is none.
  const Json& operator[](std::string_view key) const;
  // An element of an array; a null value when out of range.
  const Json& operator[](std::size_t i) const;
  bool Has(std::string_view key) const { return members.find(key) != members.end(); }
  int Int() const { return static_cast<int>(number); }
};

// Parses one JSON text; false (with the position of the fault) when it is not one.
bool ParseJson(std::string_view text, Json& out, std::size_t* errorAt = nullptr);

struct GameRun {
  int exitCode = -1;
  std::vector<Json> events;      // the trace, line by line
  std::vector<std::string> bad;  // lines that did not parse
  std::string stderrText;

  // The events named ev, in order.
  std::vector<const Json*> Events(std::string_view ev) const;
};

// Runs the game headless on the data folder with `script` as its input and
// the given extra options, and reads back its trace.
GameRun RunGame(const std::string& script, const std::string& options);

namespace scenario {

// A snapshot of a headless run (--snap): the PNG file's pixels.
std::optional<scanout::Picture> ReadSnapshot(const std::filesystem::path& file);

}  // namespace scenario
