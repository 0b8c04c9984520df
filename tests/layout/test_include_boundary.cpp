// The tree's four layers and what each may see: the game sees only the
// machine's contract (machine/pc/pc.h), the machine nothing above it, the
// hosts the machine, the network the hosts' run and the machine (and the
// game's own team keys, which it hands on unread); the math is below them
// all, and only the programs (and tests, tools, benchmarks) see everything.
// machine_state.h is for the files of machine/pc. The build refuses such an
// include through each layer's *_side.h guard; this check also covers files
// that no library compiles and names every stray include at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = FUDBAL_SOURCE_DIR;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

constexpr std::string_view kContract = "src/machine/pc/pc.h";
constexpr std::string_view kTeamKeys = "src/game/input/team_keys.h";

// The layer a file of the repository belongs to: the first folder below
// src/, "outside" for everything beyond src/ (tests, tools, benchmarks),
// "unknown" for a file of src/ itself or of a folder not in the table.
std::string LayerOf(std::string_view file) {
  static const std::set<std::string, std::less<>> kLayers = {"math", "machine", "game", "hosts", "net", "program"};
  if (!StartsWith(file, "src/")) return "outside";
  const std::size_t slash = file.find('/', 4);
  if (slash == std::string_view::npos) return "unknown";
  const std::string first(file.substr(4, slash - 4));
  return kLayers.count(first) ? first : "unknown";
}

// Whether `file` may include `header` (both relative to the repository).
bool Allowed(std::string_view file, std::string_view header) {
  if (StartsWith(header, "src/machine/pc/machine_state.h")) return StartsWith(file, "src/machine/pc/");
  const std::string from = LayerOf(file);
  const std::string to = LayerOf(header);
  if (from == "outside" || from == "program" || to == "outside" || from == to) return true;
  if (to == "math") return true;
  if (from == "machine" || from == "math" || from == "unknown") return false;
  if (from == "game") return header == kContract;
  if (from == "hosts") return to == "machine";
  // The network:
  return to == "machine" || StartsWith(header, "src/hosts/run/") || header == kTeamKeys;
}

struct Include {
  int line;
  std::string written;  // between the quotes
};

// The #include "..." lines of a source text.
std::vector<Include> QuotedIncludes(const std::string& text) {
  std::vector<Include> out;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::string_view s = line;
    auto skipBlanks = [&s] { s.remove_prefix(std::min(s.find_first_not_of(" \t"), s.size())); };
    skipBlanks();
    if (!StartsWith(s, "#")) continue;
    s.remove_prefix(1);
    skipBlanks();
    if (!StartsWith(s, "include")) continue;
    s.remove_prefix(7);
    skipBlanks();
    const std::size_t close = s.find('"', 1);
    if (!StartsWith(s, "\"") || close == std::string_view::npos) continue;
    out.push_back({n, std::string(s.substr(1, close - 1))});
  }
  return out;
}

// The header an include names, relative to the repository: beside the file
// first, then in src/ (where every library and test looks).
std::string Resolve(std::string_view file, const std::string& written) {
  const fs::path beside = (fs::path(file).parent_path() / written).lexically_normal();
  if (fs::exists(kRoot / beside)) return beside.generic_string();
  const std::string inSrc = (fs::path("src") / written).lexically_normal().generic_string();
  // Neither: a file the build makes (the window's icon bytes).
  if (!fs::exists(kRoot / inSrc) && written.find('/') == std::string::npos) return "build/" + written;
  return inSrc;
}

// "file:line: include" for each include of `file` that crosses the boundary.
std::vector<std::string> StrayIncludes(std::string_view file, const std::string& text) {
  std::vector<std::string> out;
  for (const Include& inc : QuotedIncludes(text)) {
    if (!Allowed(file, Resolve(file, inc.written))) {
      out.push_back(std::string(file) + ":" + std::to_string(inc.line) + ": " + inc.written);
    }
  }
  return out;
}

