// The running program's own file, to find what is installed beside it.
#pragma once

#include <filesystem>
#include <system_error>

// The full path of this program's executable; `ec` is set when the system
// does not say.
std::filesystem::path ProgramFile(std::error_code& ec);
