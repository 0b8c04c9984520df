/*
 * Builds WAV bytes in strings, with one helper writing every number low byte first by shifts,
 * whatever the host's byte order.
 */
#include "machine/sound/wav_format.h"

#include <algorithm>

#include "machine/sound/speaker_synth.h"

namespace sound {
namespace {

void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::string WavHeader(uint64_t dataBytes) {
  const uint32_t data = static_cast<uint32_t>(std::min(dataBytes, kWavMaxDataBytes));
  std::string h;
  h.reserve(kWavHeaderBytes);
  h += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 1000 data bytes give 1036. The clamp above
  // keeps this sum within 32 bits.
  PutLe(h, data + kWavHeaderBytes - 8, 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);  // fmt chunk size
  PutLe(h, 1, 2);   // PCM
  PutLe(h, 1, 2);   // mono
  PutLe(h, kSampleRate, 4);
  PutLe(h, kSampleRate * 2, 4);  // bytes a second
  PutLe(h, 2, 2);                // bytes a frame
  PutLe(h, 16, 2);               // bits a sample
  h += "data";
  PutLe(h, data, 4);
  return h;
}

void AppendPcm(std::span<const int16_t> samples, std::string& out) {
  out.reserve(out.size() + 2 * samples.size());
  // A sample of -2 becomes FFFEh and is stored as FE FF.
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
}

}  // namespace sound
