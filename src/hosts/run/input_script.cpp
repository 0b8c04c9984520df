#include "hosts/run/input_script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "math/decimal.h"
#include "hosts/run/input_events.h"
#include "hosts/run/key_names.h"
#include "hosts/run/os_files.h"
#include "hosts/run/quoted.h"
#include "hosts/run/run_options.h"

namespace run {
namespace {

using pc::InputEvent;

bool EarlierDue(const InputEvent& a, const InputEvent& b) { return a.due < b.due; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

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
  if (text.size() == 1 && text[0] > ' ' && text[0] <= '~') {
    value = static_cast<uint8_t>(text[0]);
    return true;
  }
  if (text.size() >= 3 && text.size() <= 4 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned v = 0;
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

// The events a run holds at once as it reads a script: those not yet due
// at the time of the line read, counted by due time.
class WaitingEvents {
 public:
  // The events of a line at `lineMs`; false once more than
  // kMaxWaitingEvents wait.
  bool Add(int64_t lineMs, std::span<const InputEvent> events) {
    const pc::Clock now = pc::MsToClock(lineMs);
    while (!byDue_.empty() && byDue_.begin()->first < now) {
      waiting_ -= byDue_.begin()->second;
      byDue_.erase(byDue_.begin());
    }
    for (const InputEvent& ev : events) ++byDue_[ev.due];
    waiting_ += events.size();
    return waiting_ <= kMaxWaitingEvents;
  }

 private:
  std::map<pc::Clock, std::size_t> byDue_;
  std::size_t waiting_ = 0;
};

class Parser {
 public:
  Parser(std::string_view name, std::vector<InputEvent>& out, std::string& error)
      : name_(name), out_(out), error_(error) {}

  // One line's events added to the output; false with the error.
  bool Line(std::string_view line, int number) {
    const std::size_t before = out_.size();
    if (!Events(line, number)) return false;
    if (waiting_.Add(lastMs_, std::span<const InputEvent>(out_).subspan(before))) return true;
    return Fail("more than " + std::to_string(kMaxWaitingEvents) +
                " events due at or after this line's time, the most a script may hold at once");
  }

  bool Events(std::string_view line, int number) {
    number_ = number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    if (first == line.size() || line[first] == '#') return true;

    std::vector<std::string_view> t = Tokens(line);
    int64_t ms = 0;
    if (!ParseWhole(t[0], ms)) return Fail("bad time " + Quoted(t[0]) + " (whole milliseconds)");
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
        return Fail("bad character " + Quoted(t[3]) + " (one character, or 0xNN)");
      }
      AddKey(*key, down, ms);
    } else if (command == "tap") {
      if (args < 1 || args > 2) return wrongArgs("<ms> tap <key> [<holdms>]");
      std::optional<keys::Key> key = Key(t[2]);
      if (!key) return false;
      int64_t hold = kDefaultTapMs;
      if (args == 2 && !ParseWhole(t[3], hold)) return Fail("bad hold time " + Quoted(t[3]));
      if (ms + hold > kLongestRunMs) return Fail("the release comes too late");
      AddKey(*key, true, ms);
      AddKey(*key, false, ms + hold);
    } else if (command == "type") {
      // The text is the rest of the line after one separating blank, so
      // that it may begin with spaces.
      std::size_t at = line.find("type", first + t[0].size()) + 4;
      std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view{};
      if (text.empty()) return wrongArgs("<ms> type <text>");
      if (ms + static_cast<int64_t>(text.size()) * kTypeIntervalMs > kLongestRunMs)
        return Fail("the text ends too late");
      for (std::size_t i = 0; i < text.size(); ++i) {
        std::optional<keys::Key> key = keys::KeyForCharacter(text[i]);
        if (!key) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "cannot type the character 0x%02X",
                        static_cast<unsigned>(static_cast<uint8_t>(text[i])));
          return Fail(buf);
        }
        const int64_t pressed = ms + static_cast<int64_t>(i) * kTypeIntervalMs;
        AddKey(*key, true, pressed);
        AddKey(*key, false, pressed + kTypeHoldMs);
      }
    } else if (command == "stick") {
      if (args != 3) return wrongArgs("<ms> stick <1|2> <x> <y>");
      InputEvent ev = StickMoved(0, 0, 0, pc::MsToClock(ms));
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick " + Quoted(t[2]) + " (1 or 2)");
      for (int axis = 0; axis < 2; ++axis) {
        double& v = axis == 0 ? ev.x : ev.y;
        std::string_view text = t[3 + axis];
        if (!ParseDeflection(text, v) || v < -1.0 || v > 1.0) {
          return Fail("bad deflection " + Quoted(text) + " (a number from -1 to 1)");
        }
      }
      mentioned_[ev.stick] = true;
      Add(ev);
    } else if (command == "button") {
      if (args != 3) return wrongArgs("<ms> button <1|2> <1|2> <down|up>");
      InputEvent ev = ButtonChanged(0, 0, false, pc::MsToClock(ms));
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick " + Quoted(t[2]) + " (1 or 2)");
      if (!ParseOneOrTwo(t[3], ev.button)) return Fail("bad button " + Quoted(t[3]) + " (1 or 2)");
      if (t[4] != "down" && t[4] != "up") return Fail("bad button state " + Quoted(t[4]) + " (down or up)");
      ev.down = t[4] == "down";
      mentioned_[ev.stick] = true;
      Add(ev);
    } else if (command == "connect" || command == "disconnect") {
      if (args != 1) return wrongArgs(command == "connect" ? "<ms> connect <1|2>" : "<ms> disconnect <1|2>");
      InputEvent ev = StickPlugged(0, command == "connect", pc::MsToClock(ms));
      if (!ParseOneOrTwo(t[2], ev.stick)) return Fail("bad stick " + Quoted(t[2]) + " (1 or 2)");
      pluggedByScript_[ev.stick] = true;
      Add(ev);
    } else if (command == "quit") {
      if (args != 0) return wrongArgs("<ms> quit");
      Add(QuitAt(pc::MsToClock(ms)));
    } else {
      return Fail("unknown event " + Quoted(command));
    }
    return true;
  }

