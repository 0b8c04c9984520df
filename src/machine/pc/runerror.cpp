// The run-time error report: the text on the console (while it is in text
// mode) and on stderr, then the end of the run with the error as exit code.
#include <cstdio>

#include "machine/pc/machine_state.h"

namespace pc {

void RunError(uint16_t code, uint16_t placeSegment, uint16_t placeOffset) {
  char text[48];
  std::snprintf(text, sizeof text, "Runtime error %u at %04X:%04X.", static_cast<unsigned>(code),
                static_cast<unsigned>(placeSegment), static_cast<unsigned>(placeOffset));
  if (Video().mode == DisplayMode::Text) ConsoleWriteLine(text);
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  throw ProgramExit{code};
}

}  // namespace pc
