// The few calls on the operating system's files that the run's safety rests
// on, in one place: os_files.cpp for POSIX, os_files_windows.cpp for Windows,
// os_files_portable.cpp what reads the same on both: which file a
// descriptor or a path is (to tell two names of one file), opening an
// output without emptying it, a lock that keeps a second run off a file in
// use, a new file made only where nothing was, and a file removed only
// while its name still means the file the run made. Paths are UTF-8.
#pragma once

#include "hosts/hosts_side.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace run::os {

// Which file a name or a descriptor leads to. Two ids are one file when
// their device and inode agree (a hard link, a bind mount, /dev/fd/N).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
  bool regular = false;  // a plain file, which can be emptied and synced
  bool folder = false;
  bool streamy = false;  // a character device (a terminal, /dev/null): any number may write it
  bool fifo = false;
  uint64_t size = 0;
};
bool SameFile(const FileId& a, const FileId& b);
// Through links; `known` false when there is nothing at `path`.
FileId IdOfPath(const std::string& path);
FileId IdOfDescriptor(int fd);

// Where `path` leads through its links, also when the last of them
// leads to nothing yet (then the path that would be made).
std::filesystem::path FollowLinks(std::filesystem::path path);

// Descriptors 0, 1 and 2 open, so that no file the run opens later takes
// the place of standard output: one that was closed gets a stand-in (the
// read end of an empty pipe), and StandIn tells which file that is, so
// that an output naming it (/dev/stdout) is refused rather than lost.
void KeepStandardDescriptorsOpen();
// The stand-in for descriptor `fd` (0..2), `known` false when it was open.
FileId StandIn(int fd);

// Opens `path` for writing as it is, emptying nothing: an existing file
// (also through a link), or a new file made here, never through a link at
// the last part of the name. A pipe with nobody reading it is refused
// rather than waited on; a pipe or a device is written without blocking
// (WriteAll waits for it). Returns the descriptor, with `made` telling the
// run made the file; -1 with `reason` (strerror's) otherwise.
int OpenOutput(const std::string& path, bool& made, std::string& reason);
// Makes a new file at `path` where nothing is, not even a link; -1 with
// `reason` otherwise.
int CreateNew(const std::string& path, std::string& reason);
// Opens a file to be read. A FIFO is waited on until it has something to
// read or a stop signal comes (then -1 with the reason "stopped"); -1 with
// `reason` otherwise.
int OpenToRead(const std::string& path, std::string& reason);
// Up to `n` bytes into `buffer`: how many, 0 at the end, -1 with errno set
// (EINTR when a stop signal came while it waited).
int64_t Read(int fd, char* buffer, std::size_t n);
// At the start of the file; Rewind goes back there (false when it cannot).
bool AtStart(int fd);
bool Rewind(int fd);

// The descriptor's file kept for this process until it closes it: false
// when another process holds it.
bool LockForWriting(int fd);
bool Empty(int fd);
// Everything written so far onto the disk.
bool Sync(int fd);
// All of `bytes` at `offset`, or at the end when `offset` < 0, going on
// after interrupted and partial writes; false with errno set. A pipe or a
// device that takes no more is waited on until it does or a stop signal
// comes (then EINTR).
bool WriteAll(int fd, std::string_view bytes, int64_t offset);
// Until `fd` takes more bytes; false when a stop signal came first.
bool AwaitOutput(int fd);
// Cuts a regular file back to `size` and writes on from there.
bool CutBack(int fd, uint64_t size);
// False when the system reports a failed write only now (a network disk).
bool Close(int fd);

// Gives the file at `from` (made by the run) the name `to` in the same
// folder, but only when nothing is at `to`; false with `reason` when
// something is, and `from` is left as it is.
bool NameNew(const std::string& from, const std::string& to, std::string& reason);
// Removes `path` only if it still names the file `id` (what the run made).
void RemoveIfStill(const std::string& path, const FileId& id);
// The file or folder at `path` takes writes (a folder: new files); false
// with `reason` otherwise.
bool Writable(const std::string& path, std::string& reason);
// Makes the folder `path` (its parent exists); false with `reason`.
bool MakeFolder(const std::string& path, std::string& reason);
// Removes the folder `path` if it is empty.
void RemoveEmptyFolder(const std::string& path);
// The process's id, for names of temporary files.
long ProcessId();

}  // namespace run::os
