/*
 * Turns a line-based text script into timed InputEvents and turns events back into such text.
 * LoadInputScript reads a file for ParseInputScript, which feeds one Parser line by line and then
 * calls its Finish to sort the events and plug in sticks. ScriptFeeder hands a loaded list out as
 * time advances, and InputRecorder gathers events and writes them through FormatInputScript. The
 * text counts whole milliseconds while events carry clock periods, so the two directions convert
 * with MsToClock and ClockToWholeMs. A rejected line empties the event list and leaves its reason
 * in the error string.
 */
#include "platform/run/input_script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "math/decimal.h"
#include "platform/run/key_names.h"
#include "platform/run/run_options.h"

namespace run {
namespace {

using pc::InputEvent;

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The pieces are views into the line, valid only while the caller's text lives. Runs of blanks
// separate once, so no piece is empty.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Signs are refused up front because from_chars would read "-0" as 0. Trailing characters fail
// too, and the cap at kLongestRunMs holds for times and hold times alike.
bool ParseWhole(std::string_view text, int64_t& value) {
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value <= kLongestRunMs;
}

bool ParseDeflection(std::string_view text, double& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return decimal::Parse(text, value);
}

// The optional character of a down line: itself, or 0xNN.
bool ParseCharacter(std::string_view text, uint8_t& value) {
  // A blank separates tokens, so it cannot stand for itself here and is written 0x20.
  if (text.size() == 1 && text[0] > ' ' && text[0] <= '~') {
    value = static_cast<uint8_t>(text[0]);
    return true;
  }
  if (text.size() >= 3 && text.size() <= 4 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned v = 0;
    // Base 16 in from_chars takes no 0x prefix, so parsing starts two characters in; "0x41" gives
    // 65, while "0x00" is refused.
    auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    if (ec == std::errc() && end == text.data() + text.size() && v >= 1 && v <= 255) {
      value = static_cast<uint8_t>(v);
      return true;
    }
  }
  return false;
}

// 1 or 2 in the script, 0 or 1 in the machine.
bool ParseOneOrTwo(std::string_view text, uint8_t& index) {
  if (text == "1" || text == "2") {
    index = static_cast<uint8_t>(text[0] - '1');
    return true;
  }
  return false;
}

// Takes the lines in file order through Line, then one call of Finish. It keeps references to the
// caller's vector and error string and a view of the name, so all three must outlive it.
class Parser {
 public:
  Parser(std::string_view name, std::vector<InputEvent>& out, std::string& error)
      : name_(name), out_(out), error_(error) {}

