// Names and levels, settings that are refused, sample counts, determinism whatever the
// chunking, and streams at their edges (empty, endless, full-scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio_test_support.h"

namespace msc::audio {
namespace {

using test_support::AllCodecs;
using test_support::CodecLabel;
using test_support::DefaultLevel;
using test_support::kSpeechRate;
using test_support::RunPipeline;
using test_support::SpeechSample;

// --- Names and levels ------------------------------------------------------------------------

struct NameCase {
  // A string_view rather than a C string, so that a name with an embedded NUL keeps its full
  // length and reaches CodecForName whole.
  std::string_view name;
  // The codec the name must map to; nullopt where CodecForName has to refuse the name.
  std::optional<Codec> codec;
};

// gtest prints a parameter through this when a case fails; a NUL is written as a visible escape so
// that the "amr" case with a trailing NUL can be told apart from plain "amr".
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"';
  for (const char ch : c.name) {
    if (ch == '\0') {
      *os << "\\0";
    } else {
      *os << ch;
    }
  }
  *os << '"';
}

class CodecNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CodecNameTest, OnlyTheExactLowerCaseNamesAreKnown) {
  // Comparing optionals checks presence as well as value, so a refused name that yields any codec
  // fails.
  EXPECT_EQ(CodecForName(GetParam().name), GetParam().codec);
}

// The seven exact names first, then near misses that must all be refused: empty, other letter
// cases, another suffix, an underscore, a space on either side, and a NUL after a valid name.
INSTANTIATE_TEST_SUITE_P(
    Names, CodecNameTest,
    ::testing::Values(NameCase{"raw", Codec::kRaw}, NameCase{"speex", Codec::kSpeex},
                      NameCase{"speex-wb", Codec::kSpeexWb}, NameCase{"amr", Codec::kAmr},
                      NameCase{"amr-fx", Codec::kAmrFx}, NameCase{"amr-wb", Codec::kAmrWb},
                      NameCase{"amr-wb-fx", Codec::kAmrWbFx}, NameCase{"", std::nullopt},
                      NameCase{"RAW", std::nullopt}, NameCase{"Speex-WB", std::nullopt},
                      NameCase{"speex-nb", std::nullopt}, NameCase{"amr_wb", std::nullopt},
                      NameCase{"amr-wb-fx ", std::nullopt}, NameCase{" amr", std::nullopt},
                      NameCase{std::string_view("amr\0", 4), std::nullopt}));

TEST(MaxLevelTest, SpeexFamilyTenAmrFamilySevenRawNone) {
  EXPECT_EQ(MaxLevel(Codec::kRaw), 0);
  EXPECT_EQ(MaxLevel(Codec::kSpeex), 10);
  EXPECT_EQ(MaxLevel(Codec::kSpeexWb), 10);
  for (const Codec codec : {Codec::kAmr, Codec::kAmrFx, Codec::kAmrWb, Codec::kAmrWbFx}) {
    EXPECT_EQ(MaxLevel(codec), 7) << CodecLabel(codec);
  }
}

// --- Settings ----------------------------------------------------------------------------------

struct SettingsCase {
  std::string label;
  PipelineSettings settings;
};

// Builds settings for one case with output at 16000 Hz, volume 5 and input at the speech sample's
// rate unless given; every other field stays as PipelineSettings sets it.
PipelineSettings With(Codec codec, int level, int output_rate = 16000, int volume = 5,
                      int input_rate = kSpeechRate) {
  PipelineSettings settings;
  settings.codec = codec;
  settings.level = level;
  settings.output_rate = output_rate;
  settings.volume = volume;
  settings.input_rate = input_rate;
  return settings;
}

void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.label;
}

class RefusedSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(RefusedSettingsTest, Throws) {
  // The braces build a temporary, so the constructor alone has to throw; no call to Process or
  // Finish is needed for a refusal.
  EXPECT_THROW(AudioPipeline{GetParam().settings}, std::invalid_argument);
}

// Levels one past MaxLevel or below 0, an output rate of 22050 and of 0, an input rate of 0,
// volumes 11 and -1, and a value outside the Codec enum; the lambda makes each case's label its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Settings, RefusedSettingsTest,
    ::testing::Values(SettingsCase{"speex_level_11", With(Codec::kSpeex, 11)},
                      SettingsCase{"speex_wb_level_minus_1", With(Codec::kSpeexWb, -1)},
                      SettingsCase{"amr_level_8", With(Codec::kAmr, 8)},
                      SettingsCase{"amr_wb_fx_level_8", With(Codec::kAmrWbFx, 8)},
                      SettingsCase{"output_22050", With(Codec::kRaw, 0, 22050)},
                      SettingsCase{"output_0", With(Codec::kSpeex, 7, 0)},
                      SettingsCase{"input_0", With(Codec::kRaw, 0, 16000, 5, 0)},
                      SettingsCase{"volume_11", With(Codec::kRaw, 0, 16000, 11)},
                      SettingsCase{"volume_minus_1", With(Codec::kAmr, 5, 8000, -1)},
                      SettingsCase{"unknown_codec", With(static_cast<Codec>(42), 0)}),
    [](const auto& info) { return info.param.label; });

