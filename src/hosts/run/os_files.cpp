#include "hosts/run/os_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/run/stop_signals.h"

namespace run::os {
namespace {

FileId IdOf(const struct stat& st) {
  FileId id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.known = true;
  id.regular = S_ISREG(st.st_mode);
  id.folder = S_ISDIR(st.st_mode);
  id.streamy = S_ISCHR(st.st_mode);
  id.fifo = S_ISFIFO(st.st_mode);
  id.size = static_cast<uint64_t>(st.st_size);
  return id;
}

// Opened without waiting (a FIFO), then blocking as every output is.
int Blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Until `fd` has input (or its writer came and went); false when a stop
// signal came first.
bool AwaitInput(int fd) {
  pollfd waits[2] = {{fd, POLLIN, 0}, {StopDescriptor(), POLLIN, 0}};
  for (;;) {
    if (StopSignal() != 0) return false;
    const int n = ::poll(waits, StopDescriptor() >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // the read that follows tells
    if (waits[1].revents != 0) return false;
    if (waits[0].revents != 0) return true;
  }
}

std::string Reason(int error) {
  if (error == ENXIO) return "nobody reads that pipe";
  return std::strerror(error);
}

}  // namespace

bool AwaitOutput(int fd) {
  pollfd waits[2] = {{fd, POLLOUT, 0}, {StopDescriptor(), POLLIN, 0}};
  for (;;) {
    const int n = ::poll(waits, StopDescriptor() >= 0 ? 2 : 1, -1);
    if (n < 0 && errno == EINTR) continue;
    // Writable (or broken: the write tells) goes first, also after a stop,
    // so that a stopped run still finishes what the pipe takes.
    if (n < 0 || waits[0].revents != 0) return true;
    if (waits[1].revents != 0) return false;
  }
}

FileId IdOfPath(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? IdOf(st) : FileId{};
}

FileId IdOfDescriptor(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? IdOf(st) : FileId{};
}

namespace {
FileId standIns[3];
}  // namespace

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is this one, the pipe's read end; with
    // its write end closed, reading it ends at once and writing it fails.
    int ends[2];
    if (::pipe(ends) != 0) return;
    if (ends[0] != fd) {
      ::dup2(ends[0], fd);
      ::close(ends[0]);
    }
    ::close(ends[1]);
    standIns[fd] = IdOfDescriptor(fd);
  }
}

FileId StandIn(int fd) { return fd >= 0 && fd <= 2 ? standIns[fd] : FileId{}; }

int OpenOutput(const std::string& path, bool& made, std::string& reason) {
  // Made, or found: a file that appears or goes between the two tries is
  // looked at again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd >= 0) {
      made = true;
      return Blocking(fd);
    }
    if (errno != EEXIST) break;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      made = false;
      return IdOfDescriptor(fd).regular ? Blocking(fd) : fd;
    }
    if (errno != ENOENT) break;
    if (IsLink(path)) {
      reason = "a link to a file that is not there";
      return -1;
    }
  }
  reason = Reason(errno);
  return -1;
}

int CreateNew(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) reason = Reason(errno);
  return fd;
}

int OpenToRead(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = Reason(errno);
    return -1;
  }
  if (IdOfDescriptor(fd).fifo && !AwaitInput(fd)) {
    ::close(fd);
    reason = "stopped";
    return -1;
  }
  return Blocking(fd);
}

int64_t Read(int fd, char* buffer, std::size_t n) {
  // A terminal or a pipe may keep the read waiting: a stop ends it.
  if (!IdOfDescriptor(fd).regular && !AwaitInput(fd)) {
    errno = EINTR;
    return -1;
  }
  ssize_t got = 0;
  do got = ::read(fd, buffer, n);
  while (got < 0 && errno == EINTR);
  return got;
}

bool AtStart(int fd) { return ::lseek(fd, 0, SEEK_CUR) == 0; }

bool Rewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool LockForWriting(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return errno != EWOULDBLOCK;  // a file system without locks is not in use
  }
  return true;
}

bool Empty(int fd) { return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0; }

bool CutBack(int fd, uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool NameNew(const std::string& from, const std::string& to, std::string& reason) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    reason = Reason(errno);
    return false;
  }
#endif
  // Where the file system cannot rename without replacing: a second name,
  // which is never given over an existing one, then the first removed.
  if (::link(from.c_str(), to.c_str()) != 0) {
    reason = Reason(errno);
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

void RemoveIfStill(const std::string& path, const FileId& id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && SameFile(IdOf(st), id)) ::unlink(path.c_str());
}

bool Writable(const std::string& path, std::string& reason) {
  const FileId id = IdOfPath(path);
  if (::access(path.c_str(), id.folder ? W_OK | X_OK : W_OK) == 0) return true;
  reason = Reason(errno);
  return false;
}

void RemoveEmptyFolder(const std::string& path) { ::rmdir(path.c_str()); }

bool MakeFolder(const std::string& path, std::string& reason) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  reason = Reason(errno);
  return false;
}

long ProcessId() { return static_cast<long>(::getpid()); }

}  // namespace run::os
