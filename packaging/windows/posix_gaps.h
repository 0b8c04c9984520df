// The few POSIX calls the game's files use that Windows' C library has
// under other names or not at all, given to every file of the Windows build
// (-include): so that those files stay one for both systems. What differs
// in substance (a file's identity, user folders, signals, starting the
// window program) has twin files of its own (NAME_windows.cpp).
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <io.h>
#include <unistd.h>

// Not inherited by programs this one starts: the Windows meaning of the
// flag. Every open() of the game's files gives it, so that it also asks
// for the bytes as they are: Windows' C library would otherwise write each
// \n as \r\n.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif

// Windows' write takes an unsigned count; a longer write goes in pieces of
// 1 GiB, which the callers' loops take as partial writes.
constexpr std::size_t kMaxWritePiece = std::size_t{1} << 30;
inline long long write(int fd, const void* bytes, std::size_t count) {
  return _write(fd, bytes, static_cast<unsigned>(count > kMaxWritePiece ? kMaxWritePiece : count));
}

// Onto the disk: data and size alike (Windows flushes both at once).
inline int fdatasync(int fd) { return _commit(fd); }

// A write at `offset` that leaves the file's position where it was.
inline long long pwrite(int fd, const void* bytes, std::size_t count, long long offset) {
  const long long at = _lseeki64(fd, 0, SEEK_CUR);
  if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  const long long n = write(fd, bytes, count);
  _lseeki64(fd, at, SEEK_SET);
  return n;
}

inline std::tm* localtime_r(const std::time_t* when, std::tm* out) {
  return localtime_s(out, when) == 0 ? out : nullptr;
}
#endif