  bool Line(std::string_view line, int number) {
    number_ = number;
    // Lines are split at the newline alone, so a CRLF file leaves a carriage return that would
    // stick to the last token.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    // The size test must come first, since a blank line has no character to look at. Past this
    // point at least one token exists, so t[0] is valid.
    if (first == line.size() || line[first] == '#') return true;

    std::vector<std::string_view> t = Tokens(line);
    int64_t ms = 0;
    if (!ParseWhole(t[0], ms)) return Fail("bad time '" + std::string(t[0]) + "' (whole milliseconds)");
    // Only the lines' own start times must not go back; equal times pass. After a tap at 100 held
    // for 500, a line at 200 is still accepted.
    if (ms < lastMs_) {
      return Fail("time " + std::to_string(ms) + " is before the previous line's " + std::to_string(lastMs_));
    }
    lastMs_ = ms;
    if (t.size() < 2) return Fail("an event is missing after the time");
    const std::string_view command = t[1];
    const std::size_t args = t.size() - 2;
    auto wrongArgs = [&](const char* usage) { return Fail(std::string("expected '") + usage + "'"); };

    if (command == "down" || command == "up") {
      const bool down = command == "down";
      if (args < 1 || args > (down ? 2u : 1u)) return wrongArgs(down ? "<ms> down <key> [<char>]" : "<ms> up <key>");
      std::optional<keys::Key> key = Key(t[2]);
      if (!key) return false;
      if (args == 2 && !ParseCharacter(t[3], key->character)) {
        return Fail("bad character '" + std::string(t[3]) + "' (one character, or 0xNN)");
      }
      AddKey(*key, down, ms);
    } else if (command == "tap") {
      if (args < 1 || args > 2) return wrongArgs("<ms> tap <key> [<holdms>]");
      std::optional<keys::Key> key = Key(t[2]);
      if (!key) return false;
      int64_t hold = kDefaultTapMs;
      if (args == 2 && !ParseWhole(t[3], hold)) return Fail("bad hold time '" + std::string(t[3]) + "'");
      if (ms + hold > kLongestRunMs) return Fail("the release comes too late");
      AddKey(*key, true, ms);
      // Appended at once although later lines may fall due earlier; Finish restores the order.
      AddKey(*key, false, ms + hold);
    } else if (command == "type") {
      // The text is the rest of the line after one separating blank, so
      // that it may begin with spaces.
      std::size_t at = line.find("type", first + t[0].size()) + 4;
      // The index points just past the word, and one more character is skipped: "5 type  ab" types
      // a space, a and b. With nothing after the word the view stays empty, since substr past the
      // end would throw.
      std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view{};
      if (text.empty()) return wrongArgs("<ms> type <text>");
      if (ms + static_cast<int64_t>(text.size()) * kTypeIntervalMs > kLongestRunMs) return Fail("the text ends too late");
      for (std::size_t i = 0; i < text.size(); ++i) {
        std::optional<keys::Key> key = keys::KeyForCharacter(text[i]);
        if (!key) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "cannot type the character 0x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[i])));
          return Fail(buf);
        }
        const int64_t pressed = ms + static_cast<int64_t>(i) * kTypeIntervalMs;
        AddKey(*key, true, pressed);
        AddKey(*key, false, pressed + kTypeHoldMs);
      }
    } else if (command == "stick") {
      if (args != 3) return wrongArgs("<ms> stick <1|2> <x> <y>");
      InputEvent ev;
      ev.kind = InputEvent::Kind::Stick;
      ev.due = pc::MsToClock(ms);
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick '" + std::string(t[2]) + "' (1 or 2)");
      for (int axis = 0; axis < 2; ++axis) {
        double& v = axis == 0 ? ev.x : ev.y;
        std::string_view text = t[3 + axis];
        if (!ParseDeflection(text, v) || v < -1.0 || v > 1.0) {
          return Fail("bad deflection '" + std::string(text) + "' (a number from -1 to 1)");
        }
      }
      // Finish plugs in a stick that is used but has no connect or disconnect line.
      mentioned_[ev.stick] = true;
      Add(ev);
    } else if (command == "button") {
      if (args != 3) return wrongArgs("<ms> button <1|2> <1|2> <down|up>");
      InputEvent ev;
      ev.kind = InputEvent::Kind::Button;
      ev.due = pc::MsToClock(ms);
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick '" + std::string(t[2]) + "' (1 or 2)");
      if (!ParseOneOrTwo(t[3], ev.button)) return Fail("bad button '" + std::string(t[3]) + "' (1 or 2)");
      if (t[4] != "down" && t[4] != "up") return Fail("bad button state '" + std::string(t[4]) + "' (down or up)");
      ev.down = t[4] == "down";
      mentioned_[ev.stick] = true;
      Add(ev);
    } else if (command == "connect" || command == "disconnect") {
      if (args != 1) return wrongArgs(command == "connect" ? "<ms> connect <1|2>" : "<ms> disconnect <1|2>");
      InputEvent ev;
      ev.kind = InputEvent::Kind::StickConnected;
      ev.due = pc::MsToClock(ms);
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick '" + std::string(t[2]) + "' (1 or 2)");
      ev.down = command == "connect";
      // A disconnect line counts as well: either one, at whatever time, leaves the stick's
      // connections wholly to the script.
      pluggedByScript_[ev.stick] = true;
      Add(ev);
    } else if (command == "quit") {
      if (args != 0) return wrongArgs("<ms> quit");
      InputEvent ev;
      ev.kind = InputEvent::Kind::Quit;
      ev.due = pc::MsToClock(ms);
      Add(ev);
    } else {
      return Fail("unknown event '" + std::string(command) + "'");
    }
    return true;
  }

