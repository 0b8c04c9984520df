/*
 * Streams samples to a WAV file through a small stack buffer. Open writes a header with a data
 * size of zero to hold the place, Write appends samples and counts them, and Finish rewrites the
 * header from that count. A failed write only sets a flag, which Finish turns into its error.
 */
#include "platform/sound/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sound/speaker_synth.h"

namespace sound {
namespace {

constexpr std::size_t kHeaderBytes = 44;
// The sizes in a WAV header are 32 bits; a longer run keeps its first
// samples' worth of size and the data is still there to be read.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void PutLe(uint8_t* at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void MakeHeader(uint8_t (&h)[kHeaderBytes], uint64_t dataBytes) {
  // Clamped so that adding the other 36 header bytes cannot wrap: at the limit the RIFF size is
  // exactly 0xFFFFFFFF.
  const uint32_t data = static_cast<uint32_t>(std::min(dataBytes, kMaxDataBytes));
  std::memcpy(h + 0, "RIFF", 4);
  PutLe(h + 4, data + kHeaderBytes - 8, 4);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  PutLe(h + 16, 16, 4);                   // fmt chunk size
  PutLe(h + 20, 1, 2);                    // PCM
  PutLe(h + 22, 1, 2);                    // mono
  PutLe(h + 24, kSampleRate, 4);
  PutLe(h + 28, kSampleRate * 2, 4);      // bytes a second
  PutLe(h + 32, 2, 2);                    // bytes a frame
  PutLe(h + 34, 16, 2);                   // bits a sample
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data, 4);
}

}  // namespace

// Closing here leaves the sizes unpatched and reports nothing; that takes Finish.
WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  uint8_t header[kHeaderBytes];
  MakeHeader(header, 0);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) failed_ = true;
  return true;
}

void WavWriter::Write(std::span<const int16_t> samples) {
  if (!file_ || samples.empty()) return;
  uint8_t buf[4096];
  std::size_t at = 0;
  while (at < samples.size()) {
    // At most 2048 samples a pass: 5000 go out as 2048, 2048 and 904.
    const std::size_t n = std::min(samples.size() - at, sizeof buf / 2);
    for (std::size_t i = 0; i < n; ++i) PutLe(buf + 2 * i, static_cast<uint16_t>(samples[at + i]), 2);
    if (std::fwrite(buf, 2, n, file_) != n) failed_ = true;
    at += n;
  }
  samples_ += samples.size();
}

bool WavWriter::Finish(std::string& error) {
  if (!file_) return true;
  uint8_t header[kHeaderBytes];
  MakeHeader(header, samples_ * 2);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
    failed_ = true;
  }
  // fclose flushes what stdio still buffers, so a write error may first show here.
  if (std::fclose(file_) != 0) failed_ = true;
  // Keeps the destructor from closing the file again, and makes a second Finish return true at
  // once.
  file_ = nullptr;
  if (failed_) {
    error = path_ + ": write error";
    return false;
  }
  return true;
}

}  // namespace sound
