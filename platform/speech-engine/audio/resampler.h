// A streaming sample-rate converter for one mono channel, built on libsoxr. Input and output are
// floats in 16-bit units, beyond full scale where a gain put them, so that the stages after it
// can still mix and limit before rounding. The output is time-aligned with the input:
// libsoxr drops its own filter delay, and after Flush the total output is
// round(input * out / in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct soxr;

namespace msc::audio {

// libsoxr's filter recipes, from the cheapest to the most precise.
enum class ResamplerQuality {
  kQuick,       // cubic interpolation: cheap, but aliases when going down in rate
  kLow,         // 16-bit precision, wide roll-off
  kMedium,      // 16-bit precision, medium roll-off
  kSixteenBit,  // 16-bit precision, narrow roll-off: flat to 91% of the lower Nyquist rate
  kHigh,        // 20-bit precision
};

// The number of samples a converter from `from_rate` to `to_rate` gives for `count` input
// samples, once flushed: count itself when the rates match.
std::int64_t ConvertedCount(std::int64_t count, int from_rate, int to_rate);

class Resampler {
 public:
  Resampler(int input_rate, int output_rate, ResamplerQuality quality);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Appends to `out` the output that these input samples complete.
  void Process(std::span<const float> input, std::vector<float>& out);
  // Ends the input and appends everything still held back.
  void Flush(std::vector<float>& out);

 private:
  // One call into libsoxr; `input` null ends the stream.
  void Run(const float* input, std::size_t count, std::vector<float>& out);

  soxr* soxr_ = nullptr;
  double ratio_;
};

}  // namespace msc::audio
