// Plans read with the Chinese lexicon: what each item's tokens say, for plain text, SSML say-as
// and SSML phoneme readings given by the author.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "chinese/lexicon.h"
#include "plan_test_support.h"
#include "text/plan_builder.h"

namespace msc {
namespace {

using testing_plans::Xiaomei;
using testing_plans::Xiaoyan;

// The function-local static opens the lexicon on the first call only and keeps it for the rest of
// the program, so every case shares one lexicon.
const chinese::Lexicon& TheLexicon() {
  static const std::unique_ptr<chinese::Lexicon> lexicon = chinese::OpenLexicon(MSC_LEXICON);
  return *lexicon;
}

// The spoken syllables or words of each speech item, items apart by " | ".
std::string Spoken(const SpeechPlan& plan) {
  std::string out;
  for (const PlanItem& item : plan.items) {
    const auto* speech = std::get_if<SpeechItem>(&item);
    if (speech == nullptr) {
      continue;
    }
    if (!out.empty()) {
      out += " | ";
    }
    // Syllables within an item are joined by single spaces. An item whose tokens speak nothing is
    // shown by its text instead. Pause items were skipped above, so they add no separator.
    std::string said;
    for (const reading::Token& token : speech->tokens) {
      for (const std::string& syllable : token.spoken) {
        said += (said.empty() ? "" : " ") + syllable;
      }
    }
    out += said.empty() ? speech->text : said;
  }
  return out;
}

// Wraps a body in a speak root declaring zh-CN, so every SSML case has a Mandarin document
// language.
std::string Ssml(const std::string& body) {
  return "<speak version=\"1.0\" xmlns=\"http://www.w3.org/2001/10/synthesis\" "
         "xml:lang=\"zh-CN\">" +
         body + "</speak>";
}

// voice is a function, so the voice is looked up when the test runs, not when the table is built.
// An empty spoken means BuildSsmlPlan must refuse the document and give a reason.
struct ReadCase {
  const char* name;
  std::string text;
  bool ssml;
  const Voice& (*voice)();
  std::string spoken;  // empty: the document is refused
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class PlanReadingTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PlanReadingTest, ItemsSayWhatTheFrontEndRead) {
  const ReadCase& c = GetParam();
  // Plain text goes through BuildTextPlan, which always returns a plan. SSML goes through
  // BuildSsmlPlan, which returns no plan when it refuses the document.
  if (!c.ssml) {
    EXPECT_EQ(Spoken(BuildTextPlan(c.text, c.voice(), &TheLexicon())), c.spoken);
    return;
  }
  std::string why;
  const std::optional<SpeechPlan> plan = BuildSsmlPlan(c.text, c.voice(), &why, &TheLexicon());
  if (c.spoken.empty()) {
    // gtest evaluates the streamed message only on failure, that is, only when a plan was
    // returned, so the dereference is reached only when there is a plan.
    EXPECT_FALSE(plan) << Spoken(*plan);
    EXPECT_FALSE(why.empty());
    return;
  }
  ASSERT_TRUE(plan) << why;
  EXPECT_EQ(Spoken(*plan), c.spoken);
}

// Cases show a pinyin phoneme overriding the lexicon's reading and splitting its sentence into
// three items, and tone marks turning into tone numbers, with ü written as v. A pinyin or jyutping
// string that cannot be read, or an empty ph, refuses the whole document. An ipa alphabet falls
// back to reading the text, and each say-as type expands numbers in the voice's language.
INSTANTIATE_TEST_SUITE_P(
    Readings, PlanReadingTest,
    ::testing::Values(
        ReadCase{"plain text", "银行在2026年开门", false, Xiaoyan,
                 "yin2 hang2 zai4 er4 ling2 er4 liu4 nian2 kai1 men2"},
        ReadCase{"plain Cantonese", "我哋听日去香港", false, Xiaomei,
                 "ngo5 dei6 teng1 jat6 heoi3 hoeng1 gong2"},
        ReadCase{"phoneme in pinyin",
                 Ssml("<phoneme alphabet=\"pinyin\" ph=\"zhong4 qing4\">重庆</phoneme>"), true,
                 Xiaoyan, "zhong4 qing4"},
        ReadCase{"phoneme inside a sentence",
                 Ssml("我去<phoneme alphabet=\"pinyin\" ph=\"chong2 qing4\">重庆</phoneme>了"),
                 true, Xiaoyan, "wo3 qu4 | chong2 qing4 | le5"},
        ReadCase{"phoneme with tone marks",
                 Ssml("<phoneme alphabet=\"pinyin\" ph=\"lǜ sè\">绿色</phoneme>"), true, Xiaoyan,
                 "lv4 se4"},
        ReadCase{"phoneme in jyutping",
                 Ssml("<phoneme alphabet=\"jyutping\" ph=\"hoeng1 gong2\">香港</phoneme>"), true,
                 Xiaomei, "hoeng1 gong2"},
        ReadCase{"impossible pinyin",
                 Ssml("<phoneme alphabet=\"pinyin\" ph=\"xyz9\">重庆</phoneme>"), true, Xiaoyan,
                 ""},
        ReadCase{"impossible jyutping",
                 Ssml("<phoneme alphabet=\"jyutping\" ph=\"hoeng7\">香</phoneme>"), true, Xiaomei,
                 ""},
        ReadCase{"empty pinyin", Ssml("<phoneme alphabet=\"pinyin\" ph=\"\">重庆</phoneme>"), true,
                 Xiaoyan, ""},
        ReadCase{"another alphabet reads the text",
                 Ssml("<phoneme alphabet=\"ipa\" ph=\"x\">银行</phoneme>"), true, Xiaoyan,
                 "yin2 hang2"},
        ReadCase{"say-as cardinal", Ssml("有<say-as interpret-as=\"cardinal\">2024</say-as>个"),
                 true, Xiaoyan, "you2 liang3 qian1 ling2 er4 shi2 si4 ge4"},
        ReadCase{"say-as digits", Ssml("<say-as interpret-as=\"digits\">2024</say-as>"), true,
                 Xiaoyan, "er4 ling2 er4 si4"},
        ReadCase{"say-as telephone", Ssml("<say-as interpret-as=\"telephone\">110</say-as>"), true,
                 Xiaoyan, "yao1 yao1 ling2"},
        ReadCase{"say-as date",
                 Ssml("<say-as interpret-as=\"date\" format=\"ymd\">2026-12-12</say-as>"), true,
                 Xiaoyan, "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4"},
        ReadCase{"say-as time", Ssml("<say-as interpret-as=\"time\">14:30</say-as>"), true, Xiaoyan,
                 "shi2 si4 dian3 san1 shi2 fen1"},
        ReadCase{"say-as currency", Ssml("<say-as interpret-as=\"currency\">¥128.50</say-as>"),
                 true, Xiaoyan, "yi4 bai3 er4 shi2 ba1 yuan2 wu2 jiao3"},
        ReadCase{"say-as ordinal", Ssml("<say-as interpret-as=\"ordinal\">3</say-as>名"), true,
                 Xiaoyan, "di4 san1 ming2"},
        ReadCase{"say-as in Cantonese", Ssml("<say-as interpret-as=\"cardinal\">22</say-as>"), true,
                 Xiaomei, "ji6 sap6 ji6"}),
    [](const auto& info) {
      // Every character other than a letter or digit becomes an underscore, because gtest accepts
      // nothing else in parameter names; "say-as digits" becomes "say_as_digits".
      std::string name;
      for (const char c : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

}  // namespace
}  // namespace msc
