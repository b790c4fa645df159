// A look-ahead peak limiter: keeps every sample within a ceiling by lowering the gain smoothly
// before a peak arrives and raising it again slowly afterwards, instead of flattening the peak.
// The signal comes out delayed by delay() samples; the caller drops that many at the start and
// pushes as many through at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace msc::audio {

class PeakLimiter {
 public:
  // `ceiling` in the samples' own units; `lookahead_samples` >= 1 is also the length of the gain
  // ramp before a peak; `release_samples` is the time constant of the recovery afterwards.
  PeakLimiter(float ceiling, int lookahead_samples, double release_samples);

  int delay() const { return static_cast<int>(window_) - 1; }

  // Limits `samples` in place (each output sample is the input from delay() samples earlier).
  void Run(std::span<float> samples);

 private:
  float ceiling_;
  std::size_t window_;            // look-ahead, in samples
  double release_;                // share of the way back to the wanted gain covered per sample
  std::size_t ring_ = 0;          // position in the rings below: the stream position modulo window_
  std::uint64_t stream_ = 0;      // samples seen
  std::vector<float> delayed_;    // the last window_ input samples
  std::vector<double> released_;  // the last window_ released gains, averaged for the output
  double released_sum_;
  double released_gain_ = 1.0;
  // The smallest wanted gains of the last window_ samples: a queue of (stream position, gain),
  // gains increasing from head to tail, kept in rings of window_ entries.
  std::vector<std::uint64_t> queue_pos_;
  std::vector<float> queue_gain_;
  std::size_t queue_head_ = 0;
  std::size_t queue_size_ = 0;
};

}  // namespace msc::audio
