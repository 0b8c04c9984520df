/*
 * Takes one output file from opening through appended pieces to closing, and turns failed calls
 * into messages. The path given to Open is kept for the later ones. size_ counts only the bytes
 * appended whole, so it is the length a failed append returns to. It starts at 0, which is why
 * Begin must empty an older file before the first Append.
 */
#include "hosts/run/output_file.h"

#include <cerrno>
#include <cstring>

#include "hosts/run/quoted.h"

namespace run {

OutputFile::~OutputFile() { os::Close(fd_); }

bool OutputFile::Open(const std::string& path, std::string& error) {
  std::string reason;
  fd_ = os::OpenOutput(path, made_, reason);
  if (fd_ < 0) {
    error = Printable(path) + ": cannot write: " + reason;
    return false;
  }
  id_ = os::IdOfDescriptor(fd_);
  path_ = path;
  return true;
}

bool OutputFile::Lock(std::string& error) {
  // Devices and pipes take any number of writers; a file takes one run.
  if (fd_ < 0 || !id_.regular || os::LockForWriting(fd_)) return true;
  error = Printable(path_) + ": cannot write: another run is writing it";
  return false;
}

bool OutputFile::Begin() {
  // id_.size is the size found by Open, so Begin belongs before any writing.
  if (fd_ < 0 || !id_.regular || made_ || id_.size == 0) return true;
  if (os::Empty(fd_)) return true;
  Fail(std::strerror(errno));
  return false;
}

void OutputFile::Abandon() {
  os::Close(fd_);
  fd_ = -1;
  // The name is removed only while it still leads to the file opened here; one put there since
  // then stays.
  if (made_) os::RemoveIfStill(path_, id_);
  made_ = false;
}

bool OutputFile::Append(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) return false;
  if (os::WriteAll(fd_, bytes, -1)) {
    size_ += bytes.size();
    unsynced_ = true;
    SyncIfDue();
    return true;
  }
  // Saved first, since cutting back may change errno. If size_ is 100 and a 40-byte piece stops
  // after 15, the file goes back from 115 to 100.
  const int reason = errno;
  // What went in of this piece comes out again.
  if (Seekable()) os::CutBack(fd_, size_);
  Fail(std::strerror(reason));
  return false;
}

bool OutputFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || !Seekable()) return false;
  if (os::WriteAll(fd_, bytes, static_cast<int64_t>(offset))) {
    unsynced_ = true;
    return true;
  }
  if (error_.empty()) Fail(std::strerror(errno));
  return false;
}

void OutputFile::SyncIfDue() {
  if (!unsynced_ || std::chrono::steady_clock::now() - synced_ < std::chrono::seconds(1)) return;
  Sync();
}

void OutputFile::Sync() {
  synced_ = std::chrono::steady_clock::now();
  // Cleared before the attempt, so a failed sync is not tried again until something more is
  // written.
  unsynced_ = false;
  if (fd_ >= 0 && Seekable() && !os::Sync(fd_) && error_.empty()) Fail(std::strerror(errno));
}

bool OutputFile::Close() {
  if (fd_ < 0) return error_.empty();
  if (unsynced_) Sync();
  if (!os::Close(fd_) && error_.empty()) Fail(std::strerror(errno));
  fd_ = -1;
  return error_.empty();
}

void OutputFile::Fail(const char* reason) { error_ = Printable(path_) + ": write error: " + reason; }

}  // namespace run
