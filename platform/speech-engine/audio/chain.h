// The audio stage's streaming chain behind AudioPipeline, with the tuning knobs the benchmark
// turns.
//
//   raw:    input gain --> input rate --resample--> output rate --bed, volume, limiter--> 16 bits
//   codecs: input gain --> input rate --resample--> codec rate --bed, volume, limiter--> 16 bits
//           --encode, decode--> --resample--> output rate --limiter--> 16 bits
//
// Steps whose rates match are skipped. The input gain levels the voice, so the bed goes in
// after it and follows the volume with the voice. The gains may lift peaks past full scale at
// any volume, so the limiters always work; the last one catches the codec's overshoot, so it
// sits after everything that could overshoot. The input is taken in fixed blocks of 20 ms,
// whatever pieces it arrives in: every later step then sees the same calls in the same order, so
// the output does not depend on how the input was cut. Delays (the limiters' look-ahead and the
// codec's) are dropped at the start and pushed out with silence at the end, so that the output
// is time-aligned with the input and holds exactly round(input * output rate / input rate)
// samples (rounded at each rate change).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio/conditioner.h"
#include "audio/frame_codec.h"
#include "audio/peak_limiter.h"
#include "audio/resampler.h"

namespace msc::audio {

struct ChainTuning {
  int speex_complexity = kDefaultSpeexComplexity;
  // The recipes differ by less than the benchmark's noise here (the codec costs twenty times as
  // much as resampling); 16-bit precision keeps the speech band flat up to the codec's edge.
  ResamplerQuality resampler_quality = ResamplerQuality::kSixteenBit;
};

class Chain {
 public:
  // Throws std::invalid_argument for settings outside their ranges, std::runtime_error when a
  // codec or the resampler cannot set up.
  explicit Chain(const PipelineSettings& settings, const ChainTuning& tuning = {});
  ~Chain();
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  void Process(std::span<const std::int16_t> input, float gain, std::vector<std::int16_t>& out);
  void Finish(std::vector<std::int16_t>& out);

 private:
  void RunBlock(std::span<const float> block, std::vector<std::int16_t>& out);
  // Takes the new samples in work_ through the level stage and the codec.
  void Forward(std::vector<std::int16_t>& out);
  // Codes every whole frame waiting in conditioned_ (raw: passes everything on).
  void Drain(std::vector<std::int16_t>& out);
  // Of `count` new work-rate samples, the ones to pass on: those past the delay still to drop
  // and within the stream's length.
  // Returns where they start and how many there are.
  std::pair<std::size_t, std::size_t> Admit(std::size_t count);
  // After the codec: to the output rate, then the last limiter and rounding.
  void Deliver(std::span<float> decoded, std::vector<std::int16_t>& out);
  void Emit(std::span<float> samples, std::vector<std::int16_t>& out);
  // Volume 0: only the count matters.
  void EmitSilence(std::vector<std::int16_t>& out);

  int input_rate_;
  int work_rate_;
  int output_rate_;
  std::unique_ptr<FrameCodec> codec_;  // null for raw and at volume 0
  bool silent_;
  bool finished_ = false;
  std::size_t block_size_;  // input samples per block

  std::vector<float> pending_;  // input, with its gain, short of a whole block
  std::unique_ptr<Resampler> to_work_;
  std::vector<float> work_;  // one block at the work rate
  Conditioner conditioner_;
  std::vector<std::int16_t> conditioned_;  // 16-bit samples short of a whole codec frame
  std::vector<float> decoded_;             // one decoded frame
  std::unique_ptr<Resampler> to_output_;
  std::vector<float> resampled_;
  std::optional<PeakLimiter> output_limiter_;

  std::int64_t delay_;              // samples by which the work-rate steps delay the stream
  std::int64_t delay_left_;         // of those, still to drop
  std::int64_t output_delay_left_;  // the output limiter's delay still to drop
  std::int64_t work_count_ = 0;     // work-rate samples made from the input so far
  std::int64_t admitted_ = 0;       // work-rate samples passed on after the delay
  std::int64_t length_;             // the stream's length at the work rate, once known
  std::int64_t input_count_ = 0;    // input samples so far (counted for volume 0 only)
  std::int64_t silence_given_ = 0;  // output samples given at volume 0
};

}  // namespace msc::audio
