#include "hosts/run/os_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "hosts/run/file_path.h"

// Windows' answers to the run's questions about its files: which file a
// handle is (its volume and file index: Windows' stat gives no inode),
// files made with CREATE_NEW, a lock on a byte far past any file's end (a
// Windows lock keeps others from reading the bytes it covers), a rename
// that never replaces.
namespace run::os {
namespace {

// The errno that says the same as a Windows error, for the run's messages.
int Errno(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
  }
}

// The reason of the last failed call, with errno set to say it too.
std::string LastReason() {
  errno = Errno(GetLastError());
  return std::strerror(errno);
}

std::wstring Wide(const std::string& path) { return PathOf(path).wstring(); }

FileId IdOfHandle(HANDLE h) {
  FileId id;
  if (h == INVALID_HANDLE_VALUE) return id;
  id.known = true;
  const DWORD type = GetFileType(h);
  id.streamy = type == FILE_TYPE_CHAR;
  id.fifo = type == FILE_TYPE_PIPE;
  BY_HANDLE_FILE_INFORMATION info{};
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    id.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    id.regular = !id.folder;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return id;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A descriptor for `h` (closed with it), or -1 with `reason`.
int Descriptor(HANDLE h, int flags, std::string& reason) {
  if (h == INVALID_HANDLE_VALUE) {
    reason = LastReason();
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    CloseHandle(h);
    reason = std::strerror(errno);
  }
  return fd;
}

HANDLE OpenForWriting(const std::string& path, DWORD how) {
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     how, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileId standIns[3];

}  // namespace

FileId IdOfPath(const std::string& path) {
  // A folder is opened only with FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE h =
      CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const FileId id = IdOfHandle(h);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return id;
}

FileId IdOfDescriptor(int fd) { return fd < 0 ? FileId{} : IdOfHandle(HandleOf(fd)); }

void KeepStandardDescriptorsOpen() {
  // A closed one is NUL, a device any number may write: nothing to refuse.
  for (int fd = 0; fd <= 2; ++fd) {
    if (HandleOf(fd) != INVALID_HANDLE_VALUE) continue;
    const int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (null >= 0 && null != fd) {
      _dup2(null, fd);
      _close(null);
    }
  }
}

FileId StandIn(int fd) { return fd >= 0 && fd <= 2 ? standIns[fd] : FileId{}; }

int OpenOutput(const std::string& path, bool& made, std::string& reason) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    HANDLE h = OpenForWriting(path, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) {
      made = true;
      return Descriptor(h, _O_WRONLY, reason);
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
    h = OpenForWriting(path, OPEN_EXISTING);
    if (h != INVALID_HANDLE_VALUE) {
      made = false;
      return Descriptor(h, _O_WRONLY, reason);
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND) break;
  }
  reason = LastReason();
  return -1;
}

int CreateNew(const std::string& path, std::string& reason) {
  return Descriptor(OpenForWriting(path, CREATE_NEW), _O_WRONLY, reason);
}

int OpenToRead(const std::string& path, std::string& reason) {
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return Descriptor(h, _O_RDONLY, reason);
}

int64_t Read(int fd, char* buffer, std::size_t n) {
  return _read(fd, buffer, static_cast<unsigned>(n > 0x40000000u ? 0x40000000u : n));
}

// Windows' descriptors always block: nothing to wait for here.
bool AwaitOutput(int) { return true; }

bool AtStart(int fd) { return _lseeki64(fd, 0, SEEK_CUR) == 0; }

bool Rewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

bool LockForWriting(int fd) {
  OVERLAPPED beyond{};
  beyond.Offset = 0xFFFFFFFE;
  beyond.OffsetHigh = 0x7FFFFFFF;
  if (LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond)) return true;
  return GetLastError() != ERROR_LOCK_VIOLATION;  // a file system without locks is not in use
}

bool Empty(int fd) { return _chsize_s(fd, 0) == 0 && _lseeki64(fd, 0, SEEK_SET) == 0; }

bool CutBack(int fd, uint64_t size) {
  return _chsize_s(fd, static_cast<long long>(size)) == 0 && _lseeki64(fd, static_cast<long long>(size), SEEK_SET) >= 0;
}

bool NameNew(const std::string& from, const std::string& to, std::string& reason) {
  // Without MOVEFILE_REPLACE_EXISTING a file already at `to` stays.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0)) return true;
  reason = LastReason();
  return false;
}

void RemoveIfStill(const std::string& path, const FileId& id) {
  if (SameFile(IdOfPath(path), id)) DeleteFileW(Wide(path).c_str());
}

// Windows' permissions are lists that only trying tells: a file is opened
// for writing without changing it; in a folder a file is made that is gone
// again when closed.
bool Writable(const std::string& path, std::string& reason) {
  const bool folder = IdOfPath(path).folder;
  std::wstring wide = Wide(path);
  if (folder) wide += L"\\.fudbal-can-write-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE h =
      CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  folder ? CREATE_NEW : OPEN_EXISTING,
                  folder ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason = LastReason();
    return false;
  }
  CloseHandle(h);
  return true;
}

void RemoveEmptyFolder(const std::string& path) { RemoveDirectoryW(Wide(path).c_str()); }

bool MakeFolder(const std::string& path, std::string& reason) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return true;
  reason = LastReason();
  return false;
}

long ProcessId() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace run::os
