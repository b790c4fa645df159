#include "audio/peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace msc::audio {

PeakLimiter::PeakLimiter(float ceiling, int lookahead_samples, double release_samples)
    : ceiling_(ceiling),
      window_(static_cast<std::size_t>(std::max(1, lookahead_samples))),
      release_(1.0 - std::exp(-1.0 / std::max(1.0, release_samples))),
      delayed_(window_, 0.0f),
      released_(window_, 1.0),
      released_sum_(static_cast<double>(window_)),
      queue_pos_(window_),
      queue_gain_(window_) {}

void PeakLimiter::Run(std::span<float> samples) {
  // Why the ceiling holds: a peak at stream position p wants gain t. For the window_ positions
  // p..p+window_-1 the sliding minimum is at most t, and so is the released gain, which never
  // exceeds the minimum. The output gain at p+window_-1 averages exactly those, and that is the
  // moment the delayed peak leaves the delay line.
  const auto window = static_cast<double>(window_);
  for (float& sample : samples) {
    const float magnitude = std::fabs(sample);
    const float wanted = magnitude > ceiling_ ? ceiling_ / magnitude : 1.0f;

    // Sliding minimum of the wanted gains over the last window_ samples: the oldest entry
    // leaves first, so that the new one always finds room.
    if (queue_size_ > 0 && queue_pos_[queue_head_] + window_ <= stream_) {
      queue_head_ = queue_head_ + 1 == window_ ? 0 : queue_head_ + 1;
      --queue_size_;
    }
    while (queue_size_ > 0 && queue_gain_[(queue_head_ + queue_size_ - 1) % window_] >= wanted) {
      --queue_size_;
    }
    const std::size_t tail = (queue_head_ + queue_size_) % window_;
    queue_pos_[tail] = stream_;
    queue_gain_[tail] = wanted;
    ++queue_size_;
    const double minimum = queue_gain_[queue_head_];

    // Down at once, up slowly.
    if (minimum < released_gain_) {
      released_gain_ = minimum;
    } else {
      released_gain_ += (minimum - released_gain_) * release_;
    }

    // Average over the window: the way down becomes a ramp as long as the look-ahead.
    released_sum_ += released_gain_ - released_[ring_];
    released_[ring_] = released_gain_;

    delayed_[ring_] = sample;
    const std::size_t next = ring_ + 1 == window_ ? 0 : ring_ + 1;
    // Divided rather than multiplied by the reciprocal: a window of unit gains gives exactly 1.
    sample = static_cast<float>(delayed_[next] * (released_sum_ / window));

    ring_ = next;
    ++stream_;
    if (ring_ == 0) {
      // Summed afresh once per window, so that rounding cannot creep up over a long stream.
      released_sum_ = std::accumulate(released_.begin(), released_.end(), 0.0);
    }
  }
}

}  // namespace msc::audio
