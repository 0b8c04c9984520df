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

// What is wrong with the data a match needs in the current folder, found
// as the game looks for it: "no font file ZAMBRO.SFT", "font file
// ZAMBRO.SFT cut short (100 of its 1248 bytes)", "no pitch file *.TER";
// empty when the font is whole and a pitch is there.
std::string DataProblem();

// The one line that says what the game found wrong in which folder, and how
// to point it at its data.
std::string DataProblemLine(const std::string& problem);
