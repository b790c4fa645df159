/*
 * Turns 16-bit input pieces into the delivered 16-bit stream, keeping all pipeline state between
 * calls. Process scales each piece by its gain and cuts it into fixed blocks in pending_.
 * RunBlock, Forward and Drain take each block to the work rate, through the Conditioner, and then
 * through whole codec frames, or straight out for raw. Admit, Deliver and Emit drop the delays at
 * the start and bring the rate to the output rate. Finish must come last: it flushes the partial
 * block and the resampler tails, and pads the delays out with silence. At volume 0 only the sample
 * count is tracked.
 */
#include "audio/chain.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace msc::audio {
namespace {

// The input is cut into blocks of this many per second (20 ms each).
constexpr int kBlocksPerSecond = 50;
// Where the limiters hold peaks: 1 dB under full scale. The codecs set their own ceiling before
// encoding.
constexpr double kRawCeilingDb = -1.0;
constexpr double kOutputCeilingDb = -1.0;

// Runs inside the first member initializer (input_rate_ is declared first), so every later
// initializer sees settings that already passed these checks; any failure throws before a codec is
// built.
const PipelineSettings& Checked(const PipelineSettings& settings) {
  if (MaxLevel(settings.codec) < 0) {
    throw std::invalid_argument("audio: unknown codec");
  }
  // Raw has no level to set: whatever comes with it is ignored.
  if (settings.codec != Codec::kRaw &&
      (settings.level < 0 || settings.level > MaxLevel(settings.codec))) {
    throw std::invalid_argument("audio: level out of range for the codec");
  }
  // The input may be any positive rate; only the two delivered rates are accepted.
  if (settings.input_rate <= 0 || (settings.output_rate != 8000 && settings.output_rate != 16000)) {
    throw std::invalid_argument("audio: unsupported sample rate");
  }
  if (settings.volume < 0 || settings.volume > 10) {
    throw std::invalid_argument("audio: volume out of range");
  }
  return settings;
}

// CodecRate gives 0 for raw, so raw works at the output rate; speex at 16000 Hz out still works at
// 8000 Hz and is resampled afterwards.
int WorkRate(const PipelineSettings& settings) {
  const int codec_rate = CodecRate(settings.codec);
  return codec_rate != 0 ? codec_rate : settings.output_rate;
}

}  // namespace

// The block is a 50th of a second in whole input samples: 22050 Hz gives 441. The max keeps it at
// 1 for rates under 50 Hz. At volume 0 no codec is built, so the conditioner uses the raw ceiling.
Chain::Chain(const PipelineSettings& settings, const ChainTuning& tuning)
    : input_rate_(Checked(settings).input_rate),
      work_rate_(WorkRate(settings)),
      output_rate_(settings.output_rate),
      codec_(settings.volume == 0
                 ? nullptr
                 : MakeFrameCodec(settings.codec, settings.level, tuning.speex_complexity)),
      silent_(settings.volume == 0),
      block_size_(static_cast<std::size_t>(std::max(1, input_rate_ / kBlocksPerSecond))),
      conditioner_(work_rate_, settings.volume, settings.background,
                   codec_ ? codec_->input_ceiling_db() : kRawCeilingDb),
      delay_(0),
      delay_left_(0),
      output_delay_left_(0),
      length_(std::numeric_limits<std::int64_t>::max()) {
  // Silence needs no resamplers, limiter or delay bookkeeping; EmitSilence only counts.
  if (silent_) {
    return;
  }
  if (input_rate_ != work_rate_) {
    to_work_ = std::make_unique<Resampler>(input_rate_, work_rate_, tuning.resampler_quality);
  }
  if (codec_) {
    decoded_.resize(static_cast<std::size_t>(codec_->frame_size()));
    if (work_rate_ != output_rate_) {
      to_output_ = std::make_unique<Resampler>(work_rate_, output_rate_, tuning.resampler_quality);
    }
    // This limiter works at the output rate, so its look-ahead is dropped in Emit, apart from
    // delay_, which is counted in work-rate samples.
    output_limiter_.emplace(LoudLimiter(output_rate_, kOutputCeilingDb));
    output_delay_left_ = output_limiter_->delay();
  }
  // Example: AMR at 8000 Hz has a limiter look-ahead of lround(0.005 × 8000) = 40, plus the
  // codec's 40, so delay_ = 80.
  delay_ = conditioner_.delay() + (codec_ ? codec_->delay() : 0);
  delay_left_ = delay_;
  pending_.reserve(block_size_);
}

Chain::~Chain() = default;

void Chain::Process(std::span<const std::int16_t> input, float gain,
                    std::vector<std::int16_t>& out) {
  // Once Finish has run, further input is ignored.
  if (finished_ || input.empty()) {
    return;
  }
  if (silent_) {
    input_count_ += static_cast<std::int64_t>(input.size());
    EmitSilence(out);
    return;
  }
  // A gain that is no number, or below zero, silences rather than inverts or poisons the stream.
  if (!(gain >= 0.0f) || !std::isfinite(gain)) {
    gain = 0.0f;
  }
  while (!input.empty()) {
    // Tops pending_ up to a whole block. Pieces of 1102 samples with 441-sample blocks run two
    // blocks and leave 220 samples waiting for the next call.
    const std::size_t take = std::min(block_size_ - pending_.size(), input.size());
    for (const std::int16_t sample : input.first(take)) {
      pending_.push_back(static_cast<float>(sample) * gain);
    }
    input = input.subspan(take);
    if (pending_.size() == block_size_) {
      RunBlock(pending_, out);
      pending_.clear();
    }
  }
}

