// The speaker's sound as a WAV file: 16-bit mono PCM at 44100 Hz, written as
// it comes, with the header's sizes filled in when the file is closed.
#pragma once

#include "platform/host_side.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace sound {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Creates the file with a header for no samples yet (false with `error`
  // when it cannot be created).
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(std::span<const int16_t> samples);
  // Patches the sizes and closes the file (false on a write error).
  bool Finish(std::string& error);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace sound
