// Game code (every folder of src/ but platform/) sees the PC through
// platform/pc/pc.h alone, so that any host can drive it; machine_state.h is
// for the files of platform/pc. The build refuses such an include in the
// game's libraries; this check also covers files that no library compiles
// and names every stray include at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
const fs::path kRoot = FUDBAL_SOURCE_DIR;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Every file in a folder of src/ but platform/ (the files of src/ itself
// are the programs' entries).
bool IsGameCode(std::string_view file) {
  if (!StartsWith(file, "src/") || StartsWith(file, "src/platform/")) return false;
  return file.find('/', 4) != std::string_view::npos;
}

// Whether `file` may include `header` (both relative to the repository).
bool Allowed(std::string_view file, std::string_view header) {
  if (header == "src/platform/pc/machine_state.h") return StartsWith(file, "src/platform/pc/");
  if (IsGameCode(file) && StartsWith(header, "src/platform/")) return header == "src/platform/pc/pc.h";
  return true;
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
  return (fs::path("src") / written).lexically_normal().generic_string();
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
      {"src/play/x.cpp", "#include \"platform/pc/pc.h\"\n", false},
      {"src/play/x.cpp", "#include \"match/match_state.h\"\n", false},
      {"src/play/x.cpp", "#include \"platform/pc/machine.h\"\n", true},
      {"src/graphics/adapters/x.cpp", "  #  include \"platform/scanout/scanout.h\" // why\n", true},
      {"src/control/x.cpp", "#include \"../platform/pc/machine.h\"\n", true},
      {"src/newfolder/x.h", "#include \"platform/run/run_options.h\"\n", true},
      {"src/play/x.cpp", "// #include \"platform/pc/machine.h\"\n", false},
      {"src/platform/host_sdl/x.cpp", "#include \"platform/pc/machine.h\"\n", false},
      {"src/main.cpp", "#include \"platform/run/run_options.h\"\n", false},
      {"src/window_program.cpp", "#include \"platform/pc/machine.h\"\n", false},
      {"src/math/x.cpp", "#include \"platform/pc/machine.h\"\n", true},
      {"tests/pc/x.cpp", "#include \"platform/pc/machine.h\"\n", false},
      {"tests/pc/x.cpp", "#include \"platform/pc/machine_state.h\"\n", true},
      {"src/platform/scanout/x.cpp", "#include \"platform/pc/machine_state.h\"\n", true},
      {"src/platform/pc/x.cpp", "#include \"machine_state.h\"\n", false},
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
  EXPECT_TRUE(stray.empty()) << "game code may include only platform/pc/pc.h of the platform, "
                                "and only platform/pc includes machine_state.h:"
                             << list;
}

// The build's own guard reaches every header behind pc.h: each includes
// platform/host_side.h, which stops the build of game code.
TEST(IncludeBoundary, EveryPlatformHeaderButPcHIsGuarded) {
  std::vector<std::string> unguarded;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src/platform")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".h" || name == "pc.h" || name == "host_side.h") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bool guarded = false;
    for (const Include& inc : QuotedIncludes(text.str())) guarded = guarded || inc.written == "platform/host_side.h";
    if (!guarded) unguarded.push_back(fs::relative(entry.path(), kRoot).generic_string());
  }
  std::string list;
  for (const std::string& s : unguarded) list += "\n  " + s;
  EXPECT_TRUE(unguarded.empty()) << "these headers do not include platform/host_side.h:" << list;
}

}  // namespace
