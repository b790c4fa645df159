// The look-ahead limiter on its own: the ceiling holds for any signal, signals under it pass
// untouched (only delayed), and the gain comes back after a peak.
#include "audio/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace msc::audio {
namespace {

// The ceiling, in sample units, that no output sample may pass; 1.0e6 and ±98000 in the cases
// below are far above it.
constexpr float kCeiling = 29000.0f;
// Look-ahead length in samples; the quiet test expects the limiter's delay to be one less than
// this, 39 samples.
constexpr int kLookahead = 40;
// Release time in samples: the recovery test waits five of them, 3200 samples, after the burst.
constexpr double kRelease = 640.0;

struct SignalCase {
  std::string label;
  std::function<float(std::size_t)> sample;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.label;
}

class CeilingTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CeilingTest, NoSampleAboveTheCeiling) {
  std::vector<float> signal(20000);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    signal[i] = GetParam().sample(i);
  }
  // A single limiter across all pieces, so its state must carry over from one Run call to the
  // next.
  PeakLimiter limiter(kCeiling, kLookahead, kRelease);
  // In uneven pieces, as the chain hands them over.
  for (std::size_t start = 0, piece = 1; start < signal.size();
       start += piece, piece = piece * 3 % 997 + 1) {
    // Piece sizes run 1, 4, 13, 40, 121, 364, 96, … and always stay between 1 and 997; the min
    // shortens the last piece to what is left of the signal.
    limiter.Run(std::span<float>(signal).subspan(start, std::min(piece, signal.size() - start)));
  }
  float peak = 0.0f;
  for (const float sample : signal) {
    peak = std::max(peak, std::fabs(sample));
  }
  // The 0.0001 margin allows for float rounding in the gain, about 2.9 over the ceiling.
  EXPECT_LE(peak, kCeiling * 1.0001f);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CeilingTest,
    ::testing::Values(
        SignalCase{"square_three_times_full_scale",
                   [](std::size_t i) { return (i / 40) % 2 ? 98000.0f : -98000.0f; }},
        SignalCase{"lone_impulse", [](std::size_t i) { return i == 5000 ? 1.0e6f : 0.0f; }},
        SignalCase{"impulse_at_the_first_sample",
                   [](std::size_t i) { return i == 0 ? -80000.0f : 0.0f; }},
        SignalCase{"impulses_closer_than_the_lookahead",
                   [](std::size_t i) { return i % 17 == 0 ? 70000.0f : 100.0f; }},
        SignalCase{"rising_sine",
                   [](std::size_t i) {
                     // The amplitude grows by 5 per sample, passing the ceiling near sample 5800
                     // and ending near 100000.
                     return static_cast<float>(i) * 5.0f *
                            static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
                   }},
        SignalCase{"loud_noise",
                   [](std::size_t i) {
                     // i squared modulo 7919 scatters the sine's argument, so neighbouring samples
                     // jump like noise of up to 90000.
                     return static_cast<float>(std::sin(static_cast<double>(i * i % 7919))) *
                            90000.0f;
                   }}),
    [](const auto& info) { return info.param.label; });

TEST(PeakLimiterTest, QuietSignalsOnlyComeOutDelayed) {
  std::vector<float> signal(5000);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    // Peaks are at most exactly the ceiling, so the limiter never needs to lower its gain.
    signal[i] = kCeiling * static_cast<float>(std::sin(0.01 * static_cast<double>(i * i % 1000)));
  }
  std::vector<float> limited = signal;
  PeakLimiter limiter(kCeiling, kLookahead, kRelease);
  limiter.Run(limited);
  ASSERT_EQ(limiter.delay(), kLookahead - 1);
  // The delay line starts empty, so the first 39 outputs are zero.
  for (std::size_t i = 0; i < static_cast<std::size_t>(limiter.delay()); ++i) {
    EXPECT_EQ(limited[i], 0.0f);
  }
  for (std::size_t i = static_cast<std::size_t>(limiter.delay()); i < signal.size(); ++i) {
    ASSERT_EQ(limited[i], signal[i - static_cast<std::size_t>(limiter.delay())]) << i;
  }
}

TEST(PeakLimiterTest, GainRecoversAfterAPeak) {
  // A burst at four times the ceiling, then a quiet tone: within five release times the tone
  // is back to full size.
  std::vector<float> signal(12000);
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const float tone = 1000.0f * static_cast<float>(std::sin(0.2 * static_cast<double>(i)));
    // The burst covers samples 1000 to 1099; the tone elsewhere has amplitude 1000 at 0.2 rad per
    // sample.
    signal[i] = i >= 1000 && i < 1100 ? 4.0f * kCeiling : tone;
  }
  std::vector<float> limited = signal;
  PeakLimiter limiter(kCeiling, kLookahead, kRelease);
  limiter.Run(limited);
  const std::size_t delay = static_cast<std::size_t>(limiter.delay());
  // Squeezed right after the burst...
  float just_after = 0.0f;
  for (std::size_t i = 1100; i < 1200; ++i) {
    just_after = std::max(just_after, std::fabs(limited[i + delay]));
  }
  // Under 500 means the gain is still below about half.
  EXPECT_LT(just_after, 500.0f);
  // ...and whole again later.
  float later = 0.0f;
  // Starts at sample 4300 and stops at size minus delay, so i + delay stays inside the buffer.
  for (std::size_t i = 1100 + 5 * static_cast<std::size_t>(kRelease); i < signal.size() - delay;
       ++i) {
    later = std::max(later, std::fabs(limited[i + delay]));
  }
  // Above 990 means the gain has come back to at least 0.99.
  EXPECT_GT(later, 990.0f);
}

}  // namespace
}  // namespace msc::audio
