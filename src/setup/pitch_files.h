// Pitch pictures: the list of "*.TER" files and the run-length decoder.
#pragma once

#include <string>

extern std::string chosenPitchName;  // at most 12 characters
extern std::string loadedPitchName;

void LoadPitch();