TEST(AcceptedSettingsTest, RawIgnoresTheLevel) {
  // MaxLevel(kRaw) is 0, yet level 9 is accepted, and the output must match level 0 sample for
  // sample.
  const std::vector<std::int16_t> input(441, 1000);
  EXPECT_EQ(RunPipeline(With(Codec::kRaw, 9), input), RunPipeline(With(Codec::kRaw, 0), input));
}

// --- Sample counts ---------------------------------------------------------------------------

class SampleCountTest : public ::testing::TestWithParam<std::tuple<Codec, int>> {};

TEST_P(SampleCountTest, OutputLastsAsLongAsTheInput) {
  const auto [codec, rate] = GetParam();
  const std::vector<std::int16_t>& speech = SpeechSample();
  ASSERT_FALSE(speech.empty());
  // Lengths of 0, of 1 and 7 (shorter than a block), the block size 441 and one past it, a length
  // that is not a whole number of blocks, and the full sample.
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{441},
                                   std::size_t{442}, std::size_t{22057}, speech.size()}) {
    const std::vector<std::int16_t> input(speech.begin(),
                                          speech.begin() + static_cast<std::ptrdiff_t>(length));
    const std::vector<std::int16_t> out =
        RunPipeline(With(codec, DefaultLevel(codec), rate), input);
    // Left unrounded: a tolerance of one sample lets either rounding of length * rate /
    // kSpeechRate pass, e.g. 7.4 expected accepts 7 or 8 samples out.
    const double expected = static_cast<double>(length) * rate / kSpeechRate;
    EXPECT_LE(std::abs(static_cast<double>(out.size()) - expected), 1.0)
        << length << " input samples";
  }
}

