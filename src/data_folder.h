// The folder the game reads its data from (the font and the pitches), and
// what to say when a file it needs is not there.
#pragma once

#include <string>

// Changes to the data folder: the one named (--data), else the current
// folder when it holds the font, as the DOS game ran; else the first of the
// build's data folder beside the program, the installed data beside it, and
// the installed data where it was configured to go that holds the font. With
// none, the game stays where it is and fails there as the DOS game did.
// False, with the reason in error, when the named folder cannot be entered.
bool EnterDataFolder(const std::string& named, std::string& error);

// The data file a match needs that the current folder lacks, as the game
// looks for it ("font file ZAMBRO.SFT", "pitch file *.TER"); empty when
// both are there.
std::string MissingDataFile();

// The one line that says which file the game did not find where, and how to
// point it at its data.
std::string MissingDataLine(const std::string& file);
