/*
 * Splits one two-person script into what each networked player types, and plays a script in a
 * single process to get a trace to compare with. WriteMatchScripts leaves three files in the
 * test's folder; PlayAlone takes a script there by name, runs it through Player and hands back the
 * trace. Lines keep their order in each file.
 */
#include "net/match_scripts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "net/net_fixture.h"

namespace net_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void WriteMatchScripts(const fs::path& dir) {
  const std::map<std::string, std::string> guestKey = {{"W", "KP7"},   {"E", "Up"},       {"R", "KP9"},  {"S", "Left"},
                                                       {"F", "Right"}, {"X", "KP1"},      {"C", "Down"}, {"V", "KP3"},
                                                       {"A", "Enter"}, {"Q", "Backspace"}};
  const std::string team1 = " KP1 KP2 KP3 KP4 KP6 KP7 KP8 KP9 Enter Backspace ";
  std::istringstream in(ReadFile(fs::path(FUDBAL_SOURCE_DIR) / "tests/determinism/two_people.txt"));
  std::string host, guest, one, line;
  int lines = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string ms, what, key, rest;
    words >> ms >> what >> key;
    std::getline(words, rest);
    // The spaces around the key make it match whole names alone: KP is not found in KP1. After the
    // first four lines, a key of neither team goes into no file.
    if (++lines <= 4 || team1.find(" " + key + " ") != std::string::npos) {
      host += line + "\n";  // the start screens' keys, then team 1's
      one += line + "\n";
    } else if (guestKey.count(key) != 0) {
      // `5000 tap W` becomes `5000 tap KP7` here and stays as it was in one.txt; `rest` still has
      // its leading space.
      guest += ms + " " + what + " " + guestKey.at(key) + rest + "\n";
      one += line + "\n";
    }
  }
  WriteFile(dir / "host.txt", host);
  WriteFile(dir / "guest.txt", guest);
  WriteFile(dir / "one.txt", one);
}

std::string PlayAlone(const fs::path& dir, const std::string& script, const std::string& name) {
  Player one(Headless({"--script", (dir / script).string(), "--trace", (dir / name).string(), "--exit-at-setup", "2"}),
             dir / (name + ".log"));
  EXPECT_EQ(one.Await(60000), 0) << one.Log();
  return ReadFile(dir / name);
}

}  // namespace net_test
