// One loudness for every voice: each at -18 dBFS active speech level at volume 5, in its own
// language and in the other languages it speaks, eSpeak NG never clipping inside, and whatever
// the voice, volume, codec or markup, peaks held 1 dB under full scale. Measured on the loudness
// benchmark's fixed sentences (benchmarks/loudness/).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/speech_level.h"
#include "core/synthesizer.h"
#include "engine_fixture.h"

namespace msc::testing {
namespace {

using audio::MeasureSpeechLevel;
using audio::SpeechLevel;

constexpr double kTargetDb = -18.0;
// The highest magnitude the limiters let through: 1 dB under full scale, rounded.
constexpr int kCeilingSample = 29204;

std::vector<std::string> Sentences(Language language) {
  const std::filesystem::path folder = MSC_LOUDNESS_TEXTS;
  const char* file = language == Language::kMandarin    ? "mandarin.txt"
                     : language == Language::kCantonese ? "cantonese.txt"
                                                        : "english.txt";
  std::ifstream in(folder / file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  EXPECT_GE(lines.size(), 12u) << file;
  return lines;
}

// The sentences as one text, one a line; `count` of them, or all.
std::string Text(Language language, std::size_t count = 0) {
  const std::vector<std::string> lines = Sentences(language);
  std::string text;
  for (std::size_t i = 0; i < lines.size() && (count == 0 || i < count); ++i) {
    text += lines[i] + "\n";
  }
  return text;
}

// The language a voice speaks when given text of another script: English voices read Chinese
// as Mandarin, Chinese voices read Latin words as English.
Language OtherLanguage(const Voice& voice) {
  return voice.language == Language::kEnglish ? Language::kMandarin : Language::kEnglish;
}

Params ForVoice(const Voice& voice) {
  return Params::Raw().Set("ent", voice.engine).Set("vcn", voice.code);
}

std::string VoiceLabel(const ::testing::TestParamInfo<const Voice*>& info) {
  return std::string(info.param->code);
}

std::vector<const Voice*> EveryVoice() {
  std::vector<const Voice*> voices;
  for (const Voice& voice : AllVoices()) {
    voices.push_back(&voice);
  }
  return voices;
}

class VoiceLoudnessTest : public EngineTest, public ::testing::WithParamInterface<const Voice*> {};

TEST_P(VoiceLoudnessTest, SpeaksAtTheCommonLevelInItsOwnLanguage) {
  const Voice& voice = *GetParam();
  const Speech speech = Speak(ForVoice(voice), Text(voice.language));
  const SpeechLevel level = MeasureSpeechLevel(speech.samples, speech.rate);
  EXPECT_NEAR(level.active_db, kTargetDb, 1.0);
  EXPECT_LE(speech.Peak(), kCeilingSample);
}

TEST_P(VoiceLoudnessTest, SpeaksAtTheCommonLevelInTheOtherLanguage) {
  // A whole text in the other script: every sentence is a run of the other language, spoken by
  // eSpeak NG's voice for it with this voice's timbre.
  const Voice& voice = *GetParam();
  const Speech speech = Speak(ForVoice(voice), Text(OtherLanguage(voice)));
  const SpeechLevel level = MeasureSpeechLevel(speech.samples, speech.rate);
  EXPECT_NEAR(level.active_db, kTargetDb, 1.0);
}

TEST_P(VoiceLoudnessTest, EspeakNeverClipsInside) {
  // eSpeak NG guards its own overflows by turning its gain down and holding the sample just
  // under full scale: a peak there means that it clipped. Every language the voice may speak,
  // its peaks at least 3 dB under full scale (calibrated to 6 dB, its peaks vary by up to 2 dB).
  const Voice& voice = *GetParam();
  for (const Language language : {Language::kMandarin, Language::kCantonese, Language::kEnglish}) {
    std::vector<std::int16_t> samples;
    for (const std::string& sentence : Sentences(language)) {
      Utterance utterance;
      utterance.text = sentence;
      utterance.voice = &voice;
      utterance.language = language;
      ASSERT_EQ(Synthesizer::Speak(utterance,
                                   [&](std::span<const std::int16_t> chunk) {
                                     samples.insert(samples.end(), chunk.begin(), chunk.end());
                                     return true;
                                   }),
                SynthesizerStatus::kOk);
    }
    const SpeechLevel level = MeasureSpeechLevel(samples, Synthesizer::SampleRate());
    EXPECT_LT(level.peak_db, -3.0) << "language " << static_cast<int>(language);
  }
}

INSTANTIATE_TEST_SUITE_P(Voices, VoiceLoudnessTest, ::testing::ValuesIn(EveryVoice()), VoiceLabel);

TEST_F(EngineTest, LoudMarkupDoesNotReachEspeakNG) {
  // Markup's loudness is the audio stage's: eSpeak NG speaks at the voice's amplitude however
  // loud the markup, so that it cannot clip inside.
  const Voice& voice = *FindVoice(kChineseEngine, "xiaoyan");
  const auto espeak_level = [&](double volume) {
    std::vector<std::int16_t> samples;
    Utterance utterance;
    utterance.text = "太好了！我们终于赢了！";
    utterance.voice = &voice;
    utterance.language = Language::kMandarin;
    utterance.prosody.volume = volume;
    EXPECT_EQ(Synthesizer::Speak(utterance,
                                 [&](std::span<const std::int16_t> chunk) {
                                   samples.insert(samples.end(), chunk.begin(), chunk.end());
                                   return true;
                                 }),
              SynthesizerStatus::kOk);
    return MeasureSpeechLevel(samples, Synthesizer::SampleRate());
  };
  const SpeechLevel plain = espeak_level(1.0);
  const SpeechLevel loudest = espeak_level(4.0);
  EXPECT_NEAR(loudest.active_db, plain.active_db, 0.5);
  EXPECT_LT(loudest.peak_db, -3.0);
}

struct MarkupCase {
  const char* label;
  const char* volume;  // the prosody volume
  double louder_db;    // how much louder than the plain text at least, at volume 5
};

class LoudMarkupTest : public EngineTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(LoudMarkupTest, IsLouderAndHeldUnderTheCeiling) {
  const std::string sentence = Sentences(Language::kMandarin)[2];
  const std::string plain = "<speak>" + sentence + "</speak>";
  const std::string loud = "<speak><prosody volume=\"" + std::string(GetParam().volume) + "\">" +
                           sentence + "</prosody></speak>";
  for (const char* volume : {"5", "10"}) {
    const Params params = Params::Raw().Set("ttp", "ssml").Set("vol", volume);
    const Speech base = Speak(params, plain);
    const Speech marked = Speak(params, loud);
    const double base_db = MeasureSpeechLevel(base.samples, base.rate).active_db;
    const double marked_db = MeasureSpeechLevel(marked.samples, marked.rate).active_db;
    // The limiter takes part of the markup's gain at volume 5, and most of it at volume 10,
    // where it already holds the plain speech at the ceiling.
    const double louder_db = std::string(volume) == "5" ? GetParam().louder_db : 0.0;
    EXPECT_GT(marked_db, base_db + louder_db) << "volume " << volume;
    EXPECT_LE(marked.Peak(), kCeilingSample) << "volume " << volume;
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, LoudMarkupTest,
                         ::testing::Values(MarkupCase{"loud", "loud", 1.5},
                                           MarkupCase{"x_loud", "x-loud", 2.5},
                                           MarkupCase{"plus_12_db", "+12dB", 3.5}),
                         [](const auto& info) { return std::string(info.param.label); });

class DeliveredPeakTest
    : public EngineTest,
      public ::testing::WithParamInterface<std::tuple<const Voice*, const char*>> {};

TEST_P(DeliveredPeakTest, StayUnderTheCeilingAtVolumesFiveAndTen) {
  // What the engine delivers, after the codec's decoder, which may overshoot what went in.
  const auto [voice, codec] = GetParam();
  for (const char* volume : {"5", "10"}) {
    const Speech speech = Speak(Params()
                                    .Set("ent", voice->engine)
                                    .Set("vcn", voice->code)
                                    .Set("aue", codec)
                                    .Set("vol", volume),
                                Text(voice->language, 4));
    ASSERT_GT(speech.samples.size(), 0u);
    EXPECT_LE(speech.Peak(), kCeilingSample) << "volume " << volume;
  }
}

INSTANTIATE_TEST_SUITE_P(VoicesAndCodecs, DeliveredPeakTest,
                         ::testing::Combine(::testing::ValuesIn(EveryVoice()),
                                            ::testing::Values("raw", "speex;7", "speex-wb;7",
                                                              "amr;5", "amr-fx;7", "amr-wb;5",
                                                              "amr-wb-fx;7")),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param)->code) + "_" +
                                              std::get<1>(info.param);
                           for (char& c : name) {
                             if (c == '-' || c == ';') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace msc::testing