  void Finish() {
    // Later lines' events may fall due before the release of an earlier
    // tap or typed key; a stable sort keeps same-time events in file order
    // and an extended key's two bytes together.
    std::stable_sort(out_.begin(), out_.end(), EarlierDue);
    const std::vector<InputEvent> plugged = Plugged();
    out_.insert(out_.begin(), plugged.begin(), plugged.end());
  }

  // A stick that a stick or button line mentions is plugged in at time 0,
  // unless the script plugs it in and out itself: known after the last line.
  std::vector<InputEvent> Plugged() const {
    std::vector<InputEvent> plugged;
    for (uint8_t s = 0; s < 2; ++s) {
      if (!mentioned_[s] || pluggedByScript_[s]) continue;
      plugged.push_back(StickPlugged(s, true, 0));
    }
    return plugged;
  }

  // No later line gives an event due before this.
  pc::Clock EarliestStillToCome() const { return pc::MsToClock(lastMs_); }

 private:
  std::optional<keys::Key> Key(std::string_view name) {
    std::optional<keys::Key> key = keys::KeyByName(name);
    if (!key) Fail("unknown key " + Quoted(name));
    return key;
  }

  void AddKey(keys::Key key, bool down, int64_t ms) {
    keys::KeyBytes bytes = keys::KeyEvents(key, down, pc::MsToClock(ms));
    for (int i = 0; i < bytes.count; ++i) Add(bytes.events[i]);
  }

  void Add(const InputEvent& ev) { out_.push_back(ev); }

  bool Fail(const std::string& reason) {
    error_ = Printable(name_) + ":" + std::to_string(number_) + ": " + reason;
    return false;
  }

