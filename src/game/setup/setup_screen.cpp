// The setup screen before every match: the colours of the five kinds of
// figure slot by slot, each team's control, the pitch and the team names.
// It is drawn pixel by pixel in the chosen graphics mode and reads the
// keyboard through the BIOS (the game's own keyboard handler is not
// installed while it is up).
#include "game/setup/setup_screen.h"

#include <cmath>
#include <string_view>

#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/match/match_state.h"
#include "machine/pc/pc.h"
#include "game/resources/control_icons.h"
#include "game/resources/sprite_art.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"

namespace game {

namespace {

// Names never grow beyond what the match record holds.
constexpr std::size_t kMaxNameLength = 30;

constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kScanF1 = 59, kScanF2 = 60, kScanF3 = 61;
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77, kScanDel = 83;

// Figure k (1..5) to its colour row: team 1 goalkeeper, team 1 player,
// referee, team 2 player, team 2 goalkeeper.
constexpr Indexed<int16_t, 1, 5> FigureColourRow = {{{2, 1, 3, -1, -2}}};

struct IconChoice {
  int16_t picture;
  std::string_view ink;  // characters drawn lit; empty = every non-blank one
};

IconChoice Team1Icon(int16_t control) {
  return control == 2 ? IconChoice{kJoystickIcon, "#"} : IconChoice{kKeyboardIcon, "#+"};
}

IconChoice Team2Icon(int16_t control) {
  switch (control) {
    case 1: return {kKeyboardIcon, "#*"};
    case 2: return {kComputerIcon, "#"};
    case 3: return {kComputerIcon, "#*"};
    case 4: return {kComputerIcon, ""};
    default: return {kJoystickIcon, "#"};
  }
}

void DrawIcon(IconChoice icon, int16_t top) {
  const IconPicture& art = ControlIconArt[static_cast<std::size_t>(icon.picture)];
  for (int16_t i = 1; i <= 16; ++i) {
    for (int16_t j = 1; j <= 16; ++j) {
      const char c = art[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      const bool lit = icon.ink.empty() ? c != ' ' : icon.ink.find(c) != std::string_view::npos;
      PutPixel(static_cast<int16_t>(241 + j), static_cast<int16_t>(top + i),
               lit ? videoCard.profile.textColour : videoCard.profile.textBackColour);
    }
  }
}

// The icons of the two teams' controls as the match record holds them.
void DrawControlIcon1() { DrawIcon(Team1Icon(match.team1Control), 32); }
void DrawControlIcon2() { DrawIcon(Team2Icon(match.team2Control), 92); }

void ClearScreen() {
  // Every row of the logical screen from the row of zero bytes: on Hercules
  // this clears the 300 scan lines the picture uses.
  for (int16_t y = 1; y <= 200; ++y) PutScreenRow(y, videoCard.blankLine);
}

// The art of picture 1 (the footballer facing the viewer) and of the ball.
const SpriteArtRow& FigureArtRow(int16_t r) { return SpriteArt[SpriteArtFirstRow(1) + r - 1]; }
const SpriteArtRow& BallArtRow(int16_t r) { return SpriteArt[kBallArtRow + r - 1]; }
uint8_t SlotOf(char c) { return spriteTables.slotOfChar[static_cast<uint8_t>(c)]; }

void DrawFrameLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  for (int16_t y = y1; y <= y2; ++y)
    for (int16_t x = x1; x <= x2; ++x) PutPixel(x, y, colour);
}

void DrawBorder(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  DrawFrameLine(x1, y1, x2, y1, colour);
  DrawFrameLine(x1, y2, x2, y2, colour);
  DrawFrameLine(x1, y1, x1, y2, colour);
  DrawFrameLine(x2, y1, x2, y2, colour);
}

void DrawFigureCursor(int16_t k, int16_t colour) {
  DrawBorder(18, static_cast<int16_t>(20 * k - 1), 37, static_cast<int16_t>(20 * k + 18), colour);
}

void DrawSlotCursor(int16_t s, int16_t colour) {
  DrawBorder(static_cast<int16_t>(20 * s + 18), 119, static_cast<int16_t>(20 * s + 37), 138, colour);
}

void DrawFigures() {
  for (int16_t k = 1; k <= 5; ++k) {
    const int16_t row = FigureColourRow[k];
    for (int16_t r = 1; r <= 16; ++r) {
      const SpriteArtRow& art = FigureArtRow(r);
      for (int16_t q = 1; q <= art.length; ++q)
        PutPixel(static_cast<int16_t>(q + 20), static_cast<int16_t>(20 * k + r),
                 spriteTables.colours[row][SlotOf(art.text[q - 1])]);
    }
  }
}

void DrawBalls() {
  for (int16_t r = 1; r <= 6; ++r) {
    const SpriteArtRow& art = BallArtRow(r);
    for (int16_t q = 1; q <= art.length; ++q) {
      const char c = art.text[q - 1];
      if (c == ' ') continue;
      const int16_t colour = spriteTables.colours[1][SlotOf(c)];
      PutPixel(static_cast<int16_t>(q + 26), static_cast<int16_t>(52 + r), colour);
      PutPixel(static_cast<int16_t>(q + 26), static_cast<int16_t>(92 + r), colour);
    }
  }
}

// Which part of the figure each slot colours: the figure's silhouette with
// that slot's pixels lit.
void DrawSlotSwatches() {
  for (int16_t s = 2; s <= 8; ++s) {
    for (int16_t r = 1; r <= 16; ++r) {
      const SpriteArtRow& art = FigureArtRow(r);
      for (int16_t q = 1; q <= art.length; ++q) {
        const char c = art.text[q - 1];
        if (c == ' ') continue;
        PutPixel(static_cast<int16_t>(20 * s + 20 + q), static_cast<int16_t>(120 + r),
                 SlotOf(c) == s ? videoCard.profile.textColour : videoCard.profile.dimColour);
      }
    }
  }
}

constexpr std::array<int16_t, 4> kHelpLineY = {146, 158, 170, 182};
constexpr std::array<std::string_view, 4> kHelpLines = {"ESC   za pocetne boje", "+-    za promenu boja",
                                                        "E    za promenu imena", "ENTER za pocetak igre"};
constexpr std::array<std::string_view, 4> kEditorHelpLines = {"ESC                  ", "napustanje editora   ",
                                                              "                     ", "                     "};

void DrawHelpLines(bool opaque) {
  for (std::size_t i = 0; i < kHelpLines.size(); ++i) {
    if (opaque)
      DrawTextOpaque(20, kHelpLineY[i], 168, videoCard.profile.textColour, videoCard.profile.textBackColour,
                     kHelpLines[i]);
    else
      DrawText(20, kHelpLineY[i], 168, videoCard.profile.textColour, kHelpLines[i]);
  }
}

void ShowPitchName(const std::string& fileName) {
  std::string name = fileName.substr(0, fileName.find('.'));
  name.append(8, ' ');
  name.resize(8);
  DrawTextOpaque(227, 178, 64, videoCard.profile.textColour, videoCard.profile.textBackColour, name);
}

// The selected colour under the marker, its neighbours (modulo the
// adapter's colours) to the left and right.
void DrawColourStrip(int16_t k, int16_t s) {
  const int16_t v = static_cast<int16_t>(spriteTables.colours[FigureColourRow[k]][s] + 256);
  for (int16_t a = -15; a <= 16; ++a) {
    const int16_t colour = static_cast<int16_t>((v + a) & (videoCard.profile.colourCount - 1));
    DrawFrameLine(static_cast<int16_t>(2 * a + 159), 60, static_cast<int16_t>(2 * a + 160), 61, colour);
  }
}

void RedrawSlot(int16_t k, int16_t s) {
  const int16_t row = FigureColourRow[k];
  for (int16_t r = 1; r <= 16; ++r) {
    const SpriteArtRow& art = FigureArtRow(r);
    for (int16_t q = 1; q <= art.length; ++q)
      if (SlotOf(art.text[q - 1]) == s)
        PutPixel(static_cast<int16_t>(q + 20), static_cast<int16_t>(20 * k + r), spriteTables.colours[row][s]);
  }
}

struct Key {
  uint8_t code;
  bool special;  // code is the scan code of a key that gives no character
};

Key ReadSetupKey() {
  const uint8_t c = pc::ReadKey();
  if (c == 0) return {pc::ReadKey(), true};
  return {c, false};
}

// The keys that act in both modes: the controls and the pitch.
bool HandleControlKeys(Key key, std::string& pitch) {
  MatchState& m = match;
  if (!key.special) return false;
  switch (key.code) {
    case kScanF1:
      if (++m.team1Control > m.team1ControlMax) m.team1Control = 1;
      DrawControlIcon1();
      return true;
    case kScanF2:
      if (++m.team2Control > m.team2ControlMax) m.team2Control = 1;
      DrawControlIcon2();
      return true;
    case kScanF3:
      pitch = NextPitchFile();
      ShowPitchName(pitch);
      return true;
    default: return false;
  }
}

// The top of team name `field` (1 or 2); each is 70 pixels wide from x = 50.
int16_t NameY(int field) { return field == 1 ? 35 : 95; }

void DrawTeamNames() {
  DrawTextOutlined(50, NameY(1), 70, videoCard.profile.textColour, videoCard.profile.dimColour, match.teamName1);
  DrawTextOutlined(50, NameY(2), 70, videoCard.profile.textColour, videoCard.profile.dimColour, match.teamName2);
}

// Both names' boxes cleared to the background, as the editor opens and
// as it closes.
void DrawNameFrames() {
  for (int field = 1; field <= 2; ++field) {
    const int16_t y = NameY(field);
    DrawFrameLine(49, static_cast<int16_t>(y - 1), 121, static_cast<int16_t>(y + 11), videoCard.profile.textBackColour);
  }
}

void DrawName(const std::string& name, int field) {
  DrawTextOpaque(50, NameY(field), 70, videoCard.profile.textColour, videoCard.profile.textBackColour, name);
}

// After a character is deleted, the cell after the text is blanked (once
// the name no longer fills its 70 pixels).
void BlankAfterText(const std::string& name, int field) {
  const auto length = static_cast<int16_t>(name.size());
  if (length * 8 < 70)
    DrawTextOpaque(static_cast<int16_t>(length * 8 + 50), NameY(field), 8, videoCard.profile.textBackColour,
                   videoCard.profile.textBackColour, " ");
}

// The name editor's state: both names as they are being edited, the
// field (1 or 2) being edited and the cursor's place in its text.
struct NameEdit {
  std::string names[3];
  int field = 1;
  std::size_t cursor = 0;
  std::string& Text() { return names[field]; }
};

// The cursor, a line before the character it stands at; the places close
// up when the name is wider than its 70 pixels.
void DrawEditCursor(NameEdit& e, int16_t colour) {
  double w = 8;
  if (e.Text().size() * 8 > 70) w = 70.0 / static_cast<double>(e.Text().size());
  const auto cursorX = static_cast<int16_t>(50 + std::lround(static_cast<double>(e.cursor) * w));
  const auto top = static_cast<int16_t>(NameY(e.field) - 2);
  DrawFrameLine(cursorX, top, cursorX, static_cast<int16_t>(top + 13), colour);
}

// Up and Down go to the other name, Left and Right move the cursor round
// the text, Del takes the character at it.
void EditorMoveKey(NameEdit& e, uint8_t scan) {
  std::string& text = e.Text();
  switch (scan) {
    case kScanUp:
    case kScanDown:
      DrawName(text, e.field);
      e.field = 3 - e.field;
      if (e.Text().size() < e.cursor) e.cursor = e.Text().size();
      break;
    case kScanLeft: e.cursor = e.cursor == 0 ? text.size() : e.cursor - 1; break;
    case kScanRight: e.cursor = e.cursor + 1 > text.size() ? 0 : e.cursor + 1; break;
    case kScanDel:
      if (e.cursor < text.size()) text.erase(e.cursor, 1);
      BlankAfterText(text, e.field);
      break;
    default: break;
  }
}

// Enter goes to the start of the other name, Backspace takes the character
// before the cursor, a printable one goes in at the cursor.
void EditorCharacter(NameEdit& e, uint8_t code) {
  std::string& text = e.Text();
  if (code == kKeyEnter) {
    DrawName(text, e.field);
    e.cursor = 0;
    e.field = 3 - e.field;
  } else if (code == kKeyBackspace) {
    // At the start of the text Backspace takes the first character.
    if (e.cursor > 0) --e.cursor;
    if (e.cursor < text.size()) text.erase(e.cursor, 1);
    BlankAfterText(text, e.field);
  } else if (code >= 32 && code <= 126 && text.size() < kMaxNameLength) {
    text.insert(e.cursor, 1, static_cast<char>(code));
    ++e.cursor;
  }
}

// Edits the team names until Esc, the control and pitch keys still acting;
// the names go to the match record.
void NameEditor(std::string& pitch) {
  MatchState& m = match;
  NameEdit e{{{}, m.teamName1, m.teamName2}};
  for (std::size_t i = 0; i < kEditorHelpLines.size(); ++i)
    DrawTextOpaque(20, kHelpLineY[i], 168, videoCard.profile.textColour, videoCard.profile.textBackColour,
                   kEditorHelpLines[i]);
  DrawNameFrames();
  DrawName(e.names[1], 1);
  DrawName(e.names[2], 2);

  for (;;) {
    DrawName(e.Text(), e.field);
    DrawEditCursor(e, videoCard.profile.dimColour);
    const Key key = ReadSetupKey();
    DrawEditCursor(e, videoCard.profile.textBackColour);
    if (!key.special && key.code == kKeyEsc) break;
    if (HandleControlKeys(key, pitch)) continue;
    if (key.special) {
      EditorMoveKey(e, key.code);
    } else {
      EditorCharacter(e, key.code);
    }
  }

  DrawNameFrames();
  m.teamName1 = e.names[1];
  m.teamName2 = e.names[2];
  DrawTeamNames();
  DrawHelpLines(true);
}

// The colours' half of the screen: the figures, the names, the slot
// swatches and the help, the cursors on figure k and slot s, and the
// marker of the colour strip.
void DrawColours(int16_t k, int16_t s) {
  ClearScreen();
  DrawFigures();
  DrawBalls();
  DrawText(54, 65, 100, videoCard.profile.dimColour, "referee");
  DrawTeamNames();
  DrawSlotSwatches();
  DrawHelpLines(false);
  DrawFigureCursor(k, videoCard.profile.textColour);
  DrawSlotCursor(s, videoCard.profile.textColour);
  DrawFrameLine(129, 59, 192, 59, videoCard.profile.textColour);
  DrawFrameLine(129, 62, 192, 62, videoCard.profile.textColour);
  DrawFrameLine(159, 56, 160, 65, videoCard.profile.textColour);
  DrawText(129, 70, 64, videoCard.profile.textColour, "- boje -");
}

// The two teams' control icons in their frames, with the keys that change them.
void DrawControls() {
  DrawBorder(241, 32, 258, 49, videoCard.profile.dimColour);
  DrawBorder(241, 92, 258, 109, videoCard.profile.dimColour);
  DrawControlIcon1();
  DrawTextOutlined(227, 38, 14, videoCard.profile.textBackColour, videoCard.profile.dimColour, "F1");
  DrawControlIcon2();
  DrawTextOutlined(227, 98, 14, videoCard.profile.textBackColour, videoCard.profile.dimColour, "F2");
}

void DrawPitchChoice(const std::string& pitch) {
  DrawTextOutlined(227, 158, 14, videoCard.profile.textBackColour, videoCard.profile.dimColour, "F3");
  DrawText(245, 158, 48, videoCard.profile.dimColour, "teren:");
  ShowPitchName(pitch);
}

// v one down or one up within first..last, going round from one end to
// the other.
int16_t StepRound(int16_t v, bool down, int16_t first, int16_t last) {
  if (down) return v == first ? last : static_cast<int16_t>(v - 1);
  return v == last ? first : static_cast<int16_t>(v + 1);
}

// Up and Down move the figure cursor k (1..5), Left and Right the slot
// cursor s (2..8).
void MoveCursors(uint8_t scan, int16_t& k, int16_t& s) {
  switch (scan) {
    case kScanUp:
    case kScanDown:
      DrawFigureCursor(k, videoCard.profile.textBackColour);
      k = StepRound(k, scan == kScanUp, 1, 5);
      DrawFigureCursor(k, videoCard.profile.textColour);
      break;
    case kScanLeft:
    case kScanRight:
      DrawSlotCursor(s, videoCard.profile.textBackColour);
      s = StepRound(s, scan == kScanLeft, 2, 8);
      DrawSlotCursor(s, videoCard.profile.textColour);
      break;
    default: break;
  }
}

// Esc, + and - on slot s of figure k: its first colour, the next, the one
// before (round the adapter's colours).
void ChangeColour(uint8_t code, int16_t k, int16_t s) {
  uint8_t& entry = spriteTables.colours[FigureColourRow[k]][s];
  const auto colours = static_cast<unsigned>(videoCard.profile.colourCount);
  switch (code) {
    case kKeyEsc:
      entry = static_cast<uint8_t>(DefaultColourTable(videoCard.profile.bufferLayout)[FigureColourRow[k]][s] % colours);
      break;
    case '+': entry = static_cast<uint8_t>((entry + 1u) % colours); break;
    case '-': entry = static_cast<uint8_t>(static_cast<uint8_t>(entry - 1u) % colours); break;
    default: return;
  }
  RedrawSlot(k, s);
}

}  // namespace

void SetupScreen() {
  pc::ScreenBegins(pc::Screen::Setup);
  int16_t k = 2;
  int16_t s = 5;
  DrawColours(k, s);
  DrawControls();
  std::string pitch = FirstPitchFile();
  DrawPitchChoice(pitch);

  for (;;) {
    DrawColourStrip(k, s);
    const Key key = ReadSetupKey();
    if (HandleControlKeys(key, pitch)) continue;
    if (key.special) {
      MoveCursors(key.code, k, s);
    } else if (key.code == 'e' || key.code == 'E') {
      NameEditor(pitch);
    } else if (key.code == kKeyEnter) {
      pitchList.chosen = pitch;
      return;
    } else {
      ChangeColour(key.code, k, s);
    }
  }
}

}  // namespace game
