#include "hosts/run/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace run {
namespace {

// Writes all of `bytes` at `offset` (or at the end when offset < 0),
// going on after interrupted and partial writes.
bool WriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    // Windows' write takes an unsigned count; a gigabyte a call suits both.
    const auto count = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    const ssize_t n = offset < 0 ? ::write(fd, bytes.data(), count) : ::pwrite(fd, bytes.data(), count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    if (offset >= 0) offset += static_cast<off_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  seekable_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  path_ = path;
  return true;
}

bool OutputFile::Append(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) return false;
  if (WriteAll(fd_, bytes, -1)) {
    size_ += bytes.size();
    SyncNowAndThen();
    return true;
  }
  const int reason = errno;
  // What went in of this piece comes out again.
  if (seekable_ && ::ftruncate(fd_, static_cast<off_t>(size_)) == 0) {
    ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET);
  }
  Fail(std::strerror(reason));
  return false;
}

bool OutputFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || !seekable_) return false;
  if (WriteAll(fd_, bytes, static_cast<off_t>(offset))) return true;
  if (error_.empty()) Fail(std::strerror(errno));
  return false;
}

bool OutputFile::Close() {
  if (fd_ < 0) return error_.empty();
  if (::close(fd_) != 0 && error_.empty()) Fail(std::strerror(errno));
  fd_ = -1;
  return error_.empty();
}

void OutputFile::SyncNowAndThen() {
  const auto now = std::chrono::steady_clock::now();
  if (!seekable_ || now - synced_ < std::chrono::seconds(1)) return;
  synced_ = now;
  if (::fdatasync(fd_) != 0) Fail(std::strerror(errno));
}

void OutputFile::Fail(const char* reason) { error_ = path_ + ": write error: " + reason; }

}  // namespace run
