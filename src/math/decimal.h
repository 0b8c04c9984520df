// Doubles as decimal text and back, the same on every C++ library the game
// builds with: the trace's numbers, the script's numbers. Not every library
// has std::to_chars and std::from_chars for doubles, and where the writing
// differed a trace would too.
#pragma once

#include <string>
#include <string_view>

namespace decimal {

// The shortest decimal text that reads back as exactly v, the nearest to v
// of those, written as std::to_chars(first, last, v) writes it: fixed or
// scientific notation, whichever has fewer characters (fixed on a tie),
// "1e+05", "0.001", "-0"; "inf", "-inf", "nan" and "-nan" for the rest.
void AppendShortest(std::string& out, double v);
std::string Shortest(double v);

// The whole of text as a finite decimal number ("-12.5", ".5", "1e-3"),
// rounded to the nearest double. Refused, leaving value as it was: an
// empty text, a sign other than a leading '-', spaces, anything after the
// number, hexadecimal, infinities and NaN, and numbers too large for a
// double or so small that they would round to zero.
bool Parse(std::string_view text, double& value);

}  // namespace decimal
