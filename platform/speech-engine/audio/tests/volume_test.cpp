// Volume: silence at 0, the untouched signal at 5, louder at every step, and never clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio_test_support.h"

namespace msc::audio {
namespace {

using test_support::CodecLabel;
using test_support::DefaultLevel;
using test_support::LevelDb;
using test_support::RunPipeline;
using test_support::SpeechSample;

PipelineSettings AtVolume(Codec codec, int volume, int output_rate = 16000) {
  PipelineSettings settings;
  settings.codec = codec;
  settings.level = DefaultLevel(codec);
  settings.output_rate = output_rate;
  settings.volume = volume;
  return settings;
}

class VolumeTest : public ::testing::TestWithParam<Codec> {};

TEST_P(VolumeTest, ZeroIsExactSilenceOfTheSameLength) {
  for (const int rate : {8000, 16000}) {
    PipelineSettings settings = AtVolume(GetParam(), 0, rate);
    settings.background = true;
    const std::vector<std::int16_t> silent = RunPipeline(settings, SpeechSample());
    settings.volume = 5;
    EXPECT_EQ(silent.size(), RunPipeline(settings, SpeechSample()).size()) << rate;
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t s) { return s == 0; }))
        << rate;
  }
}

TEST_P(VolumeTest, EveryStepIsLouderAndTheTopNeverReachesFullScale) {
  double previous = LevelDb(RunPipeline(AtVolume(GetParam(), 0), SpeechSample()));
  double at_five = 0.0;
  for (int volume = 1; volume <= 10; ++volume) {
    const std::vector<std::int16_t> out = RunPipeline(AtVolume(GetParam(), volume), SpeechSample());
    const double level = LevelDb(out);
    // Near the top the limiter takes much of each step's gain back, but not all of it.
    EXPECT_GT(level, previous + 0.1) << "volume " << volume;
    previous = level;
    if (volume == 5) {
      at_five = level;
    }
    if (volume == 10) {
      EXPECT_GT(level, at_five + 3.0) << "the top volume should be clearly louder";
      const auto peak = std::max_element(out.begin(), out.end(),
                                         [](int a, int b) { return std::abs(a) < std::abs(b); });
      EXPECT_LT(std::abs(static_cast<int>(*peak)), 32767) << "limited, not clipped";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, VolumeTest, ::testing::ValuesIn(test_support::AllCodecs()),
                         [](const auto& info) { return CodecLabel(info.param); });

TEST(UnityVolumeTest, FiveLeavesTheSamplesAloneWhenTheRatesMatch) {
  // Fed at the delivered rate, the raw path has nothing to change at volume 5: not even the
  // extremes of the range.
  std::vector<std::int16_t> input = SpeechSample();
  input.insert(input.end(), {32767, -32768, 32767, 0, -32768, -1, 1});
  for (const int rate : {8000, 16000}) {
    PipelineSettings settings = AtVolume(Codec::kRaw, 5, rate);
    settings.input_rate = rate;
    EXPECT_EQ(RunPipeline(settings, input), input) << rate;
  }
}

TEST(UnityVolumeTest, FiveSaturatesWhatTheResamplerLiftsPastFullScale) {
  // A full-scale 100 Hz square wave, resampled: the ringing at each edge goes past full scale.
  // Rounded without saturation those samples would wrap to the other extreme and flip sign.
  const std::vector<std::int16_t> square = test_support::SquareWave(100, 1.0);
  for (const int rate : {8000, 16000}) {
    const std::vector<std::int16_t> out = RunPipeline(AtVolume(Codec::kRaw, 5, rate), square);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(rate));
    int flipped = 0;
    int at_full_scale = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Position within the period, in half periods: [0, 1) high, [1, 2) low.
      const double phase = std::fmod(static_cast<double>(i) * 200.0 / rate, 2.0);
      const double into_half = std::fmod(phase, 1.0);
      if (into_half > 0.1 && into_half < 0.9 && (phase < 1.0) != (out[i] > 0)) {
        ++flipped;
      }
      at_full_scale += out[i] == 32767 || out[i] == -32768;
    }
    EXPECT_EQ(flipped, 0) << rate;
    EXPECT_GT(at_full_scale, 0) << rate << ": the overshoot should have been saturated";
  }
}

}  // namespace
}  // namespace msc::audio
