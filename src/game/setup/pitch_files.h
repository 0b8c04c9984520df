// Pitch pictures: the list of "*.TER" files and the run-length decoder.
#pragma once

#include "game/game_side.h"

#include <string>

namespace game {

// The pitch files the game lists, by their DOS name.
constexpr const char* kPitchPattern = "*.TER";

struct PitchListRecord {
  std::string chosen;  // at most 12 characters
  std::string loaded;  // the one the pitch window's image holds; empty: none
};
extern PitchListRecord pitchList;

// The pitch list of the setup screen: the first file matching "*.TER"
// (every attribute allowed), then the next one, starting again with the
// first after the last. Without any pitch file the run ends with run-time
// error 2 (file not found).
std::string FirstPitchFile();
std::string NextPitchFile();

// Decodes pitchList.chosen into pitchWindow.image, unless it is already there.
void LoadPitch();

}  // namespace game
