// The play step: one frame of play on the pitch.
#pragma once

#include <cstdint>

void PlayStep();