// The order matters: the partial block, then the resampler's tail, then the length, then zero
// padding to flush the delays, then the tails of the output resampler and the output limiter.
void Chain::Finish(std::vector<std::int16_t>& out) {
  if (finished_) {
    return;
  }
  finished_ = true;
  if (silent_) {
    EmitSilence(out);
    return;
  }
  if (!pending_.empty()) {
    RunBlock(pending_, out);
    pending_.clear();
  }
  if (to_work_) {
    work_.clear();
    to_work_->Flush(work_);
    Forward(out);
  }
  // Until now length_ was the int64 maximum, so Admit capped nothing; from here on, the padding
  // past the input's own length is cut.
  length_ = work_count_;

  // Push the delayed samples out with silence (the bed plays on under it), up to whole frames.
  const std::int64_t frame = codec_ ? codec_->frame_size() : 1;
  // Rounds up to whole frames. With work_count_ 8000, delay_ 80 and frame 160: (8000 + 80 + 159) /
  // 160 × 160 = 8160, so 160 zeros go in.
  const std::int64_t end = (work_count_ + delay_ + frame - 1) / frame * frame;
  work_.assign(static_cast<std::size_t>(end - work_count_), 0.0f);
  conditioner_.Run(work_, conditioned_);
  Drain(out);

  if (to_output_) {
    resampled_.clear();
    to_output_->Flush(resampled_);
    Emit(resampled_, out);
  }
  if (output_limiter_) {
    // Zeros as long as the limiter's look-ahead push its last held samples out.
    resampled_.assign(static_cast<std::size_t>(output_limiter_->delay()), 0.0f);
    Emit(resampled_, out);
  }
}

void Chain::RunBlock(std::span<const float> block, std::vector<std::int16_t>& out) {
  work_.clear();
  if (to_work_) {
    to_work_->Process(block, work_);
  } else {
    work_.assign(block.begin(), block.end());
  }
  Forward(out);
}

void Chain::Forward(std::vector<std::int16_t>& out) {
  work_count_ += static_cast<std::int64_t>(work_.size());
  conditioner_.Run(work_, conditioned_);
  Drain(out);
}

void Chain::Drain(std::vector<std::int16_t>& out) {
  if (!codec_) {
    // Raw: the level stage already works at the output rate and rounds; nothing can overshoot
    // after it.
    const auto [first, count] = Admit(conditioned_.size());
    out.insert(out.end(), conditioned_.begin() + static_cast<std::ptrdiff_t>(first),
               conditioned_.begin() + static_cast<std::ptrdiff_t>(first + count));
    conditioned_.clear();
    return;
  }
  const std::size_t frame = static_cast<std::size_t>(codec_->frame_size());
  std::size_t start = 0;
  // Codes only whole frames; any shorter tail stays in conditioned_ until more samples arrive.
  for (; conditioned_.size() - start >= frame; start += frame) {
    codec_->RoundTrip(conditioned_.data() + start, decoded_.data());
    const auto [first, count] = Admit(frame);
    Deliver(std::span<float>(decoded_).subspan(first, count), out);
  }
  conditioned_.erase(conditioned_.begin(),
                     conditioned_.begin() + static_cast<std::ptrdiff_t>(start));
}

// Example: with delay_left_ 80 and a 160-sample frame, 80 are dropped and 80 are kept, unless
// admitted_ is already near length_.
std::pair<std::size_t, std::size_t> Chain::Admit(std::size_t count) {
  const auto dropped = static_cast<std::size_t>(
      std::min<std::int64_t>(delay_left_, static_cast<std::int64_t>(count)));
  delay_left_ -= static_cast<std::int64_t>(dropped);
  const auto kept = static_cast<std::size_t>(
      std::min<std::int64_t>(length_ - admitted_, static_cast<std::int64_t>(count - dropped)));
  admitted_ += static_cast<std::int64_t>(kept);
  return {dropped, kept};
}

void Chain::Deliver(std::span<float> decoded, std::vector<std::int16_t>& out) {
  if (decoded.empty()) {
    return;
  }
  if (to_output_) {
    resampled_.clear();
    to_output_->Process(decoded, resampled_);
    Emit(resampled_, out);
  } else {
    Emit(decoded, out);
  }
}

// The limiter sees every sample, including the look-ahead head that is dropped afterwards, so its
// state stays continuous.
void Chain::Emit(std::span<float> samples, std::vector<std::int16_t>& out) {
  if (output_limiter_) {
    output_limiter_->Run(samples);
    const auto dropped = static_cast<std::size_t>(
        std::min<std::int64_t>(output_delay_left_, static_cast<std::int64_t>(samples.size())));
    output_delay_left_ -= static_cast<std::int64_t>(dropped);
    samples = samples.subspan(dropped);
  }
  const std::size_t old_size = out.size();
  out.resize(old_size + samples.size());
  std::transform(samples.begin(), samples.end(),
                 out.begin() + static_cast<std::ptrdiff_t>(old_size), SaturateToSample);
}

// total is cumulative, so each call appends only what has not been given yet. Repeated calls, and
// the call from Finish, never duplicate samples.
void Chain::EmitSilence(std::vector<std::int16_t>& out) {
  // As many samples as the sounding chain would give: the same rounding at each rate change.
  const std::int64_t total = ConvertedCount(ConvertedCount(input_count_, input_rate_, work_rate_),
                                            work_rate_, output_rate_);
  out.insert(out.end(), static_cast<std::size_t>(total - silence_given_), std::int16_t{0});
  silence_given_ = total;
}

}  // namespace msc::audio
