#include "audio/speech_level.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace msc::audio {
namespace {

constexpr double kFullScale = 32768.0;
constexpr double kEnvelopeSeconds = 0.03;
constexpr double kHangoverSeconds = 0.2;
// How far the active level lies above the threshold that separates speech from pauses.
constexpr double kMarginDb = 15.9;
// The thresholds tried: from below the quietest 16-bit step to above full scale.
constexpr double kLowestThresholdDb = -100.0;
constexpr double kHighestThresholdDb = 6.0;
constexpr double kThresholdStepDb = 0.05;

double ToDb(double power_ratio) {
  return power_ratio > 0.0 ? 10.0 * std::log10(power_ratio)
                           : -std::numeric_limits<double>::infinity();
}

}  // namespace

SpeechLevel MeasureSpeechLevel(std::span<const std::int16_t> samples, int sample_rate) {
  SpeechLevel level;
  level.active_db = -std::numeric_limits<double>::infinity();
  const std::size_t count = samples.size();
  if (count == 0 || sample_rate <= 0) {
    level.peak_db = level.rms_db = level.active_db;
    return level;
  }

  // The envelope's highest value over the hangover before each sample: a sample is active for a
  // threshold exactly when that value reaches it. Those values go into a histogram of
  // thresholds, so that every threshold's count comes from one pass.
  const auto steps = static_cast<std::size_t>(
      std::lround((kHighestThresholdDb - kLowestThresholdDb) / kThresholdStepDb));
  std::vector<std::size_t> histogram(steps + 1, 0);
  const double smoothing = std::exp(-1.0 / (kEnvelopeSeconds * sample_rate));
  const auto hangover = static_cast<std::size_t>(std::lround(kHangoverSeconds * sample_rate));
  std::deque<std::pair<std::size_t, double>> window;  // (position, envelope), envelope falling
  double first = 0.0;
  double envelope = 0.0;
  double energy = 0.0;
  int peak = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int sample = samples[i];
    const int magnitude = std::abs(sample);
    peak = std::max(peak, magnitude);
    level.full_scale += sample == 32767 || sample == -32768;
    energy += static_cast<double>(sample) * sample;
    first = smoothing * first + (1.0 - smoothing) * magnitude;
    envelope = smoothing * envelope + (1.0 - smoothing) * first;

    while (!window.empty() && window.back().second <= envelope) {
      window.pop_back();
    }
    window.emplace_back(i, envelope);
    if (window.front().first + hangover < i) {
      window.pop_front();
    }
    const double highest = window.front().second;
    if (highest <= 0.0) {
      continue;
    }
    const double db = 20.0 * std::log10(highest / kFullScale);
    if (db < kLowestThresholdDb) {
      continue;
    }
    const auto bin =
        std::min(steps, static_cast<std::size_t>((db - kLowestThresholdDb) / kThresholdStepDb));
    ++histogram[bin];
  }
  const double total = kFullScale * kFullScale;
  level.peak_db = ToDb(static_cast<double>(peak) * peak / total);
  level.rms_db = ToDb(energy / static_cast<double>(count) / total);
  if (energy == 0.0) {
    return level;
  }

  // Thresholds upwards: the first whose active level lies no more than the margin above it.
  std::size_t active = 0;
  for (const std::size_t n : histogram) {
    active += n;
  }
  double previous_level = 0.0;
  double previous_gap = 0.0;
  for (std::size_t k = 0; k <= steps && active > 0; ++k) {
    const double threshold_db = kLowestThresholdDb + static_cast<double>(k) * kThresholdStepDb;
    const double active_level = ToDb(energy / static_cast<double>(active) / total);
    const double gap = active_level - threshold_db;
    if (gap <= kMarginDb) {
      const double share = k == 0 ? 1.0 : (previous_gap - kMarginDb) / (previous_gap - gap);
      level.active_db =
          k == 0 ? active_level : previous_level + share * (active_level - previous_level);
      level.activity = static_cast<double>(active) / static_cast<double>(count);
      return level;
    }
    previous_level = active_level;
    previous_gap = gap;
    active -= histogram[k];
  }
  return level;
}

}  // namespace msc::audio