TEST(IncludeBoundary, TheRuleOnSmallSources) {
  struct Case {
    const char* file;
    const char* text;
    bool stray;
  };
  const Case cases[] = {
      {"src/game/play/x.cpp", "#include \"machine/pc/pc.h\"\n", false},
      {"src/game/play/x.cpp", "#include \"game/match/match_state.h\"\n", false},
      {"src/game/play/x.cpp", "#include \"machine/pc/machine.h\"\n", true},
      {"src/game/graphics/adapters/x.cpp", "  #  include \"machine/scanout/scanout.h\" // why\n", true},
      {"src/game/control/x.cpp", "#include \"../../machine/pc/machine.h\"\n", true},
      {"src/game/control/x.cpp", "#include \"hosts/run/run_options.h\"\n", true},
      {"src/game/play/x.cpp", "// #include \"machine/pc/machine.h\"\n", false},
      {"src/newfolder/x.h", "#include \"hosts/run/run_options.h\"\n", true},
      {"src/x.cpp", "#include \"machine/pc/pc.h\"\n", true},
      {"src/machine/pc/x.cpp", "#include \"machine_state.h\"\n", false},
      {"src/machine/scanout/x.cpp", "#include \"machine/pc/machine_state.h\"\n", true},
      {"src/machine/sound/x.cpp", "#include \"game/match/match_state.h\"\n", true},
      {"src/machine/pc/x.cpp", "#include \"hosts/run/run_session.h\"\n", true},
      {"src/math/x.cpp", "#include \"machine/pc/pc.h\"\n", true},
      {"src/math/x.cpp", "#include \"math/exact.h\"\n", false},
      {"src/hosts/window/x.cpp", "#include \"machine/pc/machine.h\"\n", false},
      {"src/hosts/window/x.cpp", "#include \"hosts/run/run_session.h\"\n", false},
      {"src/hosts/window/x.cpp", "#include \"game/match/match_loop.h\"\n", true},
      {"src/hosts/run/x.cpp", "#include \"net/lockstep.h\"\n", true},
      {"src/net/x.cpp", "#include \"hosts/run/run_session.h\"\n", false},
      {"src/net/x.cpp", "#include \"hosts/window/sdl_host.h\"\n", true},
      {"src/net/x.cpp", "#include \"game/input/team_keys.h\"\n", false},
      {"src/net/x.cpp", "#include \"game/match/match_state.h\"\n", true},
      {"src/program/main.cpp", "#include \"net/net_game.h\"\n", false},
      {"src/program/main.cpp", "#include \"game/match/match_loop.h\"\n", false},
      {"tests/pc/x.cpp", "#include \"machine/pc/machine.h\"\n", false},
      {"tests/pc/x.cpp", "#include \"machine/pc/machine_state.h\"\n", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!StrayIncludes(c.file, c.text).empty(), c.stray) << c.file << ": " << c.text;
  }
}

TEST(IncludeBoundary, NoStrayIncludeInTheTree) {
  std::vector<std::string> stray;
  for (const char* top : {"src", "tests", "bench", "tools", "packaging"}) {
    if (!fs::exists(kRoot / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      const std::string file = fs::relative(entry.path(), kRoot).generic_string();
      for (std::string& s : StrayIncludes(file, text.str())) stray.push_back(std::move(s));
    }
  }
  std::string list;
  for (const std::string& s : stray) list += "\n  " + s;
  EXPECT_TRUE(stray.empty()) << "these includes cross the layers' order:" << list;
}

// The build's own guard reaches every header of a layer above the math:
// each includes its layer's *_side.h, which stops the build of the layers
// that may not see it. pc.h is the machine's contract, which the game sees;
// the team keys guard themselves, since the network sees them too.
TEST(IncludeBoundary, EveryLayersHeaderIsGuarded) {
  const std::map<std::string, std::string> kGuards = {{"machine", "machine/machine_side.h"},
                                                      {"game", "game/game_side.h"},
                                                      {"hosts", "hosts/hosts_side.h"},
                                                      {"net", "net/net_side.h"}};
  std::vector<std::string> unguarded;
  for (const auto& [layer, guard] : kGuards) {
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src" / layer)) {
      const std::string file = fs::relative(entry.path(), kRoot).generic_string();
      if (entry.path().extension() != ".h" || file == kContract || file == kTeamKeys) continue;
      if (file == "src/" + guard) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      bool guarded = false;
      for (const Include& inc : QuotedIncludes(text.str())) guarded = guarded || inc.written == guard;
      if (!guarded) unguarded.push_back(file + " (" + guard + ")");
    }
  }
  std::string list;
  for (const std::string& s : unguarded) list += "\n  " + s;
  EXPECT_TRUE(unguarded.empty()) << "these headers do not include their layer's guard:" << list;
}

}  // namespace
