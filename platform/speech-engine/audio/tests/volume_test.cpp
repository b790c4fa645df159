// Volume and gain: silence at 0, louder at every step, the input's gain on the samples it came
// with, and whatever the gains, peaks held 1 dB under full scale and nothing clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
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

int Magnitude(std::int16_t sample) {
  return std::abs(static_cast<int>(sample));
}

std::vector<std::int16_t> Scaled(std::span<const std::int16_t> samples, double factor) {
  std::vector<std::int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), [&](std::int16_t s) {
    return static_cast<std::int16_t>(std::lround(s * factor));
  });
  return out;
}

TEST(UnityVolumeTest, FiveLeavesWhatIsUnderTheCeilingAloneAndHoldsTheRest) {
  // Fed at the delivered rate, the raw path at volume 5 and unit gain changes nothing that stays
  // under the ceiling, to the sample; the extremes after it are held under the ceiling, and so
  // is the limiter's 5 ms ramp down before them.
  std::vector<std::int16_t> input = Scaled(SpeechSample(), 0.5);
  const std::size_t quiet = input.size();
  input.insert(input.end(), 200, 0);
  input.insert(input.end(), {32767, -32768, 32767, 0, -32768, -1, 1});
  for (const int rate : {8000, 16000}) {
    PipelineSettings settings = AtVolume(Codec::kRaw, 5, rate);
    settings.input_rate = rate;
    const std::vector<std::int16_t> out = RunPipeline(settings, input);
    ASSERT_EQ(out.size(), input.size()) << rate;
    EXPECT_TRUE(
        std::equal(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(quiet), out.begin()))
        << rate;
    EXPECT_LE(
        Magnitude(*std::max_element(out.begin(), out.end(),
                                    [](auto a, auto b) { return Magnitude(a) < Magnitude(b); })),
        test_support::kCeilingSample)
        << rate;
  }
}

TEST(UnityVolumeTest, FiveHoldsTheResamplersOvershootUnderTheCeiling) {
  // A full-scale 100 Hz square wave, resampled: the ringing at each edge goes past full scale.
  // Nothing may wrap to the other extreme and flip sign, and nothing may reach full scale.
  const std::vector<std::int16_t> square = test_support::SquareWave(100, 1.0);
  for (const int rate : {8000, 16000}) {
    const std::vector<std::int16_t> out = RunPipeline(AtVolume(Codec::kRaw, 5, rate), square);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(rate));
    int flipped = 0;
    int over_the_ceiling = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Position within the period, in half periods: [0, 1) high, [1, 2) low.
      const double phase = std::fmod(static_cast<double>(i) * 200.0 / rate, 2.0);
      const double into_half = std::fmod(phase, 1.0);
      if (into_half > 0.1 && into_half < 0.9 && (phase < 1.0) != (out[i] > 0)) {
        ++flipped;
      }
      over_the_ceiling += Magnitude(out[i]) > test_support::kCeilingSample;
    }
    EXPECT_EQ(flipped, 0) << rate;
    EXPECT_EQ(over_the_ceiling, 0) << rate;
  }
}

TEST(InputGainTest, BelongsToTheSamplesItCameWith) {
  // Two stretches of speech, the first at unit gain and the second silenced by its gain: the
  // output follows the input exactly until the cut and is silent after it, to the sample.
  const std::vector<std::int16_t> speech = Scaled(SpeechSample(), 0.5);
  const std::size_t cut = speech.size() / 2 + 37;  // not on a block boundary
  const std::span<const std::int16_t> all(speech);
  for (const int rate : {8000, 16000}) {
    PipelineSettings settings = AtVolume(Codec::kRaw, 5, rate);
    settings.input_rate = rate;
    AudioPipeline pipeline(settings);
    std::vector<std::int16_t> out;
    pipeline.Process(all.first(cut), out, 1.0f);
    pipeline.Process(all.subspan(cut), out, 0.0f);
    pipeline.Finish(out);
    ASSERT_EQ(out.size(), speech.size()) << rate;
    EXPECT_TRUE(
        std::equal(speech.begin(), speech.begin() + static_cast<std::ptrdiff_t>(cut), out.begin()))
        << rate;
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(cut), out.end(),
                            [](std::int16_t s) { return s == 0; }))
        << rate;
  }
}

TEST(InputGainTest, ScalesTheLevelBeforeTheVolume) {
  // Speech at a quarter of its amplitude, lifted back by a gain of 4, sounds as the original.
  const std::vector<std::int16_t> quarter = Scaled(SpeechSample(), 0.25);
  for (const Codec codec : {Codec::kRaw, Codec::kSpeex, Codec::kAmrWb}) {
    for (const int volume : {1, 5}) {
      const double original = LevelDb(RunPipeline(AtVolume(codec, volume), SpeechSample()));
      const double lifted = LevelDb(RunPipeline(AtVolume(codec, volume), quarter, {}, 4.0f));
      EXPECT_NEAR(lifted, original, 0.1) << CodecLabel(codec) << " at volume " << volume;
    }
  }
}

TEST(InputGainTest, NoNumberOrBelowZeroSilences) {
  const float kBadGains[] = {0.0f,
                             -1.0f,
                             -0.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::infinity()};
  for (const Codec codec : {Codec::kRaw, Codec::kSpeex}) {
    for (const float gain : kBadGains) {
      const std::vector<std::int16_t> out =
          RunPipeline(AtVolume(codec, 10), SpeechSample(), {}, gain);
      EXPECT_EQ(out.size(), RunPipeline(AtVolume(codec, 10), SpeechSample()).size()) << gain;
      EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }))
          << CodecLabel(codec) << " with gain " << gain;
    }
  }
}

class GainCeilingTest : public ::testing::TestWithParam<Codec> {};

TEST_P(GainCeilingTest, NoGainAndNoVolumeLiftsAPeakPastIt) {
  // The gains that level a quiet voice, and markup's loudest on top of them, at every volume
  // that sounds: the codecs overshoot and the resamplers ring, and still nothing passes 1 dB
  // under full scale.
  for (const float gain : {1.0f, 4.0f, 16.0f}) {
    for (const int volume : {1, 5, 10}) {
      const std::vector<std::int16_t> out =
          RunPipeline(AtVolume(GetParam(), volume), SpeechSample(), {}, gain);
      const int peak = Magnitude(*std::max_element(
          out.begin(), out.end(), [](auto a, auto b) { return Magnitude(a) < Magnitude(b); }));
      EXPECT_LE(peak, test_support::kCeilingSample) << "gain " << gain << ", volume " << volume;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, GainCeilingTest, ::testing::ValuesIn(test_support::AllCodecs()),
                         [](const auto& info) { return CodecLabel(info.param); });

}  // namespace
}  // namespace msc::audio