  void Finish() {
    // Later lines' events may fall due before the release of an earlier
    // tap or typed key; a stable sort keeps same-time events in file order
    // and an extended key's two bytes together.
    std::stable_sort(out_.begin(), out_.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.due < b.due; });
    std::vector<InputEvent> plugged;
    for (uint8_t s = 0; s < 2; ++s) {
      // A used stick that the script never plugs in or out gets a connection at time 0. The lone
      // line "0 stick 2 1 0" thus yields a connect for index 1 and then the deflection.
      if (!mentioned_[s] || pluggedByScript_[s]) continue;
      InputEvent ev;
      ev.kind = InputEvent::Kind::StickConnected;
      ev.due = 0;
      ev.stick = s;
      ev.down = true;
      plugged.push_back(ev);
    }
    // No script time is below 0, so putting these in front keeps the list sorted and connects a
    // stick before its first use.
    out_.insert(out_.begin(), plugged.begin(), plugged.end());
  }

 private:
  std::optional<keys::Key> Key(std::string_view name) {
    std::optional<keys::Key> key = keys::KeyByName(name);
    if (!key) Fail("unknown key '" + std::string(name) + "'");
    return key;
  }

  void AddKey(keys::Key key, bool down, int64_t ms) {
    keys::KeyBytes bytes = keys::KeyEvents(key, down, pc::MsToClock(ms));
    for (int i = 0; i < bytes.count; ++i) Add(bytes.events[i]);
  }

  void Add(const InputEvent& ev) { out_.push_back(ev); }

  bool Fail(const std::string& reason) {
    error_ = std::string(name_) + ":" + std::to_string(number_) + ": " + reason;
    return false;
  }

  std::string_view name_;
  std::vector<InputEvent>& out_;
  std::string& error_;
  int number_ = 0;
  int64_t lastMs_ = 0;
  std::array<bool, 2> mentioned_{};
  std::array<bool, 2> pluggedByScript_{};
};

std::string CharacterText(uint8_t c) {
  if (c > ' ' && c <= '~') return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(c));
  return buf;
}

// Releases never carry a character, as an up line has no place for one. For a press it is added
// only when KeyName reports that the name does not cover it.
std::string KeyLine(pc::Clock due, uint8_t byte, bool extended, uint8_t character) {
  const bool down = (byte & keys::kReleaseBit) == 0;
  bool characterNamed = true;
  std::string name = keys::KeyName(byte & 0x7F, extended, down ? character : 0, &characterNamed);
  std::string line = std::to_string(ClockToWholeMs(due)) + (down ? " down " : " up ") + name;
  if (down && !characterNamed) line += " " + CharacterText(character);
  line += '\n';
  return line;
}

}  // namespace

// Adding half the divisor rounds to the nearest millisecond. At 1193182 Hz, millisecond 1 is clock
// 1193, and plain division would turn that into 0.
int64_t ClockToWholeMs(pc::Clock t) { return (t * 1000 + pc::kPitHz / 2) / pc::kPitHz; }

bool ParseInputScript(std::string_view text, std::string_view name, std::vector<InputEvent>& events,
                      std::string& error) {
  events.clear();
  Parser parser(name, events, error);
  int number = 0;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!parser.Line(line, ++number)) {
      events.clear();
      return false;
    }
    // A last line without a newline ends here; one with it leaves the text empty and ends the
    // loop, so no extra blank line is counted.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  parser.Finish();
  return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  // An empty file sets the fail bit on the string stream only, so it passes the check below and
  // gives an empty script.
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  return ParseInputScript(text.str(), path, events, error);
}

