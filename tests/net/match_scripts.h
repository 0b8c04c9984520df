// The scripts of a whole match for two players and for one process, and
// the files of the tests of whole network games.
#pragma once

#include <filesystem>
#include <string>

namespace net_test {

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The two people's scripts of a whole match, cut from the two-person
// determinism script: the host plays team 1 on the keypad and runs the
// start and setup screens; the guest plays team 2 on its own keypad and
// cursor keys, which its machine turns into team 2's letters. `one.txt`
// is the same input as one process gets it.
void WriteMatchScripts(const std::filesystem::path& dir);
// One process playing `script` headless, its trace.
std::string PlayAlone(const std::filesystem::path& dir, const std::string& script, const std::string& name);

}  // namespace net_test