  std::string_view name_;
  std::vector<InputEvent>& out_;
  std::string& error_;
  int number_ = 0;
  int64_t lastMs_ = 0;
  std::array<bool, 2> mentioned_{};
  std::array<bool, 2> pluggedByScript_{};
  WaitingEvents waiting_;
};

std::string CharacterText(uint8_t c) {
  if (c > ' ' && c <= '~') return std::string(1, static_cast<char>(c));
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(c));
  return buf;
}

std::string KeyLine(pc::Clock due, uint8_t byte, bool extended, uint8_t character) {
  const bool down = (byte & keys::kReleaseBit) == 0;
  bool characterNamed = true;
  std::string name = keys::KeyName(byte & 0x7F, extended, down ? character : 0, &characterNamed);
  std::string line = std::to_string(ClockToWholeMs(due)) + (down ? " down " : " up ") + name;
  if (down && !characterNamed) line += " " + CharacterText(character);
  line += '\n';
  return line;
}

// The lines of a script, read a piece at a time: a script may be longer
// than memory would like, or endless (a device, a pipe), so its size and
// each line's length are bounded.
class LineReader {
 public:
  explicit LineReader(std::string_view name) : name_(name) {}
  void FromFile(int fd) { fd_ = fd; }
  void FromText(std::string_view text) { text_ = text; }

  // The next line, without its newline, in `line` (valid until the next
  // call); false at the end, or with `error` set on a read error or a
  // limit passed.
  bool Next(std::string_view& line, std::string& error) {
    for (;;) {
      const std::size_t nl = buffer_.find('\n', at_);
      const std::size_t end = nl == std::string::npos ? buffer_.size() : nl;
      // A CR before the newline is not the line's (a file from DOS).
      const std::size_t length = end - at_;
      const bool withCr = length > 0 && buffer_[end - 1] == '\r';
      if (length > kMaxScriptLineBytes + 1 || (length == kMaxScriptLineBytes + 1 && !withCr)) {
        return Fail(error, Printable(name_) + ":" + std::to_string(number_ + 1) + ": a line longer than " +
                               std::to_string(kMaxScriptLineBytes) + " bytes, the most a script line may be");
      }
      if (nl != std::string::npos || (atEnd_ && at_ < buffer_.size())) {
        line = std::string_view(buffer_).substr(at_, end - at_);
        at_ = nl == std::string::npos ? end : nl + 1;
        ++number_;
        return true;
      }
      if (atEnd_) return false;
      buffer_.erase(0, at_);
      at_ = 0;
      if (!Fill(error)) return false;
    }
  }

  int Number() const { return number_; }
  // Next() stopped on an error rather than at the end.
  bool Failed() const { return failed_; }
  // What was read so far, as a checksum (FNV-1a), to tell a file that
  // changed between two readings.
  uint64_t Digest() const { return digest_; }
  // Every byte read is also appended here (a pipe's script, held for the
  // run).
  std::string* keep = nullptr;

 private:
  static constexpr std::size_t kPiece = 1 << 16;

  bool Fill(std::string& error) {
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kPiece);
    int64_t n = 0;
    if (fd_ >= 0) {
      n = os::Read(fd_, buffer_.data() + had, kPiece);
    } else {
      n = static_cast<int64_t>(std::min(kPiece, text_.size()));
      std::copy_n(text_.data(), n, buffer_.data() + had);
      text_.remove_prefix(static_cast<std::size_t>(n));
    }
    if (n < 0) return Fail(error, Printable(name_) + ": read error: " + std::strerror(errno));
    buffer_.resize(had + static_cast<std::size_t>(n));
    for (std::size_t i = had; i < buffer_.size(); ++i)
      digest_ = (digest_ ^ static_cast<uint8_t>(buffer_[i])) * 1099511628211ull;
    if (keep) keep->append(buffer_, had, std::string::npos);
    atEnd_ = n == 0;
    read_ += static_cast<uint64_t>(n);
    if (read_ > kMaxScriptBytes) {
      return Fail(error, Printable(name_) + ": longer than " + std::to_string(kMaxScriptBytes >> 20) +
                             " MiB, the most a script may be");
    }
    return true;
  }

  bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    failed_ = true;
    return false;
  }

  std::string_view name_;
  int fd_ = -1;
  std::string_view text_;
  std::string buffer_;
  std::size_t at_ = 0;
  bool atEnd_ = false;
  uint64_t read_ = 0;
  int number_ = 0;
  bool failed_ = false;
  uint64_t digest_ = 1469598103934665603ull;
};

