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

// Windows' permissions are lists that only opening tells: a file is opened
// for writing without changing it, a folder asked whether it is read-only.
int WriteRefusal(const std::string& path, bool folder) {
  const std::wstring wide = PathOf(path).wstring();
  if (folder) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? ENOENT : 0;
  }
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  CloseHandle(h);
  return 0;
}

}  // namespace run
