#include "program/window_program.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <system_error>

#include "program/program_file.h"

namespace {

constexpr const wchar_t* kWindowProgram = L"fudbal.exe";
constexpr const char* kHeadlessHint = "run with --headless for a run without a window";

// This program's command line without its first word (the program's name,
// quoted or not), so that the arguments go on exactly as they were given.
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
  }
  return line;
}

std::string Narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

DWORD windowProcess = 0;

BOOL CALLBACK CloseWindowOf(HWND window, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == windowProcess) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Ctrl+C or Ctrl+Break in the console, or the console closed: the window
// program has no console to hear it, so its windows are told to close, as
// their close button would, and the game ends as cleanly; this program
// goes on waiting for it.
BOOL WINAPI OnConsoleStop(DWORD) {
  EnumWindows(CloseWindowOf, 0);
  return TRUE;
}

int Fail(const std::wstring& program, const char* what) {
  std::fprintf(stderr, "fudbal: %s %s (%s); %s\n", what, Narrow(program).c_str(),
               std::system_category().message(static_cast<int>(GetLastError())).c_str(), kHeadlessHint);
  return 1;
}

}  // namespace

int ExecWindowProgram(char**) {
  std::error_code ec;
  const std::wstring program = (ProgramFile(ec).parent_path() / kWindowProgram).wstring();
  std::wstring command = L"\"" + program + L"\"" + Arguments();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  // The window program writes its messages where this program writes its.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    return Fail(program, GetLastError() == ERROR_FILE_NOT_FOUND ? "the window program is missing:"
                                                                : "cannot start the window program");
  }
  CloseHandle(child.hThread);
  windowProcess = child.dwProcessId;
  SetConsoleCtrlHandler(OnConsoleStop, TRUE);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  return static_cast<int>(code);
}
