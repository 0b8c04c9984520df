// A file the run writes as it goes (the trace, the recording, the WAV
// file). Each piece is appended whole or not at all: a write the disk
// refuses part-way is taken back, so that a full disk leaves whole lines
// and whole samples. What is written is in the file at once, so that a
// killed run keeps it, and on the disk within a second, so that a power cut
// loses at most the last second. The first failure is kept and later
// writes do nothing.
#pragma once

#include "hosts/hosts_side.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace run {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates or empties the file (false with `error` when it cannot).
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // A regular file, whose start can be written again; not a pipe or a device.
  bool Seekable() const { return seekable_; }
  // All of `bytes` at the end, or none of them (false).
  bool Append(std::string_view bytes);
  // Writes `bytes` over the file from `offset` (a WAV header); false on failure.
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // "PATH: write error: reason" after the first failure, else "".
  const std::string& Error() const { return error_; }
  // Closes the file; false (with Error()) when anything failed.
  bool Close();

 private:
  void Fail(const char* reason);
  // Onto the disk, once a second at most.
  void SyncNowAndThen();

  int fd_ = -1;
  bool seekable_ = false;
  uint64_t size_ = 0;
  std::chrono::steady_clock::time_point synced_ = std::chrono::steady_clock::now();
  std::string path_;
  std::string error_;
};

}  // namespace run
