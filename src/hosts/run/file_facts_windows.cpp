#include "hosts/run/file_facts.h"

#include <windows.h>

#include <cerrno>
#include <filesystem>

#include "hosts/run/file_path.h"

namespace run {
namespace {

// A folder is opened only with FILE_FLAG_BACKUP_SEMANTICS.
HANDLE OpenToLook(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The errno that says the same as a Windows error, for the run's messages.
int Errno(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

}  // namespace

FileFacts FactsOf(const std::string& path) {
  FileFacts facts;
  const std::wstring wide = PathOf(path).wstring();
  const HANDLE h = OpenToLook(wide);
  if (h == INVALID_HANDLE_VALUE) return facts;
  facts.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) == FILE_TYPE_CHAR) {
    facts.device = true;
  } else if (GetFileInformationByHandle(h, &info)) {
    facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  }
  CloseHandle(h);
  return facts;
}

// Windows' permissions are lists that only trying tells: a file is opened
// for writing without changing it; in a folder a file is made that is gone
// again when closed.
int WriteRefusal(const std::string& path, bool folder) {
  std::wstring wide = PathOf(path).wstring();
  if (folder) wide += L"\\.fudbal-can-write-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               folder ? CREATE_NEW : OPEN_EXISTING,
                               folder ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Errno(GetLastError());
  CloseHandle(h);
  return 0;
}

}  // namespace run
