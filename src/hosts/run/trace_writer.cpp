/*
 * Sends trace lines and the closing end line to one output file; without an open file, lines and
 * finish succeed and do nothing.
 */
#include "hosts/run/trace_writer.h"

#include "math/decimal.h"

namespace run {

std::string EndTraceLine(pc::Clock end, int code) {
  return "{\"ev\":\"end\",\"ms\":" + decimal::Shortest(pc::ClockToMs(end)) + ",\"code\":" + std::to_string(code) + "}";
}

bool TraceWriter::Line(std::string_view line) {
  if (!file_.IsOpen()) return true;
  // Text and newline go out in one append, from a buffer reused between lines.
  line_.assign(line);
  line_ += '\n';
  return file_.Append(line_);
}

bool TraceWriter::Finish(pc::Clock end, int code) {
  if (!file_.IsOpen()) return true;
  Line(EndTraceLine(end, code));
  return file_.Close();
}

}  // namespace run
