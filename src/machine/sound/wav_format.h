// The speaker's sound as WAV bytes: 16-bit mono PCM at 44100 Hz, a 44-byte
// header and the samples little-endian. The run layer writes the file.
#pragma once

#include "machine/machine_side.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sound {

constexpr std::size_t kWavHeaderBytes = 44;
// The sizes in a WAV header are 32 bits; a longer run keeps its first
// samples' worth of size and the data is still there to be read.
constexpr uint64_t kWavMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);
// What a stream (a pipe) gives as its size, since it cannot be told at the
// end: 2 GiB less a page, a length that readers take as "read to the end",
// also those that hold sizes as signed 32-bit numbers.
constexpr uint64_t kWavStreamDataBytes = 0x7FFFF000;

// The header for `dataBytes` of samples.
std::string WavHeader(uint64_t dataBytes);
// Appends the samples to `out` as the file holds them.
void AppendPcm(std::span<const int16_t> samples, std::string& out);

}  // namespace sound
