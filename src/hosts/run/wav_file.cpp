/*
 * Streams 16-bit samples behind a WAV header that is rewritten in place as the sound grows, where
 * the file can seek.
 */
#include "hosts/run/wav_file.h"

#include "machine/sound/speaker_synth.h"
#include "machine/sound/wav_format.h"

namespace run {

bool WavFile::Start() { return file_.Append(sound::WavHeader(file_.Seekable() ? 0 : sound::kWavStreamDataBytes)); }

bool WavFile::Write(std::span<const int16_t> samples) {
  if (!file_.IsOpen() || samples.empty()) return file_.Error().empty();
  bytes_.clear();
  sound::AppendPcm(samples, bytes_);
  const bool ok = file_.Append(bytes_);
  if (ok) samples_ += samples.size();
  // A failed write updates the header at once, so that it covers the samples appended before the
  // failure.
  if (!ok || samples_ - samplesInHeader_ >= static_cast<uint64_t>(sound::kSampleRate)) UpdateHeader();
  return ok;
}

bool WavFile::Finish() {
  if (!file_.IsOpen()) return true;
  UpdateHeader();
  return file_.Close();
}

void WavFile::UpdateHeader() {
  if (!file_.Seekable() || samplesInHeader_ == samples_) return;
  // Two bytes a sample: 1000 samples make 2000 data bytes.
  if (file_.WriteAt(0, sound::WavHeader(samples_ * 2))) samplesInHeader_ = samples_;
}

}  // namespace run
