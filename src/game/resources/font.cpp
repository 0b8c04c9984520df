// Reading the font file. The game carries no font of its own: without a
// complete "ZAMBRO.SFT" beside it, it cannot write a single word, so any
// failure ends the run with the run-time error report.
#include "game/resources/font.h"

#include "machine/pc/pc.h"
#include "game/resources/sprites.h"

namespace game {

namespace {

// Fixed places of the calls that can end the run, as the report shows them.
constexpr uint16_t kFontSegment = 0x1B07;
constexpr uint16_t kPlaceOpen = 0x002C;
constexpr uint16_t kPlaceRead = 0x0051;
constexpr uint16_t kPlaceShortRead = 0x005A;
constexpr uint16_t kPlaceClose = 0x0073;

// A failed or short block read is a disk read error; a failing open or close
// reports the DOS error number itself.
constexpr uint16_t kDiskReadError = 100;

}  // namespace

void LoadFont() {
  uint16_t handle = 0;
  if (const uint16_t error = pc::OpenFile(kFontFileName, handle); error != pc::kDosOk)
    pc::RunError(error, kFontSegment, kPlaceOpen);
  uint16_t bytesRead = 0;
  if (pc::ReadFile(handle, spriteTables.font.data(), kFontFileBytes, bytesRead) != pc::kDosOk)
    pc::RunError(kDiskReadError, kFontSegment, kPlaceRead);
  if (bytesRead < kFontFileBytes) pc::RunError(kDiskReadError, kFontSegment, kPlaceShortRead);
  if (const uint16_t error = pc::CloseFile(handle); error != pc::kDosOk) pc::RunError(error, kFontSegment, kPlaceClose);
}

}  // namespace game
