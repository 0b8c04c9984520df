// The --wav file. Samples go to the file as they come; the header's sizes
// are brought up to date at least once a second of sound and at the end,
// so that a run killed or stopped by a full disk leaves a WAV file whose
// header agrees with its samples. To a pipe the header says "as long as
// the stream", which players read to its end.
#pragma once

#include "hosts/hosts_side.h"

#include <cstdint>
#include <span>
#include <string>

#include "hosts/run/output_file.h"

namespace run {

class WavFile {
 public:
  // The file, for the run's opening of all its files at once: once it is
  // begun, Start writes the header.
  OutputFile& File() { return file_; }
  bool Start();
  bool IsOpen() const { return file_.IsOpen(); }
  // False once a write has failed (then see Error()).
  bool Write(std::span<const int16_t> samples);
  const std::string& Error() const { return file_.Error(); }
  // The header's sizes made true, and the file closed (false on a failure).
  bool Finish();

 private:
  void UpdateHeader();

  OutputFile file_;
  std::string bytes_;
  uint64_t samples_ = 0;
  uint64_t samplesInHeader_ = 0;
};

}  // namespace run
