// The font file reader on any file: a file of at least 1248 bytes is taken
// as its first 1248 bytes, anything shorter ends the run with the disk read
// error report (caught here as the end of the run it is).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "machine/pc/machine.h"
#include "game/resources/font.h"
#include "game/resources/sprites.h"

using namespace game;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateFolder("fudbal-fuzz-font");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::WriteWholeFile("ZAMBRO.SFT", data, size);
  pc::ResetMachine();
  spriteTables.font.fill(0xA5);
  int code = 0;
  try {
    LoadFont();
  } catch (const pc::ProgramExit& exit) {
    code = exit.code;
  }
  if (size >= spriteTables.font.size()) {
    FUZZ_CHECK(code == 0, "a complete font file must load");
    FUZZ_CHECK(std::memcmp(spriteTables.font.data(), data, spriteTables.font.size()) == 0,
               "the font is the file's first 1248 bytes");
  } else {
    FUZZ_CHECK(code == 100, "a short font file is a disk read error");
  }
  return 0;
}
