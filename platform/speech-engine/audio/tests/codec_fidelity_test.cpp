// What the codec round trip does to speech: it stays time-aligned with the raw path, it
// sounds no better at a lower level, and the narrow-band codecs cut everything above 4 kHz.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio_test_support.h"

namespace msc::audio {
namespace {

using test_support::BandEnergy;
using test_support::CodecLabel;
using test_support::PowerSpectrum;
using test_support::RunPipeline;
using test_support::SpectralSnrDb;
using test_support::SpeechSample;

PipelineSettings Coded(Codec codec, int level, int output_rate) {
  PipelineSettings settings;
  settings.codec = codec;
  settings.level = level;
  settings.output_rate = output_rate;
  return settings;
}

bool IsWideBand(Codec codec) {
  return codec == Codec::kSpeexWb || codec == Codec::kAmrWb || codec == Codec::kAmrWbFx;
}

// --- Alignment ---------------------------------------------------------------------------------

class AlignmentTest : public ::testing::TestWithParam<std::tuple<Codec, int>> {};

TEST_P(AlignmentTest, SpeechComesOutWhenTheRawPathHasIt) {
  const auto [codec, rate] = GetParam();
  const std::vector<std::int16_t> raw = RunPipeline(Coded(Codec::kRaw, 0, rate), SpeechSample());
  const std::vector<std::int16_t> coded =
      RunPipeline(Coded(codec, MaxLevel(codec), rate), SpeechSample());
  // A delay left uncompensated (or dropped twice) shows as a lag of 5 ms or more.
  EXPECT_LE(std::abs(test_support::BestLag(raw, coded, rate / 25)), 1);
}

INSTANTIATE_TEST_SUITE_P(CodecsAndRates, AlignmentTest,
                         ::testing::Combine(::testing::Values(Codec::kSpeex, Codec::kSpeexWb,
                                                              Codec::kAmr, Codec::kAmrWb),
                                            ::testing::Values(8000, 16000)),
                         [](const auto& info) {
                           return CodecLabel(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// --- Fidelity by level -------------------------------------------------------------------------

struct FidelityCase {
  Codec codec;
  double best_at_least;  // dB, at the top level: the codec path works at all
};

void PrintTo(const FidelityCase& c, std::ostream* os) {
  *os << test_support::CodecLabel(c.codec);
}

class FidelityTest : public ::testing::TestWithParam<FidelityCase> {};

TEST_P(FidelityTest, NeverBetterAtALowerLevel) {
  const Codec codec = GetParam().codec;
  // Compared at the codec's own rate, where the raw path carries the same band.
  const int rate = IsWideBand(codec) ? 16000 : 8000;
  const std::vector<std::int16_t> raw = RunPipeline(Coded(Codec::kRaw, 0, rate), SpeechSample());
  const std::size_t frame = IsWideBand(codec) ? 512 : 256;  // 32 ms
  std::vector<double> snr;
  for (int level = 0; level <= MaxLevel(codec); ++level) {
    const std::vector<std::int16_t> coded = RunPipeline(Coded(codec, level, rate), SpeechSample());
    ASSERT_EQ(coded.size(), raw.size());
    snr.push_back(SpectralSnrDb(raw, coded, frame));
  }
  for (std::size_t level = 1; level < snr.size(); ++level) {
    // Levels that share a bit rate give the same output, so ties are exact.
    EXPECT_LE(snr[level - 1], snr[level]) << "level " << level - 1 << " against " << level;
  }
  EXPECT_GE(snr.back(), GetParam().best_at_least);
  EXPECT_GE(snr.back() - snr.front(), 3.0) << "the lowest level should sound clearly worse";
}

INSTANTIATE_TEST_SUITE_P(Families, FidelityTest,
                         ::testing::Values(FidelityCase{Codec::kSpeex, 15.0},
                                           FidelityCase{Codec::kSpeexWb, 15.0},
                                           FidelityCase{Codec::kAmr, 13.0},
                                           FidelityCase{Codec::kAmrWb, 13.0}),
                         [](const auto& info) { return CodecLabel(info.param.codec); });

// --- Bandwidth ---------------------------------------------------------------------------------

class BandwidthTest : public ::testing::TestWithParam<Codec> {};

TEST_P(BandwidthTest, OnlyWideBandKeepsWhatIsAbove4kHz) {
  const Codec codec = GetParam();
  const std::vector<std::int16_t> out =
      RunPipeline(Coded(codec, MaxLevel(codec), 16000), SpeechSample());
  const std::vector<double> spectrum = PowerSpectrum(out, 1024);
  const double high_share_db = 10.0 * std::log10(BandEnergy(spectrum, 16000, 4000.0, 8000.0) /
                                                 BandEnergy(spectrum, 16000, 0.0, 8000.0));
  if (IsWideBand(codec) || codec == Codec::kRaw) {
    EXPECT_GT(high_share_db, -30.0);
  } else {
    EXPECT_LT(high_share_db, -40.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, BandwidthTest, ::testing::ValuesIn(test_support::AllCodecs()),
                         [](const auto& info) { return CodecLabel(info.param); });

}  // namespace
}  // namespace msc::audio
