/*
 * Appends lines to a memory buffer and writes it to the file whenever it reaches kWriteSize; a
 * failed write is only remembered, and Finish reports it after closing the file.
 */
#include "platform/run/trace_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "math/decimal.h"

namespace run {
namespace {

constexpr std::size_t kWriteSize = 1 << 20;

}  // namespace

std::string EndTraceLine(pc::Clock end, int code) {
  return "{\"ev\":\"end\",\"ms\":" + decimal::Shortest(pc::ClockToMs(end)) + ",\"code\":" + std::to_string(code) +
         "}";
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

bool TraceWriter::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  // The extra 4096 bytes let a line that crosses kWriteSize fit without the buffer growing, up to
  // that length.
  buffer_.reserve(kWriteSize + 4096);
  return true;
}

void TraceWriter::Line(std::string_view line) {
  if (!file_) return;
  buffer_ += line;
  buffer_ += '\n';
  if (buffer_.size() >= kWriteSize) WriteOut();
}

void TraceWriter::WriteOut() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

bool TraceWriter::Finish(pc::Clock end, int code, std::string& error) {
  if (!file_) return true;
  Line(EndTraceLine(end, code));
  WriteOut();
  if (std::fclose(file_) != 0) failed_ = true;
  // Null marks the file as closed: Line then ignores its input and the destructor does not close
  // again.
  file_ = nullptr;
  if (failed_) {
    error = path_ + ": write error";
    return false;
  }
  return true;
}

}  // namespace run
