// The speech engine's audio stage: everything between the synthesizer's samples and the pieces
// handed to the caller. Volume, the optional background bed, resampling to the delivered rate and
// the round trip through the session's codec at its level, streaming, one instance per session.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace msc::audio {

// The audio encodings a session can ask for ("aue"); the -fx variants are fixed-point builds of
// their base codecs and sound the same.
enum class Codec { kRaw, kSpeex, kSpeexWb, kAmr, kAmrFx, kAmrWb, kAmrWbFx };

// The codec an "aue" name stands for ("raw", "speex", "speex-wb", "amr", "amr-fx", "amr-wb",
// "amr-wb-fx"); nullopt for any other name.
std::optional<Codec> CodecForName(std::string_view name);
// The levels a codec accepts: 0..10 for the speex family, 0..7 for the amr family; raw has none
// (its maximum is 0).
int MaxLevel(Codec codec);

struct PipelineSettings {
  int input_rate = 22050;   // the synthesizer's sample rate
  int output_rate = 16000;  // the delivered rate: 8000 or 16000
  Codec codec = Codec::kRaw;
  int level = 0;            // speex quality or AMR mode (MR475..MR122); ignored for raw
  bool background = false;  // mix the background bed under the speech, 20-30 dB below it
  int volume = 5;           // 0 silent, 5 the voice's calibrated level, 10 loud without clipping
};

// Streaming processor: synthesizer samples in, delivered samples (16-bit mono at output_rate)
// out. The output is time-aligned with the input and as long (to the sample, after Finish), and
// depends only on the samples, never on how they were split between calls. Not thread-safe:
// one session's worker uses it.
class AudioPipeline {
 public:
  // The settings must be valid (a known codec, a level within MaxLevel, a positive input rate,
  // an output rate of 8000 or 16000, a volume of 0..10): otherwise throws
  // std::invalid_argument. Throws std::runtime_error if a codec or the resampler cannot set up.
  explicit AudioPipeline(const PipelineSettings& settings);
  ~AudioPipeline();
  AudioPipeline(const AudioPipeline&) = delete;
  AudioPipeline& operator=(const AudioPipeline&) = delete;

  // Appends the output for these input samples to `out` (possibly nothing yet: the stage works
  // in 20 ms blocks, and the codecs and resamplers hold back a few tens of milliseconds more).
  // Each sample is first multiplied by `gain`: the speaking voice's level and the loudness that
  // markup asks for. Whatever the gain, the limiters keep the peaks 1 dB under full scale; a
  // gain below zero or no number at all counts as 0.
  void Process(std::span<const std::int16_t> input, std::vector<std::int16_t>& out,
               float gain = 1.0f);
  // Flushes everything still held back into `out`. Call once, after the last Process; later
  // calls of either are ignored.
  void Finish(std::vector<std::int16_t>& out);
  // Process and Finish throw only when memory runs out: std::bad_alloc, or std::runtime_error
  // from the resampler.

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// An address inside the resampling library. That library brings the OpenMP runtime, which is
// not made to be unloaded; the engine pins it so that it stays for the life of the process.
const void* AddressInResamplingLibrary();

}  // namespace msc::audio
