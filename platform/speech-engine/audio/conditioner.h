// The level stage, at the work rate (the codec's, or the delivered rate for raw): the background
// bed under the levelled voice, the volume's gain, the limiter, and the rounding to 16 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/background_bed.h"
#include "audio/peak_limiter.h"

namespace msc::audio {

// The gain of a volume setting 0..10 (clamped), as a factor: 0 at 0, 1 at 5 (the voice at its
// calibrated level), +10 dB at 10.
double VolumeGain(int volume);

// The limiter that keeps the gains from clipping, at `sample_rate`, holding peaks at
// `ceiling_db` (below full scale).
PeakLimiter LoudLimiter(int sample_rate, double ceiling_db);

// Rounds to the nearest 16-bit sample, saturating instead of wrapping.
inline std::int16_t SaturateToSample(float value) {
  if (value >= 32767.0f) {
    return 32767;
  }
  if (value <= -32768.0f) {
    return -32768;
  }
  return static_cast<std::int16_t>(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

class Conditioner {
 public:
  // Peaks are held at `ceiling_db`.
  Conditioner(int sample_rate, int volume, bool background, double ceiling_db);

  // Samples by which the output lags the input (the limiter's look-ahead).
  int delay() const { return limiter_.delay(); }

  // Conditions `samples` (16-bit units; overwritten as scratch) and appends the 16-bit result
  // to `out`.
  void Run(std::span<float> samples, std::vector<std::int16_t>& out);

 private:
  float gain_;
  std::optional<BackgroundBed> bed_;
  PeakLimiter limiter_;
};

}  // namespace msc::audio
