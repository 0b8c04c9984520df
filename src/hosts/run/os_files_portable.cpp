#include "hosts/run/os_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

// The calls that read the same on every system (Windows' C library has
// write, pwrite, close and fdatasync under these names or through
// packaging/windows/posix_gaps.h).
namespace run::os {

bool SameFile(const FileId& a, const FileId& b) {
  return a.known && b.known && a.device == b.device && a.inode == b.inode;
}

std::filesystem::path FollowLinks(std::filesystem::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, ec); ++hops) {
    const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

bool WriteAll(int fd, std::string_view bytes, int64_t offset) {
  while (!bytes.empty()) {
    // Windows' write takes an unsigned count; a gigabyte a call suits both.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    const ssize_t n =
        offset < 0 ? ::write(fd, bytes.data(), count) : ::pwrite(fd, bytes.data(), count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (AwaitOutput(fd)) continue;
      errno = EINTR;
      return false;
    }
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += n;
  }
  return true;
}

bool Sync(int fd) { return ::fdatasync(fd) == 0 || errno == EINVAL; }

bool Close(int fd) { return fd < 0 || ::close(fd) == 0; }

}  // namespace run::os
