// The background bed: present from the first sample to the last, well under the voice, not a
// bare tone, and following the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio/speech_level.h"
#include "audio_test_support.h"

namespace msc::audio {
namespace {

using test_support::BandEnergy;
using test_support::CodecLabel;
using test_support::DefaultLevel;
using test_support::kSpeechRate;
using test_support::LevelDb;
using test_support::PowerSpectrum;
using test_support::RunPipeline;
using test_support::SpeechSample;

PipelineSettings WithBed(Codec codec, int output_rate, int volume = 5) {
  PipelineSettings settings;
  settings.codec = codec;
  settings.level = DefaultLevel(codec);
  settings.output_rate = output_rate;
  settings.volume = volume;
  settings.background = true;
  return settings;
}

// The bed alone: what a pause of `seconds` sounds like, skipping the first half second.
std::vector<std::int16_t> BedInAPause(const PipelineSettings& settings, int seconds) {
  const std::vector<std::int16_t> silence(static_cast<std::size_t>(seconds * kSpeechRate), 0);
  std::vector<std::int16_t> out = RunPipeline(settings, silence);
  out.erase(out.begin(), out.begin() + settings.output_rate / 2);
  return out;
}

class PauseTest : public ::testing::TestWithParam<std::tuple<Codec, int>> {};

TEST_P(PauseTest, BedIsHeard20To30DbUnderTheLevelledVoice) {
  const auto [codec, rate] = GetParam();
  PipelineSettings voice = WithBed(codec, rate);
  voice.background = false;
  // The speech as a session delivers it at volume 5: at -18 dBFS active speech level.
  const double active_db = MeasureSpeechLevel(SpeechSample(), kSpeechRate).active_db;
  const auto gain = static_cast<float>(std::pow(10.0, (-18.0 - active_db) / 20.0));
  const double speech_db = LevelDb(RunPipeline(voice, SpeechSample(), {}, gain));
  const double bed_db = LevelDb(BedInAPause(WithBed(codec, rate), 3));
  EXPECT_GE(speech_db - bed_db, 20.0);
  EXPECT_LE(speech_db - bed_db, 30.0);
}

INSTANTIATE_TEST_SUITE_P(CodecsAndRates, PauseTest,
                         ::testing::Combine(::testing::Values(Codec::kRaw, Codec::kSpeex,
                                                              Codec::kSpeexWb, Codec::kAmr,
                                                              Codec::kAmrWb),
                                            ::testing::Values(8000, 16000)),
                         [](const auto& info) {
                           return CodecLabel(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(BedTest, IsAChordOverNoiseNotATone) {
  const int rate = 16000;
  const std::vector<std::int16_t> bed = BedInAPause(WithBed(Codec::kRaw, rate), 6);
  const std::vector<double> spectrum = PowerSpectrum(bed, 4096);  // 3.9 Hz bins
  const double strongest = *std::max_element(spectrum.begin(), spectrum.end());
  // Spectral peaks within 20 dB of the strongest, at least 20 Hz apart.
  int peaks = 0;
  double last_peak_hz = -100.0;
  const double bin_hz = rate / 4096.0;
  for (std::size_t k = 1; k + 1 < spectrum.size(); ++k) {
    const bool local_maximum = spectrum[k] >= spectrum[k - 1] && spectrum[k] > spectrum[k + 1];
    const double hz = static_cast<double>(k) * bin_hz;
    if (local_maximum && spectrum[k] > strongest / 100.0 && hz - last_peak_hz >= 20.0) {
      ++peaks;
      last_peak_hz = hz;
    }
  }
  EXPECT_GE(peaks, 4);
  // Noise fills the gap between the chord's top note and 1 kHz, where no tone of the chord sounds.
  const double gap = BandEnergy(spectrum, rate, 600.0, 950.0);
  const double total = BandEnergy(spectrum, rate, 0.0, rate / 2.0);
  EXPECT_GT(10.0 * std::log10(gap / total), -30.0);
}

TEST(BedTest, RunsFromTheFirstSampleToTheLast) {
  // On the raw path at volume 5 the bed simply adds: the difference between the speech with
  // and without it is the bed, in every stretch of the output.
  PipelineSettings settings = WithBed(Codec::kRaw, 16000);
  const std::vector<std::int16_t> with_bed = RunPipeline(settings, SpeechSample());
  settings.background = false;
  const std::vector<std::int16_t> without = RunPipeline(settings, SpeechSample());
  ASSERT_EQ(with_bed.size(), without.size());
  std::vector<std::int16_t> bed(with_bed.size());
  for (std::size_t i = 0; i < bed.size(); ++i) {
    bed[i] = static_cast<std::int16_t>(with_bed[i] - without[i]);
  }
  const double pause_db = LevelDb(BedInAPause(WithBed(Codec::kRaw, 16000), 3));
  const std::span<const std::int16_t> all(bed);
  const std::size_t stretch = 800;  // 50 ms
  EXPECT_GT(LevelDb(all.first(160)), pause_db - 20.0) << "the first 10 ms";
  EXPECT_NEAR(LevelDb(all.subspan(bed.size() / 2, stretch)), pause_db, 8.0) << "the middle";
  EXPECT_NEAR(LevelDb(all.last(stretch)), pause_db, 8.0) << "the last 50 ms";
}

TEST(BedTest, StaysUnderTheLevelledVoiceWhateverTheVoicesOwnGain) {
  // The input's gain levels the voice; the bed sits under the levelled voice and so takes none
  // of it, quiet voice or loud.
  const PipelineSettings settings = WithBed(Codec::kSpeex, 16000);
  const std::vector<std::int16_t> pause(static_cast<std::size_t>(kSpeechRate), 0);
  const std::vector<std::int16_t> bed = RunPipeline(settings, pause);
  for (const float gain : {0.25f, 4.0f}) {
    EXPECT_EQ(RunPipeline(settings, pause, {}, gain), bed) << gain;
  }
}

TEST(BedTest, FollowsTheVolume) {
  const double at_one = LevelDb(BedInAPause(WithBed(Codec::kRaw, 16000, 1), 2));
  const double at_five = LevelDb(BedInAPause(WithBed(Codec::kRaw, 16000, 5), 2));
  const double at_ten = LevelDb(BedInAPause(WithBed(Codec::kRaw, 16000, 10), 2));
  EXPECT_LT(at_one, at_five - 10.0);
  // Far under the limiter's ceiling, the bed takes the top volume's full gain.
  EXPECT_NEAR(at_ten - at_five, 10.0, 0.5);
}

}  // namespace
}  // namespace msc::audio