// ---------------------------------------------------------------- feeder

void ScriptFeeder::Load(std::vector<InputEvent> events) {
  events_ = std::move(events);
  next_ = 0;
}

pc::Clock ScriptFeeder::NextDue() const { return next_ < events_.size() ? events_[next_].due : kNever; }

// Hands out each event once, those due exactly now included. With dues 5, 10, 10, 20 and now 10 it
// returns three, and a repeated call returns none. The list must be in due order, and the span is
// valid only until the next Load.
std::span<const InputEvent> ScriptFeeder::TakeDue(pc::Clock now) {
  const std::size_t from = next_;
  while (next_ < events_.size() && events_[next_].due <= now) ++next_;
  return std::span<const InputEvent>(events_).subspan(from, next_ - from);
}

// ---------------------------------------------------------------- recorder

bool InputRecorder::Open(const std::string& path, std::string& error) {
  // Created now, so that a path that cannot be written is refused before
  // the run rather than after it.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  std::fclose(file);
  path_ = path;
  open_ = true;
  return true;
}

void InputRecorder::Add(const InputEvent& ev) {
  if (open_) events_.push_back(ev);
}

bool InputRecorder::Finish(std::string& error) {
  if (!open_) return true;
  open_ = false;
  // The machine delivers in due-time order, same-time events as posted.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.due < b.due; });
  const std::string text = FormatInputScript(events_);
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Buffered bytes may reach the disk only at the close, so its failure counts as a write error.
  if (file && std::fclose(file) != 0) ok = false;
  if (!ok) error = path_ + ": write error";
  return ok;
}

// Expects events in due order. An extended key arrives as a prefix byte and a code byte, so the
// prefix is held back until the next event shows whether both make one line.
std::string FormatInputScript(std::span<const InputEvent> events) {
  std::string text;
  bool prefixHeld = false;
  pc::Clock prefixDue = 0;
  for (const InputEvent& ev : events) {
    const bool scanCode = ev.kind == InputEvent::Kind::ScanCode;
    if (prefixHeld) {
      prefixHeld = false;
      if (scanCode && ev.due == prefixDue) {
        text += KeyLine(ev.due, ev.code, true, ev.character);
        continue;
      }
      // A prefix with no byte after it at its time: written as the byte it
      // is, which reads as the release of code 60h.
      text += KeyLine(prefixDue, keys::kExtendedPrefix, false, 0);
    }
    const std::string ms = std::to_string(ClockToWholeMs(ev.due));
    switch (ev.kind) {
      case InputEvent::Kind::ScanCode:
        if (ev.code == keys::kExtendedPrefix) {
          prefixHeld = true;
          prefixDue = ev.due;
        } else {
          text += KeyLine(ev.due, ev.code, false, ev.character);
        }
        break;
      case InputEvent::Kind::Stick:
        text += ms + " stick " + std::to_string(ev.stick + 1) + " " + decimal::Shortest(ev.x) + " " + decimal::Shortest(ev.y) + "\n";
        break;
      case InputEvent::Kind::Button:
        text += ms + " button " + std::to_string(ev.stick + 1) + " " + std::to_string(ev.button + 1) +
                (ev.down ? " down\n" : " up\n");
        break;
      case InputEvent::Kind::StickConnected:
        text += ms + (ev.down ? " connect " : " disconnect ") + std::to_string(ev.stick + 1) + "\n";
        break;
      case InputEvent::Kind::Quit:
        text += ms + " quit\n";
        break;
    }
  }
  // A prefix that was the last event has no successor to settle it, so it is written here.
  if (prefixHeld) text += KeyLine(prefixDue, keys::kExtendedPrefix, false, 0);
  return text;
}

}  // namespace run
