// A file the run writes as it goes (the trace, the recording, the WAV
// file). It is opened in two steps, so that a refused run changes nothing:
// Open finds or makes the file, emptying nothing; once every file of the
// run is open and none is another, Lock keeps other runs off it and Begin
// empties it, and a run refused in between abandons it (a file it made is
// removed). Each piece is appended whole or not at all: a write the disk
// refuses part-way is taken back, so that a full disk leaves whole lines
// and whole samples. What is written is in the file at once, so that a
// killed run keeps it, and on the disk within a second while the run goes
// on (SyncIfDue) and at the close, so that a power cut loses at most the
// last second. The first failure is kept and later writes do nothing.
#pragma once

#include "hosts/hosts_side.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/run/os_files.h"

namespace run {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Opens the file as it is, or makes it (never through a link at the last
  // part of its name): false with `error` ("PATH: cannot write: reason")
  // when it cannot be.
  bool Open(const std::string& path, std::string& error);
  // Which file it is (valid after Open).
  const os::FileId& Id() const { return id_; }
  // Keeps other runs off the file until it is closed: false with `error`
  // when another run writes it.
  bool Lock(std::string& error);
  // Empties the file opened; false (with Error()) when it cannot be.
  bool Begin();
  // Closes a file not begun, and removes it if Open made it.
  void Abandon();
  bool IsOpen() const { return fd_ >= 0; }
  // A regular file, whose start can be written again; not a pipe or a device.
  bool Seekable() const { return id_.regular; }
  // All of `bytes` at the end, or none of them (false).
  bool Append(std::string_view bytes);
  // Writes `bytes` over the file from `offset` (a WAV header); false on failure.
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // Onto the disk when something was written since, and a second has gone
  // by since the last time.
  void SyncIfDue();
  // "PATH: write error: reason" after the first failure, else "".
  const std::string& Error() const { return error_; }
  // Syncs and closes the file; false (with Error()) when anything failed.
  bool Close();

 private:
  void Fail(const char* reason);
  void Sync();

  int fd_ = -1;
  bool made_ = false;
  bool unsynced_ = false;
  os::FileId id_;
  uint64_t size_ = 0;
  std::chrono::steady_clock::time_point synced_ = std::chrono::steady_clock::now();
  std::string path_;
  std::string error_;
};

}  // namespace run