// Every codec at both output rates, named e.g. "amr_wb_8000".
INSTANTIATE_TEST_SUITE_P(CodecsAndRates, SampleCountTest,
                         ::testing::Combine(::testing::ValuesIn(AllCodecs()),
                                            ::testing::Values(8000, 16000)),
                         [](const auto& info) {
                           return CodecLabel(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// --- Determinism -----------------------------------------------------------------------------

// Cuts of the input: what a synthesizer's callback might deliver.
std::vector<std::size_t> RandomPieces(unsigned seed, std::size_t count, std::size_t largest) {
  // A fixed seed makes the same cuts on every run, so a failing cut can be reproduced.
  std::mt19937 generator(seed);
  std::uniform_int_distribution<std::size_t> size(1, largest);
  std::vector<std::size_t> pieces(count);
  for (std::size_t& piece : pieces) {
    piece = size(generator);
  }
  return pieces;
}

class ChunkingTest : public ::testing::TestWithParam<Codec> {};

TEST_P(ChunkingTest, SameOutputHoweverTheInputIsCut) {
  // Everything on: an input gain, the bed, both limiters, the codec, both resamplers.
  PipelineSettings settings = With(GetParam(), DefaultLevel(GetParam()), 16000, 10);
  settings.background = true;
  constexpr float kGain = 2.5f;
  const std::vector<std::int16_t>& speech = SpeechSample();
  // No pieces: one Process call with the whole input, the reference that every cut must match.
  const std::vector<std::int16_t> whole = RunPipeline(settings, speech, {}, kGain);
  ASSERT_FALSE(whole.empty());

  // RunPipeline repeats each list of sizes until the input runs out, so {1} feeds one sample per
  // call and {440, 443} alternates.
  const std::vector<std::vector<std::size_t>> cuts = {
      {1},         // sample by sample
      {441},       // exactly the block size
      {440, 443},  // straddling blocks
      {4096},      // larger than a block
      RandomPieces(7, 64, 3000),
      RandomPieces(8, 64, 50),
  };
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    // Exact equality: cutting the input differently must not change a single output sample.
    EXPECT_EQ(RunPipeline(settings, speech, cuts[i], kGain), whole) << "cut " << i;
  }
  // A second instance of the same settings, made after the first, starts from the same state.
  EXPECT_EQ(RunPipeline(settings, speech, {}, kGain), whole);
}

INSTANTIATE_TEST_SUITE_P(Codecs, ChunkingTest, ::testing::ValuesIn(AllCodecs()),
                         [](const auto& info) { return CodecLabel(info.param); });

class FixedPointNameTest : public ::testing::TestWithParam<std::tuple<Codec, Codec>> {};

TEST_P(FixedPointNameTest, SoundsTheSameAsItsBaseCodec) {
  // Every level from 0 to MaxLevel(base) at both output rates; the fixed-point name must give the
  // same samples as its base codec, not just a similar sound.
  const auto [base, fixed] = GetParam();
  for (int level = 0; level <= MaxLevel(base); ++level) {
    for (const int rate : {8000, 16000}) {
      EXPECT_EQ(RunPipeline(With(fixed, level, rate), SpeechSample()),
                RunPipeline(With(base, level, rate), SpeechSample()))
          << "level " << level << " at " << rate;
    }
  }
}

// Named after the fixed-point codec of each pair, e.g. "amr_fx".
INSTANTIATE_TEST_SUITE_P(Pairs, FixedPointNameTest,
                         ::testing::Values(std::tuple{Codec::kAmr, Codec::kAmrFx},
                                           std::tuple{Codec::kAmrWb, Codec::kAmrWbFx}),
                         [](const auto& info) { return CodecLabel(std::get<1>(info.param)); });

// --- Streams at their edges --------------------------------------------------------------------

class EdgeStreamTest : public ::testing::TestWithParam<Codec> {};

TEST_P(EdgeStreamTest, NothingInNothingOut) {
  for (const bool background : {false, true}) {
    // The highest level and volume 10, with and without the bed, since the bed is a source of
    // samples of its own.
    PipelineSettings settings = With(GetParam(), MaxLevel(GetParam()), 16000, 10);
    settings.background = background;
    std::vector<std::int16_t> out;
    {
      // Both pipelines append to the same `out`, so a single sample from either one fails the
      // check below.
      AudioPipeline finish_only(settings);
      finish_only.Finish(out);
    }
    {
      AudioPipeline empty_pieces(settings);
      // Both arguments make an empty span; the second spells it out explicitly.
      empty_pieces.Process({}, out);
      empty_pieces.Process(std::span<const std::int16_t>(), out);
      empty_pieces.Finish(out);
    }
    EXPECT_TRUE(out.empty()) << "background " << background;
  }
}

// After Finish, a second Finish and a further Process must append nothing: the output is compared
// with a copy taken right after the first Finish.
TEST_P(EdgeStreamTest, CallsAfterFinishChangeNothing) {
  const std::vector<std::int16_t> input(SpeechSample().begin(), SpeechSample().begin() + 5000);
  AudioPipeline pipeline(With(GetParam(), DefaultLevel(GetParam())));
  std::vector<std::int16_t> out;
  pipeline.Process(input, out);
  pipeline.Finish(out);
  const std::vector<std::int16_t> finished = out;
  pipeline.Finish(out);
  pipeline.Process(input, out);
  EXPECT_EQ(out, finished);
}

TEST_P(EdgeStreamTest, FullScaleSquareWavesKeepTheirLengthAndAreLimited) {
  // A 100 Hz square wave between the two extremes: the resampler rings past full scale on every
  // edge and the codecs overshoot too. (That nothing wraps is checked on the raw path, where
  // the waveform survives; see the volume tests.)
  const std::vector<std::int16_t> square = test_support::SquareWave(100, 1.0);
  // Volume 5 and the loudest volume, each through the codec at its highest level.
  for (const int volume : {5, 10}) {
    const std::vector<std::int16_t> out =
        RunPipeline(With(GetParam(), MaxLevel(GetParam()), 16000, volume), square);
    // SquareWave gives exactly kSpeechRate samples for one second, so the output at 16000 Hz must
    // be exactly 16000 samples.
    EXPECT_EQ(out.size(), 16000u) << "volume " << volume;
    EXPECT_TRUE(std::none_of(out.begin(), out.end(),
                             [](std::int16_t s) { return s == 32767 || s == -32768; }))
        << "volume " << volume;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, EdgeStreamTest, ::testing::ValuesIn(AllCodecs()),
                         [](const auto& info) { return CodecLabel(info.param); });

TEST(LongStreamTest, MinutesOfSpeechKeepTheirLengthAndNeverClip) {
  // Three minutes through the default codec with everything on, in the sample's pieces.
  const std::vector<std::int16_t>& speech = SpeechSample();
  // Speex at level 7, output at 16000 Hz, volume 10 and the bed on.
  PipelineSettings settings = With(Codec::kSpeex, 7, 16000, 10);
  settings.background = true;
  AudioPipeline pipeline(settings);
  std::vector<std::int16_t> out;
  std::size_t fed = 0;
  std::size_t produced = 0;
  std::size_t at_full_scale = 0;
  // Counts and then clears what each call appended, so `out` never holds more than one call's
  // output over the three minutes.
  auto take = [&] {
    produced += out.size();
    at_full_scale += static_cast<std::size_t>(std::count_if(
        out.begin(), out.end(), [](std::int16_t s) { return s == 32767 || s == -32768; }));
    out.clear();
  };
  // Whole copies of the sample are fed, so `fed` may end up to one sample length past 180 seconds;
  // the length check below uses `fed` and not 180 seconds.
  while (fed < static_cast<std::size_t>(180 * kSpeechRate)) {
    pipeline.Process(speech, out);
    fed += speech.size();
    take();
  }
  pipeline.Finish(out);
  take();
  // Within one sample of fed * 16000 / kSpeechRate, as in the sample count tests.
  EXPECT_LE(
      std::abs(static_cast<double>(produced) - static_cast<double>(fed) * 16000.0 / kSpeechRate),
      1.0);
  EXPECT_EQ(at_full_scale, 0u);
}

}  // namespace
}  // namespace msc::audio
