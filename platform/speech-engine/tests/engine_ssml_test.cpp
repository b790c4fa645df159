// SSML: each supported element has an effect that can be measured on the speech.
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.h"

namespace msc::testing {
namespace {

// One element under test: a baseline document and a marked one, both spoken with the same SSML
// params, and a check that receives the two speeches in that order.
struct MarkupCase {
  const char* name;
  const char* baseline;  // documents, spoken by the session voice xiaoyan
  const char* marked;
  // Longer and Shorter fit this signature once std::bind fixes their factor.
  std::function<void(const Speech& baseline, const Speech& marked)> check;
  friend void PrintTo(const MarkupCase& c, std::ostream* out) { *out << c.name; }
};

class SsmlEffectTest : public EngineTest, public ::testing::WithParamInterface<MarkupCase> {};

// Both documents are parsed as SSML, so the only difference between them is the element. The
// assertion stops a check from comparing against empty audio.
TEST_P(SsmlEffectTest, TheMarkupChangesTheSpeech) {
  const Params ssml = Params::Raw().Set("ttp", "ssml");
  const Speech baseline = Speak(ssml, GetParam().baseline);
  const Speech marked = Speak(ssml, GetParam().marked);
  ASSERT_FALSE(baseline.samples.empty());
  GetParam().check(baseline, marked);
}

// Marked speech must last more than factor times the baseline: with factor 1.4 and a 2 s baseline,
// over 2.8 s.
void Longer(double factor, const Speech& baseline, const Speech& marked) {
  EXPECT_GT(marked.Seconds(), factor * baseline.Seconds());
}
// Marked speech must last less than factor times the baseline: with 0.8 and a 2 s baseline, under
// 1.6 s.
void Shorter(double factor, const Speech& baseline, const Speech& marked) {
  EXPECT_LT(marked.Seconds(), factor * baseline.Seconds());
}

using namespace std::placeholders;

// Cases that only need a different rendering compare samples for inequality. The rest bound
// duration, RMS, peak or median pitch against the baseline.
INSTANTIATE_TEST_SUITE_P(
    Elements, SsmlEffectTest,
    ::testing::Values(
        MarkupCase{"break_adds_its_time", "<speak>今天天气很好，我们去散步吧。</speak>",
                   "<speak>今天天气很好，<break time=\"1500ms\"/>我们去散步吧。</speak>",
                   [](const Speech& b, const Speech& m) {
                     // The extra length must be the break's 1.5 s within 0.25 s, so an extra 1.3 s
                     // passes and an extra 1.8 s fails.
                     EXPECT_NEAR(m.Seconds() - b.Seconds(), 1.5, 0.25);
                   }},
        MarkupCase{"break_strength", "<speak>今天天气很好，我们去散步吧。</speak>",
                   "<speak>今天天气很好，<break strength=\"x-strong\"/>我们去散步吧。</speak>",
                   std::bind(Longer, 1.1, _1, _2)},
        MarkupCase{
            "paragraphs_and_sentences_pause", "<speak>今天天气很好 我们去散步吧</speak>",
            "<speak><p><s>今天天气很好</s></p><p><s>我们去散步吧</s></p></speak>",
            [](const Speech& b, const Speech& m) { EXPECT_GT(m.Seconds(), b.Seconds() + 0.3); }},
        MarkupCase{"prosody_slow_rate", "<speak>今天天气很好，我们去散步吧。</speak>",
                   "<speak><prosody rate=\"x-slow\">今天天气很好，我们去散步吧。</prosody></speak>",
                   std::bind(Longer, 1.4, _1, _2)},
        MarkupCase{"prosody_fast_rate", "<speak>今天天气很好，我们去散步吧。</speak>",
                   "<speak><prosody rate=\"x-fast\">今天天气很好，我们去散步吧。</prosody></speak>",
                   std::bind(Shorter, 0.8, _1, _2)},
        MarkupCase{
            "prosody_pitch", "<speak>今天天气很好，我们去散步吧。</speak>",
            "<speak><prosody pitch=\"x-high\">今天天气很好，我们去散步吧。</prosody></speak>",
            [](const Speech& b, const Speech& m) {
              // x-high must raise the median pitch by more than 10%.
              EXPECT_GT(m.MedianPitchHz(), 1.1 * b.MedianPitchHz());
            }},
        MarkupCase{
            "prosody_volume", "<speak>今天天气很好，我们去散步吧。</speak>",
            "<speak><prosody volume=\"x-soft\">今天天气很好，我们去散步吧。</prosody></speak>",
            [](const Speech& b, const Speech& m) { EXPECT_LT(m.Rms(), 0.6 * b.Rms()); }},
        MarkupCase{"prosody_silent", "<speak>今天天气很好。</speak>",
                   "<speak><prosody volume=\"silent\">今天天气很好。</prosody></speak>",
                   [](const Speech&, const Speech& m) { EXPECT_LT(m.Peak(), 100); }},
        MarkupCase{
            "emphasis", "<speak>今天天气很好，我们去散步吧。</speak>",
            "<speak><emphasis level=\"strong\">今天天气很好，我们去散步吧。</emphasis></speak>",
            [](const Speech& b, const Speech& m) {
              // Strong emphasis must raise both the length and the RMS by more than 10%.
              EXPECT_GT(m.Seconds(), 1.1 * b.Seconds());
              EXPECT_GT(m.Rms(), 1.1 * b.Rms());
            }},
        MarkupCase{"say_as_characters", "<speak>我用Windows</speak>",
                   "<speak>我用<say-as interpret-as=\"characters\">Windows</say-as></speak>",
                   std::bind(Longer, 1.3, _1, _2)},
        MarkupCase{"say_as_digits", "<speak>号码是2048</speak>",
                   "<speak>号码是<say-as interpret-as=\"digits\">2048</say-as></speak>",
                   [](const Speech& b, const Speech& m) { EXPECT_NE(b.samples, m.samples); }},
        MarkupCase{"sub_speaks_its_alias", "<speak>WHO发布了报告</speak>",
                   "<speak><sub alias=\"世界卫生组织\">WHO</sub>发布了报告</speak>",
                   std::bind(Longer, 1.2, _1, _2)},
        MarkupCase{"voice_by_gender", "<speak>今天天气很好，我们去散步吧。</speak>",
                   "<speak><voice gender=\"male\">今天天气很好，我们去散步吧。</voice></speak>",
                   [](const Speech& b, const Speech& m) {
                     // The male voice must bring the median pitch under 75% of the baseline's:
                     // from 240 Hz, it must fall below 180 Hz.
                     EXPECT_LT(m.MedianPitchHz(), 0.75 * b.MedianPitchHz());
                   }},
        MarkupCase{"voice_by_language", "<speak>今天天气很好。</speak>",
                   "<speak><voice xml:lang=\"yue\">今天天气很好。</voice></speak>",
                   [](const Speech& b, const Speech& m) { EXPECT_NE(b.samples, m.samples); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Without ttp set to ssml the tag is read as text. No silence may reach 1 s, so the 3 s break was
// not obeyed.
TEST_F(EngineTest, MarkupCharactersInPlainTextAreReadNotObeyed) {
  const Speech plain = Speak(Params::Raw(), "你好<break time=\"3s\"/>你好");
  EXPECT_LT(plain.LongestSilenceSeconds(), 1.0);
}

}  // namespace
}  // namespace msc::testing
