// The active speech level: what sounds counts, pauses and a quiet floor do not; peaks and samples
// at full scale are counted; silence and nothing at all give no level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "audio/speech_level.h"
#include "audio_test_support.h"

namespace msc::audio {
namespace {

constexpr int kRate = 16000;

// A 220 Hz tone at `db` against full scale (as RMS, so a full-scale sine is -3 dB).
std::vector<std::int16_t> Tone(double db, double seconds) {
  const double amplitude = 32768.0 * std::sqrt(2.0) * std::pow(10.0, db / 20.0);
  std::vector<std::int16_t> tone(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 220.0 * i / kRate)));
  }
  return tone;
}

void Append(std::vector<std::int16_t>& to, const std::vector<std::int16_t>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Bursts of a tone between pauses: speech's on and off, with a known level while it sounds.
struct BurstCase {
  std::string label;
  double tone_db;
  double burst_seconds;
  double pause_seconds;
  double floor_db;  // a steady tone under everything; below -120 for none
};

void PrintTo(const BurstCase& c, std::ostream* os) {
  *os << c.label;
}

std::vector<std::int16_t> Bursts(const BurstCase& c) {
  std::vector<std::int16_t> signal;
  for (int i = 0; i < 4; ++i) {
    Append(signal, Tone(c.tone_db, c.burst_seconds));
    Append(signal, std::vector<std::int16_t>(static_cast<std::size_t>(c.pause_seconds * kRate)));
  }
  if (c.floor_db > -120.0) {
    // A floor at another frequency, so that it adds power rather than beating with the tone.
    const double amplitude = 32768.0 * std::sqrt(2.0) * std::pow(10.0, c.floor_db / 20.0);
    for (std::size_t i = 0; i < signal.size(); ++i) {
      signal[i] = static_cast<std::int16_t>(
          signal[i] + std::lround(amplitude * std::sin(2.0 * std::numbers::pi * 97.0 * i / kRate)));
    }
  }
  return signal;
}

class ActiveLevelTest : public ::testing::TestWithParam<BurstCase> {};

TEST_P(ActiveLevelTest, IsTheLevelWhileItSoundsAndTheHangoverAfter) {
  const BurstCase& c = GetParam();
  const std::vector<std::int16_t> signal = Bursts(c);
  const SpeechLevel level = MeasureSpeechLevel(signal, kRate);
  // Each burst stays active for the 200 ms hangover after its envelope has fallen under the
  // threshold, which takes about 95 ms, less the 18 ms the envelope needs to rise over it: the
  // pauses between syllables are counted as speech, longer ones are not.
  const double active_seconds = c.burst_seconds + std::min(c.pause_seconds, 0.277);
  EXPECT_NEAR(level.active_db, c.tone_db - 10.0 * std::log10(active_seconds / c.burst_seconds),
              0.15);
  EXPECT_NEAR(level.activity, active_seconds / (c.burst_seconds + c.pause_seconds), 0.02);
  // The pauses count against the overall level.
  const double sounding = c.burst_seconds / (c.burst_seconds + c.pause_seconds);
  EXPECT_NEAR(level.rms_db, c.tone_db + 10.0 * std::log10(sounding), 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, ActiveLevelTest,
    ::testing::Values(BurstCase{"steady_full_scale", -3.0, 4.0, 0.0, -200.0},
                      BurstCase{"steady_quiet", -50.0, 4.0, 0.0, -200.0},
                      BurstCase{"bursts_of_half_a_second", -20.0, 0.5, 0.5, -200.0},
                      BurstCase{"short_bursts_long_pauses", -20.0, 0.4, 2.0, -200.0},
                      BurstCase{"bursts_over_a_floor_40_db_down", -20.0, 0.5, 0.5, -60.0},
                      BurstCase{"loud_bursts_over_a_floor_30_db_down", -6.0, 0.5, 1.0, -36.0}),
    [](const auto& info) { return info.param.label; });

TEST(ActiveLevelTest, FollowsAGainExactly) {
  // Speech, as eSpeak NG speaks it, and the same at a quarter of its amplitude.
  const std::vector<std::int16_t>& speech = test_support::SpeechSample();
  std::vector<std::int16_t> quieter(speech.size());
  for (std::size_t i = 0; i < speech.size(); ++i) {
    quieter[i] = static_cast<std::int16_t>(std::lround(speech[i] / 4.0));
  }
  const SpeechLevel loud = MeasureSpeechLevel(speech, test_support::kSpeechRate);
  const SpeechLevel quiet = MeasureSpeechLevel(quieter, test_support::kSpeechRate);
  EXPECT_NEAR(loud.active_db - quiet.active_db, 20.0 * std::log10(4.0), 0.05);
  EXPECT_NEAR(loud.activity, quiet.activity, 0.01);
  EXPECT_GT(loud.active_db, loud.rms_db);
}

TEST(ActiveLevelTest, SilenceAndNothingHaveNoLevel) {
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{kRate}}) {
    const std::vector<std::int16_t> silence(length, 0);
    const SpeechLevel level = MeasureSpeechLevel(silence, kRate);
    EXPECT_TRUE(std::isinf(level.active_db) && level.active_db < 0) << length;
    EXPECT_TRUE(std::isinf(level.peak_db) && level.peak_db < 0) << length;
    EXPECT_EQ(level.activity, 0.0) << length;
    EXPECT_EQ(level.full_scale, 0u) << length;
  }
  // A rate of zero or below measures nothing rather than dividing by it.
  EXPECT_TRUE(std::isinf(MeasureSpeechLevel(Tone(-20.0, 1.0), 0).active_db));
}

TEST(PeakTest, CountsOnlyTheTwoExtremes) {
  std::vector<std::int16_t> signal = Tone(-30.0, 1.0);
  signal[100] = 32767;
  signal[200] = -32768;
  signal[300] = 32766;
  signal[400] = -32767;
  const SpeechLevel level = MeasureSpeechLevel(signal, kRate);
  EXPECT_EQ(level.full_scale, 2u);
  EXPECT_NEAR(level.peak_db, 20.0 * std::log10(32768.0 / 32768.0), 1e-9);

  const std::vector<std::int16_t> one_below = {0, 32766, -32767, 0};
  const SpeechLevel below = MeasureSpeechLevel(one_below, kRate);
  EXPECT_EQ(below.full_scale, 0u);
  EXPECT_NEAR(below.peak_db, 20.0 * std::log10(32767.0 / 32768.0), 1e-9);
}

}  // namespace
}  // namespace msc::audio
