#include "audio/conditioner.h"

#include <algorithm>
#include <cmath>

namespace msc::audio {
namespace {

// Gain in dB per volume step: 4.5 dB a step below 5 (volume 1 is 18 dB down, quiet but
// audible), 2 dB a step above it, where the limiter takes more and more of the peaks.
constexpr double kStepDownDb = 4.5;
constexpr double kStepUpDb = 2.0;
constexpr int kUnityVolume = 5;
constexpr int kMaxVolume = 10;

// The limiter reacts over 5 ms ahead of a peak and recovers with an 80 ms time constant: quick
// enough to follow syllables, slow enough not to distort the waveform.
constexpr double kLookaheadSeconds = 0.005;
constexpr double kReleaseSeconds = 0.08;

}  // namespace

double VolumeGain(int volume) {
  volume = std::clamp(volume, 0, kMaxVolume);
  if (volume == 0) {
    return 0.0;
  }
  const double step = volume < kUnityVolume ? kStepDownDb : kStepUpDb;
  return std::pow(10.0, (volume - kUnityVolume) * step / 20.0);
}

PeakLimiter LoudLimiter(int sample_rate, double ceiling_db) {
  return PeakLimiter(static_cast<float>(32767.0 * std::pow(10.0, ceiling_db / 20.0)),
                     static_cast<int>(std::lround(kLookaheadSeconds * sample_rate)),
                     kReleaseSeconds * sample_rate);
}

Conditioner::Conditioner(int sample_rate, int volume, bool background, double ceiling_db)
    : gain_(static_cast<float>(VolumeGain(volume))),
      limiter_(LoudLimiter(sample_rate, ceiling_db)) {
  if (background) {
    bed_.emplace(sample_rate);
  }
}

void Conditioner::Run(std::span<float> samples, std::vector<std::int16_t>& out) {
  if (bed_) {
    bed_->MixInto(samples);
  }
  if (gain_ != 1.0f) {
    for (float& sample : samples) {
      sample *= gain_;
    }
  }
  limiter_.Run(samples);
  const std::size_t old_size = out.size();
  out.resize(old_size + samples.size());
  std::transform(samples.begin(), samples.end(),
                 out.begin() + static_cast<std::ptrdiff_t>(old_size), SaturateToSample);
}

}  // namespace msc::audio
