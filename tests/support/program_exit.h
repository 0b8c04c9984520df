// Runs a piece of the game that may end the program (the run-time error
// report of a missing or short data file), and keeps how it ended.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "machine/pc/machine.h"

struct Outcome {
  int code = 0;  // 0: the program goes on
  std::string err;
};

template <typename F>
Outcome RunUntilExit(F f) {
  Outcome o;
  testing::internal::CaptureStderr();
  try {
    f();
  } catch (const pc::ProgramExit& e) {
    o.code = e.code;
  }
  o.err = testing::internal::GetCapturedStderr();
  return o;
}