// Every line of a script parsed, the events in delivery order.
bool ParseLines(LineReader& lines, std::string_view name, std::vector<InputEvent>& events, std::string& error) {
  events.clear();
  Parser parser(name, events, error);
  std::string_view line;
  while (lines.Next(line, error)) {
    if (!parser.Line(line, lines.Number())) {
      events.clear();
      return false;
    }
  }
  if (lines.Failed()) {
    events.clear();
    return false;
  }
  parser.Finish();
  return true;
}

// The script's file opened for reading; a folder is no script.
int OpenScript(const std::string& path, std::string& error) {
  std::string reason;
  const int fd = os::OpenToRead(path, reason);
  if (fd < 0) {
    error = Printable(path) + ": cannot read: " + reason;
    return -1;
  }
  if (os::IdOfDescriptor(fd).folder) {
    error = Printable(path) + ": a folder, not a script";
    os::Close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int64_t ClockToWholeMs(pc::Clock t) { return (t * 1000 + pc::kPitHz / 2) / pc::kPitHz; }

bool ParseInputScript(std::string_view text, std::string_view name, std::vector<InputEvent>& events,
                      std::string& error) {
  LineReader lines(name);
  lines.FromText(text);
  return ParseLines(lines, name, events, error);
}

bool LoadInputScript(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
  events.clear();
  const int fd = OpenScript(path, error);
  if (fd < 0) return false;
  LineReader lines(path);
  lines.FromFile(fd);
  const bool ok = ParseLines(lines, path, events, error);
  os::Close(fd);
  return ok;
}

// ---------------------------------------------------------------- feeder

// The run's reading of a script checked before: its lines parsed as their
// time comes, the events held only until they are due.
struct ScriptFeeder::Stream {
  explicit Stream(const std::string& p) : path(p), reader(path), parser(path, lineEvents, error) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream() { os::Close(fd); }

  // Parses lines until the earliest event held is final: none of the lines
  // still to come gives an event before it.
  void ReadAhead() {
    while (!atEnd && (pending.empty() || pending.front().due > parser.EarliestStillToCome())) {
      std::string_view line;
      if (!reader.Next(line, error)) {
        atEnd = true;
        if (!reader.Failed() && reader.Digest() != checked) error = Printable(path) + ": changed while the run read it";
        return;
      }
      lineEvents.clear();
      if (!parser.Line(line, reader.Number())) {
        error += " (the script changed while the run read it)";
        atEnd = true;
        return;
      }
      for (const InputEvent& ev : lineEvents) Hold(ev);
    }
  }

  // In delivery order: same-time events as the lines gave them.
  void Hold(const InputEvent& ev) {
    pending.insert(std::upper_bound(pending.begin(), pending.end(), ev, EarlierDue), ev);
  }

  std::string path;
  int fd = -1;
  std::string held;  // a script that cannot be read twice (a pipe, a device)
  uint64_t checked = 0;
  LineReader reader;
  std::vector<InputEvent> lineEvents;
  std::string error;
  Parser parser;
  std::deque<InputEvent> pending;
  bool atEnd = false;
};

ScriptFeeder::ScriptFeeder() = default;

ScriptFeeder::~ScriptFeeder() = default;

bool ScriptFeeder::Open(const std::string& path, std::string& error) {
  const int fd = OpenScript(path, error);
  if (fd < 0) return false;
  auto stream = std::make_unique<Stream>(path);
  stream->fd = fd;
  const bool again = os::IdOfDescriptor(fd).regular && os::AtStart(fd);
  // The checking pass: every line, every error, before the run.
  LineReader first(path);
  first.FromFile(fd);
  if (!again) first.keep = &stream->held;
  std::vector<InputEvent> events;
  std::string checkError;
  Parser checking(path, events, checkError);
  std::string_view line;
  while (first.Next(line, checkError)) {
    if (!checking.Line(line, first.Number())) break;
    events.clear();
  }
  if (!checkError.empty()) {
    error = checkError;
    return false;
  }
  stream->checked = first.Digest();
  if (!again) {
    stream->reader.FromText(stream->held);
  } else if (os::Rewind(fd)) {
    stream->reader.FromFile(fd);
  } else {
    error = Printable(path) + ": cannot read it again: " + std::strerror(errno);
    return false;
  }
  for (const InputEvent& ev : checking.Plugged()) stream->pending.push_back(ev);
  stream_ = std::move(stream);
  return true;
}

void ScriptFeeder::Load(std::vector<InputEvent> events) {
  stream_ = std::make_unique<Stream>("");
  stream_->pending.assign(events.begin(), events.end());
  stream_->atEnd = true;
}

pc::Clock ScriptFeeder::NextDue() const {
  if (!stream_) return kNever;
  stream_->ReadAhead();
  return stream_->pending.empty() ? kNever : stream_->pending.front().due;
}

std::span<const InputEvent> ScriptFeeder::TakeDue(pc::Clock now) {
  taken_.clear();
  while (NextDue() <= now) {
    taken_.push_back(stream_->pending.front());
    stream_->pending.pop_front();
  }
  return taken_;
}

const std::string& ScriptFeeder::Error() const {
  static const std::string none;
  return stream_ ? stream_->error : none;
}

// ---------------------------------------------------------------- recorder

void InputRecorder::Add(const InputEvent& ev) {
  if (!file_.IsOpen()) return;
  // The machine delivers in due-time order, same-time events as posted.
  auto at = std::upper_bound(pending_.begin(), pending_.end(), ev.due,
                             [](pc::Clock due, const InputEvent& e) { return due < e.due; });
  pending_.insert(at, ev);
}

bool InputRecorder::WriteDueBefore(pc::Clock bound) {
  std::size_t n = 0;
  while (n < pending_.size() && pending_[n].due < bound) ++n;
  if (n == 0) return file_.Error().empty();
  // An event posted after later ones were written (none is, as the hosts
  // post) still reads back in order: at the time of the last one written.
  for (std::size_t i = 0; i < n; ++i) pending_[i].due = std::max(pending_[i].due, lastWritten_);
  lastWritten_ = pending_[n - 1].due;
  const std::string text = FormatInputScript(std::span<const InputEvent>(pending_.data(), n));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  return file_.Append(text);
}

bool InputRecorder::Finish() {
  if (!file_.IsOpen()) return true;
  WriteDueBefore(ScriptFeeder::kNever);
  return file_.Close();
}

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
        text += ms + " stick " + std::to_string(ev.stick + 1) + " " + decimal::Shortest(ev.x) + " " +
                decimal::Shortest(ev.y) + "\n";
        break;
      case InputEvent::Kind::Button:
        text += ms + " button " + std::to_string(ev.stick + 1) + " " + std::to_string(ev.button + 1) +
                (ev.down ? " down\n" : " up\n");
        break;
      case InputEvent::Kind::StickConnected:
        text += ms + (ev.down ? " connect " : " disconnect ") + std::to_string(ev.stick + 1) + "\n";
        break;
      case InputEvent::Kind::Quit: text += ms + " quit\n"; break;
    }
  }
  if (prefixHeld) text += KeyLine(prefixDue, keys::kExtendedPrefix, false, 0);
  return text;
}

}  // namespace run
