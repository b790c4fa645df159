// Measures of delivered speech for the engine's tests: length, level, quiet floor, pitch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace msc::testing {

struct Speech {
  int rate = 0;
  std::vector<std::int16_t> samples;

  double Seconds() const { return rate == 0 ? 0 : static_cast<double>(samples.size()) / rate; }

  double Rms() const { return RmsOf(0, samples.size()); }

  double RmsOf(std::size_t begin, std::size_t end) const {
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) {
      sum += static_cast<double>(samples[i]) * samples[i];
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
  }

  // The level of the quietest 100 ms: the floor that a background sound raises.
  double QuietestWindowRms() const {
    const std::size_t window = static_cast<std::size_t>(rate) / 10;
    double quietest = 1e9;
    for (std::size_t start = 0; window > 0 && start + window <= samples.size(); start += window) {
      quietest = std::min(quietest, RmsOf(start, start + window));
    }
    return quietest;
  }

  // The longest stretch in which no sample reaches a hundredth of full scale.
  double LongestSilenceSeconds() const {
    std::size_t longest = 0, current = 0;
    for (const std::int16_t s : samples) {
      current = std::abs(static_cast<int>(s)) < 328 ? current + 1 : 0;
      longest = std::max(longest, current);
    }
    return rate == 0 ? 0 : static_cast<double>(longest) / rate;
  }

  // How far the energy above `split_hz` lies below the energy under it, in dB (Hann-windowed
  // 256-sample frames, a plain DFT: slow, but short test signals need no more).
  double HighBandBelowLowBandDb(double split_hz) const {
    constexpr std::size_t kFrame = 256;
    constexpr double kPi = 3.14159265358979323846;
    double low = 0, high = 0;
    std::vector<double> window(kFrame);
    for (std::size_t n = 0; n < kFrame; ++n)
      window[n] = 0.5 - 0.5 * std::cos(2 * kPi * n / kFrame);
    for (std::size_t start = 0; start + kFrame <= samples.size(); start += kFrame) {
      for (std::size_t k = 1; k < kFrame / 2; ++k) {
        double re = 0, im = 0;
        for (std::size_t n = 0; n < kFrame; ++n) {
          const double x = samples[start + n] * window[n];
          re += x * std::cos(2 * kPi * k * n / kFrame);
          im -= x * std::sin(2 * kPi * k * n / kFrame);
        }
        const double frequency = static_cast<double>(k) * rate / kFrame;
        (frequency > split_hz ? high : low) += re * re + im * im;
      }
    }
    return 10 * std::log10((low + 1) / (high + 1));
  }

  int Peak() const {
    int peak = 0;
    for (const std::int16_t s : samples)
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  }

  // The median fundamental frequency of the voiced 40 ms frames (normalised autocorrelation,
  // 60-500 Hz), or 0 when nothing is voiced.
  double MedianPitchHz() const {
    const std::size_t frame = static_cast<std::size_t>(rate) * 40 / 1000;
    const std::size_t hop = static_cast<std::size_t>(rate) * 10 / 1000;
    const std::size_t min_lag = static_cast<std::size_t>(rate) / 500;
    const std::size_t max_lag = static_cast<std::size_t>(rate) / 60;
    const double loud = 0.1 * Rms();
    std::vector<double> pitches;
    for (std::size_t start = 0; start + frame + max_lag <= samples.size(); start += hop) {
      if (RmsOf(start, start + frame) < loud)
        continue;
      std::vector<double> correlations(max_lag + 1, 0.0);
      double best = 0;
      for (std::size_t lag = min_lag; lag <= max_lag; ++lag) {
        double cross = 0, energy_a = 0, energy_b = 0;
        for (std::size_t i = start; i < start + frame; ++i) {
          const double a = samples[i];
          const double b = samples[i + lag];
          cross += a * b;
          energy_a += a * a;
          energy_b += b * b;
        }
        correlations[lag] = cross / std::sqrt(energy_a * energy_b + 1e-9);
        best = std::max(best, correlations[lag]);
      }
      // The shortest lag that nearly matches the best one: multiples of the period correlate
      // almost as well, and picking them would halve the pitch.
      std::size_t best_lag = 0;
      for (std::size_t lag = min_lag + 1; lag < max_lag; ++lag) {
        if (correlations[lag] >= 0.9 * best && correlations[lag] >= correlations[lag - 1] &&
            correlations[lag] >= correlations[lag + 1]) {
          best_lag = lag;
          break;
        }
      }
      if (best > 0.6 && best_lag > 0)
        pitches.push_back(static_cast<double>(rate) / best_lag);
    }
    if (pitches.empty())
      return 0;
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
  }
};

}  // namespace msc::testing
