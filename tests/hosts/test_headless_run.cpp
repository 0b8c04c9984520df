/*
 * Runs small games through the headless host and judges each run by what it leaves behind: trace,
 * recording, snapshots, WAV file, exit code and error text. A test starts from Headless(), adds
 * its options, with files in the fixture's own folder, and hands RunHeadless a game function. The
 * games share the global tick count, which lives on from one run to the next, so a game that
 * counts ticks has to zero it and install CountTick before it waits. Times are compared in
 * pc::Clock units, 65536 to a timer tick.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/run/run_options.h"
#include "machine/pc/machine.h"
#include "machine/pc/pc.h"
#include "machine/scanout/scanout.h"

namespace fs = std::filesystem;

namespace {

// Binary, so the bytes come back unchanged; the WAV file is read this way too. A file that cannot
// be opened gives an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream closes on return, so the text is in the file before a run opens it.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The newline that ends the text adds no empty line, so the last element is the last event of a
// trace.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class HeadlessRun : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // files; the removal below clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("fudbal-hosts-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Path(const char* name) const { return dir_ / name; }

  fs::path dir_;
};

// ---------------------------------------------------------------- a small game

int ticks = 0;
// The keyboard handler found at the start of EchoGame, which TraceKeyboardByte passes each
// interrupt on to.
pc::InterruptHandler biosKeyboard = nullptr;

void CountTick() { ++ticks; }

// Stands in front of the BIOS handler: traces the raw byte, then calls the old handler, without
// which KeyPressed and ReadKey would have no keys to give. A "byte" event therefore comes before
// the "key" it leads to.
void TraceKeyboardByte() {
  const std::string byte = std::to_string(pc::InPort(pc::kPortKeyboardData));
  pc::TraceEvent("byte", "\"b\":" + byte + ",\"t\":" + std::to_string(ticks));
  biosKeyboard();
}

// The reads of 201h until the axis' bit falls, bounded as a game must.
int ReadAxis(uint8_t bit) {
  // The write starts the measurement, and the count of reads before the bit falls is the stick's
  // position. An axis that does not fall within 1000 reads gives -1 instead of hanging the game.
  pc::OutPort(pc::kPortGame, 0);
  for (int n = 0; n < 1000; ++n) {
    if ((pc::InPort(pc::kPortGame) & bit) == 0) return n;
  }
  return -1;
}

// Traces every keyboard byte, every key the BIOS gives and every change of
// stick A, with the tick count: a replay that differs in anything, time
// included, gives a different trace.
void EchoGame() {
  ticks = 0;
  // The old vector has to be fetched before it is replaced, or TraceKeyboardByte would end up
  // calling itself.
  biosKeyboard = pc::GetVector(pc::kVectorKeyboard);
  pc::SetVector(pc::kVectorUserTick, CountTick);
  pc::SetVector(pc::kVectorKeyboard, TraceKeyboardByte);
  std::string lastStick;
  for (;;) {
    pc::WaitForInterrupt();
    const int x = ReadAxis(1), y = ReadAxis(2);
    // The buttons are the upper four bits of the port. lastStick starts empty, so the first state
    // is traced even if the stick has not moved.
    const std::string stick = "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                              ",\"buttons\":" + std::to_string(pc::InPort(pc::kPortGame) >> 4);
    if (stick != lastStick) pc::TraceEvent("stick", stick + ",\"t\":" + std::to_string(ticks));
    lastStick = stick;
    // Empties the key buffer at each wake-up, since several keys may have come in by then.
    while (pc::KeyPressed()) {
      const int c = pc::ReadKey();
      // A zero character announces a key without one, and the next read gives its code: Up is 0,
      // then 72. For other keys s stays 0.
      const int s = c == 0 ? pc::ReadKey() : 0;
      pc::TraceEvent("key",
                     "\"c\":" + std::to_string(c) + ",\"s\":" + std::to_string(s) + ",\"t\":" + std::to_string(ticks));
    }
  }
}

run::RunOptions Headless() {
  run::RunOptions o;
  o.headless = true;
  return o;
}

TEST_F(HeadlessRun, RecordingPlaysBackToTheSameTrace) {
  WriteText(Path("in.txt"),
            "# keys, typing and a stick, some at the same time\n"
            "100 tap Up\n"
            "100 tap KP8\n"
            "200 down Del\n"
            "260 up Del\n"
            "300 type Hi, there!\n"
            "1000 tap + 0\n"
            "1000 tap KPEnter 0\n"
            "1100 stick 1 0.25 -0.5\n"
            "1150 button 1 2 down\n"
            "1200 button 1 2 up\n"
            "1300 down LShift\n"
            "1310 tap A\n"
            "1400 up LShift\n"
            "1500 tap F11\n"
            "2000 quit\n");
  // The first run plays the written script; the second plays the first one's recording. Equal
  // traces show that the recording holds all the game could notice, time included.
  run::RunOptions first = Headless();
  first.scriptFile = Path("in.txt");
  first.recordFile = Path("rec1.txt");
  first.traceFile = Path("trace1.jsonl");
  ASSERT_EQ(headless::RunHeadless(first, EchoGame), 0);

  run::RunOptions second = Headless();
  second.scriptFile = Path("rec1.txt");
  second.recordFile = Path("rec2.txt");
  second.traceFile = Path("trace2.jsonl");
  ASSERT_EQ(headless::RunHeadless(second, EchoGame), 0);

  const std::string trace = ReadText(Path("trace1.jsonl"));
  EXPECT_EQ(ReadText(Path("trace2.jsonl")), trace);
  const std::string record = ReadText(Path("rec1.txt"));
  EXPECT_EQ(ReadText(Path("rec2.txt")), record) << "a recording of a recording is the same recording";

  // The prefix is written with its key, and typed characters with theirs.
  for (const char* line : {"0 connect 1\n", "100 down Up\n", "160 up Up\n", "100 down KP8\n", "200 down Del\n",
                           "300 down H H\n", "360 down I i\n", "1000 down +\n", "1000 up KPEnter\n",
                           "1100 stick 1 0.25 -0.5\n", "1150 button 1 2 down\n", "2000 quit\n"}) {
    // Some of these times are worked out from the script: a tap without a hold time lasts 60 ms,
    // so Up at 100 is released at 160, and typed characters are 60 ms apart, so the "i" of "Hi"
    // comes at 360. The connect at 0 is there because the script uses stick 1 without plugging it
    // in.
    EXPECT_NE(record.find(line), std::string::npos) << line << "in\n" << record;
  }
  EXPECT_EQ(record.find("Scan"), std::string::npos) << record;

  // What the game saw: the BIOS's keys, in order, and the stick.
  std::vector<std::string> keys;
  for (const std::string& line : Lines(trace)) {
    if (line.find("\"ev\":\"key\"") == std::string::npos) continue;
    // Cuts the two numbers out from between their labels, which are 4 and 5 characters long:
    // "c":0,"s":72,"t":1 becomes 0/72.
    const std::size_t c = line.find("\"c\":"), s = line.find(",\"s\":"), t = line.find(",\"t\":");
    keys.push_back(line.substr(c + 4, s - c - 4) + "/" + line.substr(s + 5, t - s - 5));
  }
  // Up and KP8 look alike to ReadKey, both 0/72; only the traced bytes tell them apart. An x marks
  // a second part that is not compared.
  std::vector<std::string> want = {"0/72", "0/72", "0/83"};
  for (char ch : std::string("Hi, there!")) want.push_back(std::to_string(ch) + "/" + "x");
  // The + key, Enter from the keypad, a capital A because LShift is down at 1310, and F11, which
  // has no character.
  want.insert(want.end(), {"43/x", "13/x", "65/x", "0/133"});
  // Stops the test on a mismatch, because the loop below indexes both lists by the length of one.
  ASSERT_EQ(keys.size(), want.size()) << trace;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].ends_with("/x")) {
      EXPECT_EQ(keys[i].substr(0, keys[i].find('/')), want[i].substr(0, want[i].find('/'))) << i;
    } else {
      EXPECT_EQ(keys[i], want[i]) << i;
    }
  }
  // Up, then KP8 at the same moment: the prefix reaches the game as a byte of its own.
  EXPECT_NE(trace.find("\"b\":224,\"t\":1}\n{\"ev\":\"byte\",\"ms\":99.99983238097792,\"b\":72,\"t\":1}\n"
                       "{\"ev\":\"byte\",\"ms\":99.99983238097792,\"b\":72,"),
            std::string::npos);
  // The counts fit 100 * (1 + deflection): 0.25 gives 125 and -0.5 gives 50. A pressed button
  // reads as 0, so button 2 alone takes 15 down to 13.
  EXPECT_NE(trace.find("\"x\":125,\"y\":50,\"buttons\":13"), std::string::npos) << "stick A moved, button 2 down";
  EXPECT_TRUE(trace.ends_with("{\"ev\":\"end\",\"ms\":2000,\"code\":0}\n")) << trace.substr(trace.size() - 200);
}

// ---------------------------------------------------------------- how runs end

void WaitTicks(int n) {
  // Counts from the present tick, so waits add up. StartTicks has to come first: with no CountTick
  // installed, ticks stands still and the loop does not end by itself.
  const int until = ticks + n;
  while (ticks < until) pc::WaitForInterrupt();
}

void StartTicks() {
  ticks = 0;
  pc::SetVector(pc::kVectorUserTick, CountTick);
}

// Has no way out of its own, so the end of the run has to come from the host's options or the
// script.
[[noreturn]] void TickForever() {
  StartTicks();
  for (;;) pc::WaitForInterrupt();
}

// Begins a screen at ticks 3, 6, 9 and so on. The "drawn" event after each shows whether the game
// still got to draw the screen that ends the run.
[[noreturn]] void SetupScreens() {
  StartTicks();
  for (;;) {
    WaitTicks(3);
    pc::ScreenBegins(pc::Screen::Setup);
    pc::TraceEvent("drawn", "\"t\":" + std::to_string(ticks));
  }
}

// Fails at tick 2 with error 2, so the end should stand at 2 * 65536 and the address in the
// message read 1234:0056.
void FailToOpen() {
  StartTicks();
  WaitTicks(2);
  pc::RunError(2, 0x1234, 0x0056);
}

void ReturnAtOnce() {}

// Builds the trace's closing line from a clock value, not from milliseconds, as whole clock units
// need not fall on a whole millisecond. to_chars without a precision writes the shortest digits
// that read back the same.
std::string EndLine(pc::Clock end, int code) {
  char ms[32];
  auto r = std::to_chars(ms, ms + sizeof ms, pc::ClockToMs(end));
  return "{\"ev\":\"end\",\"ms\":" + std::string(ms, r.ptr) + ",\"code\":" + std::to_string(code) + "}";
}

TEST_F(HeadlessRun, RunsEndWhereTheyShould) {
  WriteText(Path("quit.txt"), "250 quit\n");
  struct Case {
    const char* what;
    void (*game)();
    // Adds the case's own options; the folder is handed in because a lambda without captures
    // cannot reach the fixture.
    void (*set)(run::RunOptions&, const fs::path& dir);
    int code;
    pc::Clock end;
    std::vector<std::string> before;  // the events traced before the end, by name
  };
  const Case cases[] = {
      {"--max-ms",
       TickForever,
       [](run::RunOptions& o, const fs::path&) { o.maxMs = 1000; },
       0,
       pc::MsToClock(1000),
       {}},
      {"an hour by default", TickForever, [](run::RunOptions&, const fs::path&) {}, 0, pc::MsToClock(3600000), {}},
      {"the game returns", ReturnAtOnce, [](run::RunOptions&, const fs::path&) {}, 0, 0, {}},
      {"a run-time error keeps its code", FailToOpen, [](run::RunOptions&, const fs::path&) {}, 2, 2 * 65536, {}},
      {"a quit from the script",
       TickForever,
       [](run::RunOptions& o, const fs::path& dir) { o.scriptFile = dir / "quit.txt"; },
       0,
       pc::MsToClock(250),
       {}},
      // The second setup screen is drawn at tick 6; the run ends at the wait after it.
      {"--exit-at-setup",
       SetupScreens,
       [](run::RunOptions& o, const fs::path&) { o.exitAtSetup = 2; },
       0,
       6 * 65536,
       {"screen", "drawn", "screen", "drawn"}},
  };
  for (const Case& c : cases) {
    run::RunOptions o = Headless();
    c.set(o, dir_);
    o.traceFile = Path("trace.jsonl");
    testing::internal::CaptureStderr();
    const int code = headless::RunHeadless(o, c.game);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code) << c.what;
    std::vector<std::string> lines = Lines(ReadText(Path("trace.jsonl")));
    ASSERT_FALSE(lines.empty()) << c.what;
    // The end event has to be the last line; it is taken off so that only the events before it are
    // compared by name.
    EXPECT_EQ(lines.back(), EndLine(c.end, c.code)) << c.what;
    lines.pop_back();
    std::vector<std::string> events;
    // Each line opens with {"ev":" which is 7 characters, so the name runs from there to the next
    // quote.
    for (const std::string& line : lines) events.push_back(line.substr(7, line.find('"', 7) - 7));
    EXPECT_EQ(events, c.before) << c.what;
    if (c.game == FailToOpen) {
      EXPECT_NE(err.find("Runtime error 2 at 1234:0056."), std::string::npos) << err;
    }
  }
}

// Set by NoteRun alone, so it tells whether the host ever called the game.
bool gameRan = false;
void NoteRun() { gameRan = true; }

TEST_F(HeadlessRun, BadScriptIsRefusedBeforeTheRun) {
  WriteText(Path("bad.txt"), "100 tap A\n200 tap Foo\n");
  run::RunOptions o = Headless();
  o.scriptFile = Path("bad.txt");
  o.traceFile = Path("trace.jsonl");
  gameRan = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(headless::RunHeadless(o, NoteRun), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "fudbal: " + Path("bad.txt").string() + ":2: unknown key 'Foo'\n");
  EXPECT_FALSE(gameRan);
  // A refused script leaves no trace file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(Path("trace.jsonl")));

  // The same options with a script that does not exist: also code 2, and gameRan is still false
  // from above.
  o.scriptFile = Path("missing.txt");
  testing::internal::CaptureStderr();
  EXPECT_EQ(headless::RunHeadless(o, NoteRun), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.txt: cannot read"), std::string::npos);
  EXPECT_FALSE(gameRan);
}

// ---------------------------------------------------------------- snapshots

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Reads any PNG as RGB, three bytes a pixel, rows packed with no padding. Gives false if the file
// cannot be opened or decoded.
bool ReadPng(const fs::path& path, Png& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set before the buffer is sized, because PNG_IMAGE_SIZE counts bytes by the format asked for,
  // not the file's.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

// Text until tick 10, about 549 ms, then one frame in mode 13h with its top left pixel in colour
// 4, which stays until the game returns at tick 20, about 1099 ms.
void DrawThenWait() {
  StartTicks();
  pc::ConsoleWriteLine("fudbal");
  WaitTicks(10);
  pc::SetBiosVideoMode(0x13);
  pc::PokeByte(0xA000, 0, 4);
  pc::FrameDrawn();
  WaitTicks(10);
}

TEST_F(HeadlessRun, SnapshotsAtTheirOwnSizeByFrameAndByTime) {
  run::RunOptions o = Headless();
  o.snapDir = Path("shots");
  o.snapEvery = 1;
  o.snapAtMs = {100, 1000};
  ASSERT_EQ(headless::RunHeadless(o, DrawThenWait), 0);

  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(Path("shots"))) files.insert(e.path().filename().string());
  // The snapshot at 100 ms falls before any frame and is named for frame 0. Frame 1 is taken when
  // drawn, and the one at 1000 ms still belongs to frame 1, so it gets the -2.
  EXPECT_EQ(files, (std::set<std::string>{"000000.png", "000001.png", "000001-2.png"}));

  Png text, frame, later;
  ASSERT_TRUE(ReadPng(Path("shots") / "000000.png", text));
  EXPECT_EQ(text.width, 640);
  EXPECT_EQ(text.height, 400);
  ASSERT_TRUE(ReadPng(Path("shots") / "000001.png", frame));
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
  const uint32_t red = scanout::DacToRgb(scanout::VgaDefaultDac(4));
  EXPECT_EQ(frame.rgb[0], red >> 16 & 0xFF);
  EXPECT_EQ(frame.rgb[1], red >> 8 & 0xFF);
  EXPECT_EQ(frame.rgb[2], red & 0xFF);
  ASSERT_TRUE(ReadPng(Path("shots") / "000001-2.png", later));
  // Nothing is drawn between the frame and 1000 ms, so the two pictures must match byte for byte.
  EXPECT_EQ(later.rgb, frame.rgb);

  // The text snapshot shows the text: its first cell row is not all black.
  bool lit = false;
  // One row of cells is 640 pixels wide and 16 high, at 3 bytes a pixel.
  for (int i = 0; i < 640 * 16 * 3; ++i) lit |= text.rgb[i] != 0;
  EXPECT_TRUE(lit);
}

// ---------------------------------------------------------------- sound

void Beep() {
  pc::Tone(3000);
  pc::Delay(500);
  pc::NoSound();
}

// Little-endian number of up to 4 bytes, taken from the last byte down: 44 AC 00 00 gives 0xAC44,
// 44100. The cast to uint8_t stops a byte over 7F from being sign-extended over the others.
uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

TEST_F(HeadlessRun, WavOfATone) {
  run::RunOptions o = Headless();
  o.wavFile = Path("beep.wav");
  ASSERT_EQ(headless::RunHeadless(o, Beep), 0);
  const std::string wav = ReadText(Path("beep.wav"));
  // The header takes 44 bytes; with fewer, the reads below would go past the end.
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(wav, 24, 4), 44100u);
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  const uint32_t dataBytes = Le(wav, 40, 4);
  EXPECT_EQ(dataBytes, 22050u * 2) << "half a second";
  // The RIFF size leaves out its own first 8 bytes: 44 + dataBytes - 8.
  EXPECT_EQ(Le(wav, 4, 4), dataBytes + 36);
  ASSERT_EQ(wav.size(), 44u + dataBytes);

  std::vector<double> s(dataBytes / 2);
  // The cast to int16_t brings back the sign: FFFF is -1, not 65535.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(Le(wav, 44 + 2 * i, 2));
  // Rising zero crossings, placed between samples, over the whole tone;
  // the wave has to come from well below zero, so that the faint ringing
  // before the first edge does not count.
  std::vector<double> rising;
  bool low = false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i] < -1000) low = true;
    if (low && s[i - 1] < 0 && s[i] >= 0) {
      // A straight line between the two samples gives the crossing: from -300 to 100 it lies 300 /
      // 400, or 0.75, of a sample after the first. Clearing low then asks for another dip below
      // -1000 before the next one counts.
      rising.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
      low = false;
    }
  }
  ASSERT_GT(rising.size(), 100u);
  // n crossings enclose n - 1 cycles. 1500 of them, 14.7 samples apart, span 22035.3 samples, and
  // 1499 * 44100 / 22035.3 is 3000.
  const double hz = static_cast<double>(rising.size() - 1) * 44100.0 / (rising.back() - rising.front());
  EXPECT_NEAR(hz, 3000.0, 1.0);
  EXPECT_NEAR(static_cast<double>(rising.size()), 1500, 2) << "a cycle every 14.7 samples for half a second";
  double peak = 0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  EXPECT_GT(peak, 3000);
  EXPECT_LT(peak, 16000) << "a moderate level";
}

}  // namespace
