#include "program/relay_program.h"

#include <cstdio>

// libwebsockets is not part of the Windows build.
int RunRelayProgram(const run::RunOptions&) {
  std::fputs("fudbal: the relay is not built into the Windows program; run it on Linux\n", stderr);
  return 2;
}
