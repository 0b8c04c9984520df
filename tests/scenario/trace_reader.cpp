/*
 * Runs the game binary headless on a script and hands back its exit code, error output and trace,
 * which holds one JSON value per line. RunGame passes each trace line through ParseJson, which
 * drives a recursive parser, and files it under parsed events or lines that failed. Event
 * filtering and the Json lookups then read that result, with one shared constant standing in for
 * whatever is not found. Separately, ReadSnapshot decodes a PNG file into packed pixels.
 */
#include "trace_reader.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "support/slurp.h"

namespace {

// Lookups return references, so a miss needs an object that outlives the call. Having no members
// or items, it answers further lookups with itself, and chains like e["a"]["b"] work without
// checks.
const Json kNull;

// The cursor i only moves forward, so after a failure it shows where parsing stopped.
struct Parser {
  std::string_view s;
  std::size_t i = 0;

  void Space() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  bool Eat(char c) {
    Space();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  // Does not skip spaces, and needs i within s because substr throws beyond the end; Value ensures
  // both.
  bool Word(std::string_view w) {
    if (s.substr(i, w.size()) != w) return false;
    i += w.size();
    return true;
  }
  // Appends to out, so callers pass an empty string. Unescaped bytes are copied as they are.
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i >= s.size()) return false;
      c = s[i++];
      switch (c) {
        case '"':
        case '\\':
        case '/': out += c; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (i + 4 > s.size()) return false;
          const unsigned long code = std::strtoul(std::string(s.substr(i, 4)).c_str(), nullptr, 16);
          i += 4;
          // The trace writes only code points below 100h: one byte each.
          if (code > 0xFF) return false;
          out += static_cast<char>(code);
          break;
        }
        default: return false;
      }
    }
    return Eat('"');
  }
  // Expects a fresh Json: null and false set no value of their own and rely on the defaults.
  bool Value(Json& v) {
    Space();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '{') {
      ++i;
      v.kind = Json::Kind::Object;
      if (Eat('}')) return true;
      do {
        std::string key;
        Space();
        if (!String(key) || !Eat(':')) return false;
        Json member;
        if (!Value(member)) return false;
        v.members.emplace(std::move(key), std::move(member));
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++i;
      v.kind = Json::Kind::Array;
      if (Eat(']')) return true;
      // A comma must be followed by another value, so "[1,]" fails when Value meets the bracket.
      do {
        Json item;
        if (!Value(item)) return false;
        v.items.push_back(std::move(item));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') {
      v.kind = Json::Kind::String;
      return String(v.text);
    }
    if (Word("true")) {
      v.kind = Json::Kind::Bool;
      v.boolean = true;
      return true;
    }
    if (Word("false")) {
      v.kind = Json::Kind::Bool;
      return true;
    }
    if (Word("null")) return true;
    // A number as JSON writes it.
    const std::size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == 'e' ||
                            s[i] == 'E' || s[i] == '+' || s[i] == '-'))
      ++i;
    if (i == start) return false;
    // strtod needs a terminated string, which a view does not give. The scan above is loose; the
    // end check rejects text such as "1-2", where strtod stops after the 1.
    const std::string text(s.substr(start, i - start));
    char* end = nullptr;
    v.kind = Json::Kind::Number;
    v.number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
  }
};

}  // namespace

const Json& Json::operator[](std::string_view key) const {
  auto it = members.find(key);
  return it == members.end() ? kNull : it->second;
}

const Json& Json::operator[](std::size_t i) const { return i < items.size() ? items[i] : kNull; }

bool ParseJson(std::string_view text, Json& out, std::size_t* errorAt) {
  Parser p{text};
  out = Json{};
  // Only trailing space may follow the value: "{} x" fails with errorAt 3. Empty text fails too,
  // at 0.
  const bool ok = p.Value(out) && (p.Space(), p.i == text.size());
  if (!ok && errorAt) *errorAt = p.i;
  return ok;
}

// The pointers refer into this run's events, so they hold only while the run lives and that list
// is unchanged.
std::vector<const Json*> GameRun::Events(std::string_view ev) const {
  std::vector<const Json*> found;
  for (const Json& e : events) {
    if (e["ev"].text == ev) found.push_back(&e);
  }
  return found;
}

GameRun RunGame(const std::string& script, const std::string& options) {
  namespace fs = std::filesystem;
  static int runs = 0;
  // Process id plus counter keeps concurrent test processes and repeated calls in separate
  // directories.
  const fs::path dir =
      fs::temp_directory_path() / ("fudbal_scenario_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
  fs::create_directories(dir);
  const fs::path scriptFile = dir / "input.txt", traceFile = dir / "trace.jsonl", errFile = dir / "stderr.txt";
  {
    // The inner scope closes the stream, flushing the script to disk before the game starts.
    std::ofstream out(scriptFile);
    out << script;
  }
  // options is left unquoted so that the shell splits it into separate arguments.
  const std::string command = std::string("'") + FUDBAL_BINARY + "' --headless --data '" + FUDBAL_DATA_DIR +
                              "' --script '" + scriptFile.string() + "' --trace '" + traceFile.string() + "' " +
                              options + " >/dev/null 2>'" + errFile.string() + "'";
  GameRun run;
  const int status = std::system(command.c_str());
  // Anything but a normal exit gives -1, including a failure of system() itself.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.stderrText = Slurp(errFile);
  std::istringstream lines(Slurp(traceFile));
  for (std::string line; std::getline(lines, line);) {
    Json event;
    if (ParseJson(line, event)) {
      run.events.push_back(std::move(event));
    } else {
      run.bad.push_back(line);
    }
  }
  // Both output files have been read into memory by now.
  fs::remove_all(dir);
  return run;
}

namespace scenario {

std::optional<scanout::Picture> ReadSnapshot(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  scanout::Picture p{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  p.pixels.resize(rgb.size() / 3);
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    // Packs red highest: bytes 12h, 34h, 56h become 0x123456, with the top byte zero.
    p.pixels[i] = static_cast<uint32_t>(rgb[3 * i]) << 16 | static_cast<uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  return p;
}

}  // namespace scenario
