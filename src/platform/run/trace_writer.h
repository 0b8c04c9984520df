// The --trace file: JSON Lines as the machine composes them, kept in a
// buffer and written out in large pieces, with the run's end line last.
#pragma once

#include "platform/host_side.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/pc/machine.h"

namespace run {

class TraceWriter {
 public:
  TraceWriter() = default;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  ~TraceWriter();

  // False with `error` when the file cannot be created.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // One complete JSON object, without the newline.
  void Line(std::string_view line);
  // Adds {"ev":"end","ms":...,"code":N} and closes the file (false on a
  // write error).
  bool Finish(pc::Clock end, int code, std::string& error);

 private:
  void WriteOut();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string buffer_;
  bool failed_ = false;
};

// The end line, as the trace's other lines give their time: the virtual
// milliseconds printed so that they read back to the same double.
std::string EndTraceLine(pc::Clock end, int code);

}  // namespace run
