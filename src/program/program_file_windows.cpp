#include "program/program_file.h"

#include <windows.h>

#include <string>

std::filesystem::path ProgramFile(std::error_code& ec) {
  // The name may be longer than MAX_PATH: the buffer grows until it fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) {
      ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
      return {};
    }
    if (n < name.size()) {
      name.resize(n);
      ec.clear();
      return name;
    }
    name.resize(name.size() * 2);
  }
}
