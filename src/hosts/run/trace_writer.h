// The --trace file: JSON Lines as the machine composes them, each line
// written whole as it comes (a killed run keeps every line but the one
// being written), with the run's end line last.
#pragma once

#include "hosts/hosts_side.h"

#include <string>
#include <string_view>

#include "machine/pc/machine.h"
#include "hosts/run/output_file.h"

namespace run {

class TraceWriter {
 public:
  bool IsOpen() const { return file_.IsOpen(); }
  // The file, for the run's opening of all its files at once.
  OutputFile& File() { return file_; }
  // One complete JSON object, without the newline; false once a write failed.
  bool Line(std::string_view line);
  const std::string& Error() const { return file_.Error(); }
  // Adds {"ev":"end","ms":...,"code":N} and closes the file (false on a
  // write error).
  bool Finish(pc::Clock end, int code);

 private:
  OutputFile file_;
  std::string line_;
};

// The end line, as the trace's other lines give their time: the virtual
// milliseconds printed so that they read back to the same double.
std::string EndTraceLine(pc::Clock end, int code);

}  // namespace run
