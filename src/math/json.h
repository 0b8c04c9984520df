// The two JSON values the trace writes by hand: strings and numbers. Every
// trace line of the machine and of the game is composed with these, so one
// rule holds for all of it: each line is plain ASCII, whatever the code
// page of a team's name.
#pragma once

#include <string>
#include <string_view>

namespace json {

// text in double quotes: '"' and '\' behind a backslash, control
// characters and bytes from 7Fh on as \u00XX, the rest as it is.
void AppendString(std::string& out, std::string_view text);
// The shortest text that reads back to v; null for infinities and NaN,
// which JSON has no words for.
void AppendNumber(std::string& out, double v);

}  // namespace json
