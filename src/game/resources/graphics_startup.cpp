// Start-up of the graphics: the tables that do not depend on the adapter,
// the adapter question, the adapter-sized buffers, the colours and the font.
#include "game/resources/graphics_startup.h"

#include <cstring>

#include "game/graphics/pitch_window.h"
#include "game/graphics/scoreboard.h"
#include "game/graphics/sprite_queue.h"
#include "game/graphics/video.h"
#include "machine/pc/pc.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"
#include "game/setup/pitch_files.h"

namespace game {

namespace {

constexpr int kBlankLineBytes = 320;
constexpr int kPackedPitchBytes = 31680;  // 176 rows x 180 bytes
constexpr int kPitchBlockBytes = 63360;   // 4 planes x 176 rows x 90, or 88 rows x 720

// Fixed places of the allocations, as the heap overflow report shows them.
constexpr uint16_t kStartupSegment = 0x1A2F;
constexpr uint16_t kPlaceBlankLine = 0x0019;
constexpr uint16_t kPlaceSpritesVga = 0x01C6;
constexpr uint16_t kPlacePitchUpperVga = 0x01F4;
constexpr uint16_t kPlacePitchLowerVga = 0x020B;
constexpr uint16_t kPlaceSpritesEga = 0x0251;
constexpr uint16_t kPlacePitchEga = 0x027F;
constexpr uint16_t kPlaceSpritesCga = 0x02B2;
constexpr uint16_t kPlacePitchCga = 0x02E0;
constexpr uint16_t kPlaceSpritesHgc = 0x0313;
constexpr uint16_t kPlacePitchHgc = 0x0341;

void AllocateSprites(int16_t bufferLayout, uint16_t place) {
  for (int k = 1; k <= 38; ++k)
    spriteTables.bitmaps[k] =
        static_cast<uint8_t*>(pc::HeapAlloc(SpriteBlockBytes(bufferLayout), kStartupSegment, place));
}

uint8_t* AllocatePitch(int bytes, uint16_t place) {
  return static_cast<uint8_t*>(pc::HeapAlloc(bytes, kStartupSegment, place));
}

// The game cannot tell the cards apart, so the player is asked.
int16_t AdapterOfKey(uint8_t key) {
  switch (key) {
    case 'c':
    case 'C': return AdapterCga;
    case 'e':
    case 'E': return AdapterEga;
    case 'v':
    case 'V': return AdapterVga;
    case 'h':
    case 'H': return AdapterHgc;
    default: return AdapterNone;
  }
}

}  // namespace

void SelectAdapter() {
  videoCard.blankLine = static_cast<uint8_t*>(pc::HeapAlloc(kBlankLineBytes, kStartupSegment, kPlaceBlankLine));
  std::memset(videoCard.blankLine, 0, kBlankLineBytes);

  pc::ConsoleWriteLine("Odaberi grafiku:");
  pc::ConsoleWriteLine("   CGA : pritisni C;");
  pc::ConsoleWriteLine("   EGA : pritisni E;");
  pc::ConsoleWriteLine("   VGA : pritisni V;");
  pc::ConsoleWriteLine("   HGC : pritisni H;");
  pc::ScreenBegins(pc::Screen::Adapter);

  videoCard.adapter = AdapterNone;
  do {
    const uint8_t key = pc::ReadKey();
    // A special key comes as 0 and then its scan code, which must not be
    // taken for a letter.
    if (key == 0)
      pc::ReadKey();
    else
      videoCard.adapter = AdapterOfKey(key);
  } while (videoCard.adapter < 0);

  switch (videoCard.adapter) {
    case AdapterVga:
      SetVideoMode();
      AllocateSprites(LayoutByte, kPlaceSpritesVga);
      pitchWindow.image[0] = AllocatePitch(kPitchBlockBytes, kPlacePitchUpperVga);
      pitchWindow.image[1] = AllocatePitch(kPitchBlockBytes, kPlacePitchLowerVga);
      videoCard.profile = ProfileOf(AdapterVga);
      break;
    case AdapterEga:
      SetVideoMode();
      AllocateSprites(LayoutPlanar, kPlaceSpritesEga);
      pitchWindow.image[0] = AllocatePitch(kPitchBlockBytes, kPlacePitchEga);
      videoCard.profile = ProfileOf(AdapterEga);
      break;
    case AdapterCga:
      AllocateSprites(LayoutPacked, kPlaceSpritesCga);
      pitchWindow.image[0] = AllocatePitch(kPackedPitchBytes, kPlacePitchCga);
      videoCard.profile = ProfileOf(AdapterCga);
      SetVideoMode();
      break;
    default:
      AllocateSprites(LayoutPacked, kPlaceSpritesHgc);
      pitchWindow.image[0] = AllocatePitch(kPackedPitchBytes, kPlacePitchHgc);
      videoCard.profile = ProfileOf(AdapterHgc);
      SetVideoMode();
      break;
  }
  pitchWindow.cameraPos = videoCard.profile.cameraOffset;
}

void GraphicsStartup() {
  pitchList.loaded.clear();  // so that the first match loads its pitch

  spriteTables.slotOfChar.Fill(0);
  spriteTables.slotOfChar['#'] = 1;
  spriteTables.slotOfChar['.'] = 2;
  spriteTables.slotOfChar['*'] = 3;
  spriteTables.slotOfChar[','] = 4;
  spriteTables.slotOfChar['-'] = 5;
  spriteTables.slotOfChar['+'] = 6;
  spriteTables.slotOfChar['%'] = 7;
  spriteTables.slotOfChar['"'] = 8;
  spriteTables.slotOfChar['$'] = 9;

  ComputeClockDots();
  spriteQueue.count = 0;
  scoreboardPanel.clockDots = 0;
  pitchWindow.cameraSpeed = 0;

  SelectAdapter();
  spriteTables.colours = DefaultColourTable(videoCard.profile.bufferLayout);
  LoadFont();
}

}  // namespace game
