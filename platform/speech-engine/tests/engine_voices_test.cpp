// The voices: real Mandarin, English words inside Chinese spoken as English, and a table of 19
// voices whose measured pitch follows who they are.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "core/synthesizer.h"
#include "engine_fixture.h"
#include "text/plan_builder.h"

namespace msc::testing {
namespace {

// Records a test failure naming the code when FindVoice finds no voice.
const Voice& VoiceOf(std::string_view engine, std::string_view code) {
  const Voice* voice = FindVoice(engine, code);
  EXPECT_NE(voice, nullptr) << code;
  return *voice;
}

// Only Mandarin voices are checked. Each must read the sentence without switching to English and
// must have the 55 tone contour somewhere in its phonemes.
TEST_F(EngineTest, MandarinVoicesReadChineseAsMandarinWithTones) {
  for (const Voice& voice : AllVoices()) {
    if (voice.language != Language::kMandarin)
      continue;
    const std::string phonemes = Synthesizer::Phonemes("今天天气很好", voice, Language::kMandarin);
    // A voice that reads pinyin with English rules switches to English for the tone numbers.
    EXPECT_EQ(phonemes.find("(en)"), std::string::npos) << voice.code << ": " << phonemes;
    EXPECT_NE(phonemes.find("55"), std::string::npos) << voice.code << ": " << phonemes;
  }
}

// The Cantonese voice vixm and the Mandarin voice vixq, both from kPersonalisedEngine, read the
// same characters. The Cantonese phonemes must be non-empty and differ from the Mandarin ones.
TEST_F(EngineTest, CantoneseVoiceReadsChineseAsCantonese) {
  const Voice& xiaomei = VoiceOf(kPersonalisedEngine, "vixm");
  const std::string cantonese =
      Synthesizer::Phonemes("今天天气很好", xiaomei, Language::kCantonese);
  const std::string mandarin = Synthesizer::Phonemes(
      "今天天气很好", VoiceOf(kPersonalisedEngine, "vixq"), Language::kMandarin);
  EXPECT_FALSE(cantonese.empty());
  EXPECT_NE(cantonese, mandarin);
}

struct MixedCase {
  const char* text;
  const char* english_word;
  friend void PrintTo(const MixedCase& c, std::ostream* out) { *out << c.text; }
};

class EnglishInsideChineseTest : public EngineTest,
                                 public ::testing::WithParamInterface<MixedCase> {};

// The word must come out of the plan as a speech item of its own, in English. Its English phonemes
// must differ from a Mandarin reading and hold no '(' language switch, and the whole text must
// speak for more than 0.5 s.
TEST_P(EnglishInsideChineseTest, LatinWordsAreSpokenByTheEnglishVoice) {
  const Voice& xiaoyan = VoiceOf(kChineseEngine, "xiaoyan");
  const SpeechPlan plan = BuildTextPlan(GetParam().text, xiaoyan);
  bool found = false;
  for (const PlanItem& item : plan.items) {
    const auto* speech = std::get_if<SpeechItem>(&item);
    if (speech == nullptr || speech->text != GetParam().english_word)
      continue;
    found = true;
    EXPECT_EQ(speech->language, Language::kEnglish);
    const std::string english = Synthesizer::Phonemes(speech->text, xiaoyan, Language::kEnglish);
    const std::string as_pinyin = Synthesizer::Phonemes(speech->text, xiaoyan, Language::kMandarin);
    EXPECT_NE(english, as_pinyin);
    EXPECT_EQ(english.find('('), std::string::npos) << english;
  }
  EXPECT_TRUE(found) << GetParam().text;
  EXPECT_GT(Speak(Params::Raw(), GetParam().text).Seconds(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnglishInsideChineseTest,
                         ::testing::Values(MixedCase{"我喜欢Python编程", "Python"},
                                           MixedCase{"我买了banana", "banana"},
                                           MixedCase{"我用Windows", "Windows"}));

TEST_F(EngineTest, MeasuredPitchOrdersTheVoicesAsTheirDescriptions) {
  // Each voice reads a sentence of its own language; its median pitch is measured.
  std::map<std::string_view, double> pitches;
  for (const Voice& voice : AllVoices()) {
    const char* text = voice.language == Language::kEnglish
                           ? "The weather is fine today, let us take a walk in the park."
                           : "今天天气很好，我们一起去公园散步吧。";
    // The map is keyed by voice code, so the table printed below is sorted by code.
    pitches[voice.code] =
        Speak(Params::Raw().Set("ent", voice.engine).Set("vcn", voice.code), text).MedianPitchHz();
  }
  for (const auto& [code, pitch] : pitches) {
    std::printf("  %-10.*s %6.1f Hz\n", static_cast<int>(code.size()), code.data(), pitch);
  }
  // Sentinels: 1e9 for minimums and 0 for maximums, so the first voice in each group sets the
  // value.
  double lowest_child = 1e9, highest_young_woman = 0, lowest_young_woman = 1e9,
         highest_young_man = 0, lowest_other = 1e9;
  for (const Voice& voice : AllVoices()) {
    const double pitch = pitches.at(voice.code);
    EXPECT_GT(pitch, 60) << voice.code;
    // Children and teens form one group, and young women and young men one each. Voices of other
    // ages join none of the three.
    if (voice.age == Age::kChild || voice.age == Age::kTeen) {
      lowest_child = std::min(lowest_child, pitch);
    } else if (voice.age == Age::kYoung && voice.gender == Gender::kFemale) {
      highest_young_woman = std::max(highest_young_woman, pitch);
      lowest_young_woman = std::min(lowest_young_woman, pitch);
    } else if (voice.age == Age::kYoung && voice.gender == Gender::kMale) {
      highest_young_man = std::max(highest_young_man, pitch);
    }
    // Every voice that is not old counts toward lowest_other, children included, so vils must be
    // lower than all of them.
    if (voice.age != Age::kOld)
      lowest_other = std::min(lowest_other, pitch);
  }
  // The expected order is every child or teen above every young woman, and every young woman above
  // every young man.
  EXPECT_GT(lowest_child, highest_young_woman);
  EXPECT_GT(lowest_young_woman, highest_young_man);
  EXPECT_LT(pitches.at("vils"), lowest_other);
}

// Compares table fields, not audio: two voices of one engine must differ in language, variant or
// pitch. Each pair is visited once, because b starts after a.
TEST_F(EngineTest, NoTwoVoicesOfAnEngineSoundTheSame) {
  const auto voices = AllVoices();
  for (std::size_t a = 0; a < voices.size(); ++a) {
    for (std::size_t b = a + 1; b < voices.size(); ++b) {
      if (voices[a].engine != voices[b].engine)
        continue;
      EXPECT_TRUE(voices[a].language != voices[b].language ||
                  voices[a].variant != voices[b].variant || voices[a].pitch != voices[b].pitch)
          << voices[a].code << " and " << voices[b].code;
    }
  }
}

}  // namespace
}  // namespace msc::testing
