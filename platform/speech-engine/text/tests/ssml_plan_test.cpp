#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "text/plan_builder.h"
#include "text/tests/plan_test_support.h"

namespace msc {
namespace {

using namespace testing_plans;

constexpr Language kM = Language::kMandarin;
constexpr Language kC = Language::kCantonese;
constexpr Language kE = Language::kEnglish;

const Voice& V(std::string_view engine, std::string_view code) {
  return *FindVoice(engine, code);
}

// A document with `body` inside the <speak> that SSML documents usually begin with.
std::string Doc(std::string_view body) {
  return "<speak version=\"1.1\" xmlns=\"http://www.w3.org/2001/10/synthesis\" "
         "xml:lang=\"zh-CN\">" +
         std::string(body) + "</speak>";
}

// `count` elements `element` nested in one another around "深".
std::string Chain(int count, std::string_view element) {
  std::string open;
  std::string close;
  for (int i = 0; i < count; ++i) {
    open += "<" + std::string(element) + ">";
    close = "</" + std::string(element) + ">" + close;
  }
  return open + "深" + close;
}

// Markup `depth` elements deep, <speak> being the outermost.
std::string Nested(int depth, std::string_view element = "lang") {
  return "<speak>" + Chain(depth - 1, element) + "</speak>";
}

struct SsmlCase {
  const char* name;
  std::string document;
  const Voice* session_voice;
  std::vector<PlanItem> expected;
  friend void PrintTo(const SsmlCase& c, std::ostream* os) { *os << c.name; }
};

class BuildSsmlPlanTest : public ::testing::TestWithParam<SsmlCase> {};

TEST_P(BuildSsmlPlanTest, Plans) {
  const SsmlCase& c = GetParam();
  std::string why;
  const auto plan = BuildSsmlPlan(c.document, *c.session_voice, &why);
  ASSERT_TRUE(plan) << c.name << ": " << why;
  EXPECT_EQ(plan->items, c.expected) << c.name;
}

const Voice* const kXiaoyan = &Xiaoyan();
const Voice* const kHenry = &Henry();

const Prosody kModerate{0.9, 1.06, 1.2};

INSTANTIATE_TEST_SUITE_P(
    Structure, BuildSsmlPlanTest,
    ::testing::Values(
        SsmlCase{
            "text in speak", Doc("今天天气很好"), kXiaoyan, {Say("今天天气很好", kM, Xiaoyan())}},
        SsmlCase{"language runs",
                 Doc("我喜欢Python编程"),
                 kXiaoyan,
                 {Say("我喜欢", kM, Xiaoyan()), Say("Python", kE, Xiaoyan(), kJoins),
                  Say("编程", kM, Xiaoyan(), kJoins)}},
        SsmlCase{"whitespace collapsed",
                 Doc("  Hello \n\t  world \r\n "),
                 kHenry,
                 {Say("Hello world", kE, Henry())}},
        SsmlCase{"sentences",
                 Doc("<s>第一句</s><s>第二句</s>"),
                 kXiaoyan,
                 {Say("第一句", kM, Xiaoyan()), Pause(150), Say("第二句", kM, Xiaoyan())}},
        SsmlCase{"paragraphs",
                 Doc("<p>一</p>\n<p>二</p>"),
                 kXiaoyan,
                 {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
        SsmlCase{"sentence and paragraph ends merge to the longer",
                 Doc("<p><s>一</s><s>二</s></p><p><s>三</s></p>"),
                 kXiaoyan,
                 {Say("一", kM, Xiaoyan()), Pause(150), Say("二", kM, Xiaoyan()), Pause(400),
                  Say("三", kM, Xiaoyan())}},
        SsmlCase{
            "no pause at the end", Doc("<p><s>一</s></p>"), kXiaoyan, {Say("一", kM, Xiaoyan())}},
        SsmlCase{"no pause before the first speech",
                 Doc("<p><s>。</s></p><p>一</p>"),
                 kXiaoyan,
                 {Say("一", kM, Xiaoyan())}},
        SsmlCase{"an item never spans a sentence's edge",
                 Doc("你好<s>世界</s>再见"),
                 kXiaoyan,
                 {Say("你好", kM, Xiaoyan()), Say("世界", kM, Xiaoyan()), Pause(150),
                  Say("再见", kM, Xiaoyan())}},
        SsmlCase{"inline element continues the sentence",
                 Doc("我<emphasis>非常</emphasis>高兴"),
                 kXiaoyan,
                 {Say("我", kM, Xiaoyan()), Say("非常", kM, Xiaoyan(), kJoins, kModerate),
                  Say("高兴", kM, Xiaoyan(), kJoins)}},
        SsmlCase{"inline element after a full stop",
                 Doc("好。<emphasis>非常</emphasis>"),
                 kXiaoyan,
                 {Say("好。", kM, Xiaoyan()), Say("非常", kM, Xiaoyan(), {false}, kModerate)}},
        SsmlCase{"a mark between words is no cut",
                 Doc("Hello <mark name=\"m1\"/>world"),
                 kHenry,
                 {Say("Hello world", kE, Henry())}},
        SsmlCase{"left out with their content",
                 Doc("一<desc>描述</desc><meta name=\"a\" content=\"b\"/><metadata><rdf:RDF "
                     "xmlns:rdf=\"r\"><foo>bar</foo></rdf:RDF></metadata><lexicon uri=\"x\"/>二"),
                 kXiaoyan,
                 {Say("一二", kM, Xiaoyan())}},
        SsmlCase{"content read as if the element were not there",
                 Doc("<phoneme alphabet=\"ipa\" ph=\"x\">番茄</phoneme><lang xml:lang=\"fr\">和"
                     "</lang><audio src=\"a.wav\">叮</audio>"),
                 kXiaoyan,
                 {Say("番茄和叮", kM, Xiaoyan())}},
        SsmlCase{"references expanded",
                 Doc("A &lt;b&gt; &amp; &quot;c&apos; &#x4E2D;&#25991;"),
                 kHenry,
                 {Say("A <b> and \"c'", kE, Henry()), Say("中文", kM, Henry(), kJoins)}},
        SsmlCase{"CDATA is literal text",
                 Doc("<![CDATA[a &lol; b]]>"),
                 kHenry,
                 {Say("a and lol; b", kE, Henry())}},
        SsmlCase{"encoding in the declaration ignored",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Doc("你好") + "\n",
                 kXiaoyan,
                 {Say("你好", kM, Xiaoyan())}},
        SsmlCase{"document type without declarations",
                 "<!DOCTYPE speak PUBLIC \"-//W3C//DTD SYNTHESIS 1.0//EN\" "
                 "\"http://www.w3.org/TR/speech-synthesis/synthesis.dtd\">" +
                     Doc("好"),
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{"namespace prefix",
                 "<ssml:speak xmlns:ssml=\"http://www.w3.org/2001/10/synthesis\"><ssml:s>好"
                 "</ssml:s></ssml:speak>",
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{"comments between words",
                 Doc("你<!-- 注释 -->好"),
                 kXiaoyan,
                 {Say("你好", kM, Xiaoyan())}},
        SsmlCase{"controls dropped", Doc("你\x01好&#x7F;"), kXiaoyan, {Say("你好", kM, Xiaoyan())}},
        SsmlCase{"markup at the greatest depth", Nested(64), kXiaoyan, {Say("深", kM, Xiaoyan())}},
        SsmlCase{"empty", "<speak/>", kXiaoyan, {}}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Breaks, BuildSsmlPlanTest,
    ::testing::Values(SsmlCase{"medium without attributes",
                               Doc("一<break/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"seconds with a fraction",
                               Doc("一<break time=\"1.5s\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(1500), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"milliseconds",
                               Doc("一<break time=\"250ms\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(250), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"at most ten seconds",
                               Doc("一<break time=\"20s\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(10000), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"x-weak",
                               Doc("一<break strength=\"x-weak\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(100), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"weak",
                               Doc("一<break strength=\"weak\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(200), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"strong",
                               Doc("一<break strength=\"strong\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(700), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"x-strong",
                               Doc("一<break strength=\"x-strong\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(1200), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"none is no cut at all",
                               Doc("一<break strength=\"none\"/>二"),
                               kXiaoyan,
                               {Say("一二", kM, Xiaoyan())}},
                      SsmlCase{"zero time is no cut at all",
                               Doc("一<break time=\"0.4ms\"/>二"),
                               kXiaoyan,
                               {Say("一二", kM, Xiaoyan())}},
                      SsmlCase{"time wins over strength",
                               Doc("一<break strength=\"x-strong\" time=\"100ms\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(100), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"two breaks in a row are one",
                               Doc("一<break time=\"1s\"/> <break time=\"3s\"/>二"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(3000), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"a break and a sentence end are one",
                               Doc("<s>一<break time=\"1s\"/></s><s>二</s>"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(1000), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"a short break within a paragraph end",
                               Doc("<p>一</p><break strength=\"x-weak\"/><p>二</p>"),
                               kXiaoyan,
                               {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
                      SsmlCase{"asked for at the start and the end",
                               Doc("<break time=\"1s\"/>好<break time=\"2s\"/>"),
                               kXiaoyan,
                               {Pause(1000), Say("好", kM, Xiaoyan()), Pause(2000)}},
                      SsmlCase{"only a break", Doc("<break/>"), kXiaoyan, {Pause(400)}}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    SayAsAndSub, BuildSsmlPlanTest,
    ::testing::Values(SsmlCase{"characters",
                               Doc("<say-as interpret-as=\"characters\">ABC</say-as>"),
                               kXiaoyan,
                               {Say("A B C", kE, Xiaoyan())}},
                      SsmlCase{"spell-out after Chinese",
                               Doc("我叫<say-as interpret-as=\"spell-out\">Tom</say-as>"),
                               kXiaoyan,
                               {Say("我叫", kM, Xiaoyan()), Say("T O M", kE, Xiaoyan(), kJoins)}},
                      SsmlCase{"letters with a decomposed accent",
                               Doc("<say-as interpret-as=\"letters\">e\u0301t</say-as>"),
                               kHenry,
                               {Say("E\u0301 T", kE, Henry())}},
                      SsmlCase{"digits",
                               Doc("<say-as interpret-as=\"digits\">2024</say-as>"),
                               kXiaoyan,
                               {Say("二零二四", kM, Xiaoyan())}},
                      SsmlCase{"telephone",
                               Doc("<say-as interpret-as=\"telephone\">+86 (10) 1234-56</say-as>"),
                               kXiaoyan,
                               {Say("加八六 (幺零) 幺二三四-五六", kM, Xiaoyan())}},
                      SsmlCase{"cardinal",
                               Doc("有<say-as interpret-as=\"cardinal\">2024</say-as>个"),
                               kXiaoyan,
                               {Say("有两千零二十四个", kM, Xiaoyan())}},
                      SsmlCase{"date",
                               Doc("<say-as interpret-as=\"date\" format=\"ymd\">2024-01-02"
                                   "</say-as>"),
                               kXiaoyan,
                               {Say("二零二四年一月二日", kM, Xiaoyan())}},
                      SsmlCase{"other values read as plain text",
                               Doc("<say-as interpret-as=\"vxml:currency\">5"
                                   "</say-as>"),
                               kXiaoyan,
                               {Say("五", kM, Xiaoyan())}},
                      SsmlCase{"sub",
                               Doc("<sub alias=\"世界卫生组织\">WHO</sub>"),
                               kXiaoyan,
                               {Say("世界卫生组织", kM, Xiaoyan())}},
                      SsmlCase{"sub inside a sentence",
                               Doc("我在<sub alias=\"世卫\">WHO</sub>工作"),
                               kXiaoyan,
                               {Say("我在世卫工作", kM, Xiaoyan())}},
                      SsmlCase{"sub alias with a reference",
                               Doc("<sub alias=\"R&amp;D\">RD</sub>"),
                               kHenry,
                               {Say("R and D", kE, Henry())}}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Voices, BuildSsmlPlanTest,
    ::testing::Values(
        SsmlCase{"by name",
                 Doc("<voice name=\"henry\">Hello</voice>"),
                 kXiaoyan,
                 {Say("Hello", kE, Henry())}},
        SsmlCase{"name in another case",
                 Doc("<voice name=\"CATHERINE\">Hi</voice>"),
                 kXiaoyan,
                 {Say("Hi", kE, V(kEnglishEngine, "Catherine"))}},
        SsmlCase{"gender within the session's engine",
                 Doc("<voice gender=\"male\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, V(kChineseEngine, "xiaoyu"))}},
        SsmlCase{"gender and language from another engine",
                 Doc("<voice gender=\"male\" xml:lang=\"en-US\">Hi</voice>"),
                 kXiaoyan,
                 {Say("Hi", kE, Henry())}},
        SsmlCase{"Cantonese",
                 Doc("<voice xml:lang=\"zh-HK\">你好Google</voice>"),
                 kXiaoyan,
                 {Say("你好", kC, Xiaomei()), Say("Google", kE, Xiaomei(), kJoins)}},
        SsmlCase{"child",
                 Doc("<voice age=\"8\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, V(kPersonalisedEngine, "vinn"))}},
        SsmlCase{"teen",
                 Doc("<voice age=\"15\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, V(kPersonalisedEngine, "vixjia"))}},
        SsmlCase{"old",
                 Doc("<voice age=\"70\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, V(kPersonalisedEngine, "vils"))}},
        SsmlCase{"the session's voice when it fits",
                 Doc("<voice age=\"30\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, Xiaoyan())}},
        SsmlCase{"nearest age",
                 Doc("<voice gender=\"male\" age=\"8\">你好</voice>"),
                 kXiaoyan,
                 {Say("你好", kM, V(kChineseEngine, "xiaoyu"))}},
        SsmlCase{"session's voice preferred",
                 Doc("<voice gender=\"female\" xml:lang=\"zh\">好</voice>"),
                 &V(kPersonalisedEngine, "vixq"),
                 {Say("好", kM, V(kPersonalisedEngine, "vixq"))}},
        SsmlCase{"session's engine preferred",
                 Doc("<voice xml:lang=\"zh-CN\">好</voice>"),
                 &Xiaomei(),
                 {Say("好", kM, V(kPersonalisedEngine, "vixl"))}},
        SsmlCase{"unknown name keeps the voice",
                 Doc("<voice name=\"nobody\">好</voice>"),
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{"unspoken language keeps the voice",
                 Doc("<voice xml:lang=\"fr\">好</voice>"),
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{"no voice meets every wish",
                 Doc("<voice gender=\"male\" xml:lang=\"yue\">好</voice>"),
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{"neutral narrows nothing",
                 Doc("<voice gender=\"neutral\">好</voice>"),
                 kXiaoyan,
                 {Say("好", kM, Xiaoyan())}},
        SsmlCase{
            "nested voices restored",
            Doc("<voice name=\"henry\">Hi <voice name=\"xiaoyan\">你好</voice> there</voice>好"),
            kXiaoyan,
            {Say("Hi", kE, Henry()), Say("你好", kM, Xiaoyan(), kJoins),
             Say("there", kE, Henry(), kJoins), Say("好", kM, Xiaoyan(), kJoins)}},
        SsmlCase{"English session voice",
                 Doc("I love 北京"),
                 kHenry,
                 {Say("I love", kE, Henry()), Say("北京", kM, Henry(), kJoins)}}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Emphasis, BuildSsmlPlanTest,
    ::testing::Values(SsmlCase{"strong",
                               Doc("<emphasis level=\"strong\">好</emphasis>"),
                               kXiaoyan,
                               {Say("好", kM, Xiaoyan(), {false}, {0.8, 1.12, 1.4})}},
                      SsmlCase{"moderate by default",
                               Doc("<emphasis>好</emphasis>"),
                               kXiaoyan,
                               {Say("好", kM, Xiaoyan(), {false}, kModerate)}},
                      SsmlCase{"reduced",
                               Doc("<emphasis level=\"reduced\">好</emphasis>"),
                               kXiaoyan,
                               {Say("好", kM, Xiaoyan(), {false}, {1.1, 0.95, 0.7})}},
                      SsmlCase{"none",
                               Doc("<emphasis level=\"none\">好</emphasis>"),
                               kXiaoyan,
                               {Say("好", kM, Xiaoyan())}}),
    [](const auto& info) { return std::to_string(info.index); });

// One prosody attribute on its own: the factor it gives.
struct ProsodyCase {
  const char* attribute;
  const char* value;
  double expected;
  friend void PrintTo(const ProsodyCase& c, std::ostream* os) {
    *os << c.attribute << "=\"" << c.value << "\"";
  }
};

class ProsodyValueTest : public ::testing::TestWithParam<ProsodyCase> {};

TEST_P(ProsodyValueTest, GivesTheFactor) {
  const ProsodyCase& c = GetParam();
  const std::string document =
      Doc("<prosody " + std::string(c.attribute) + "=\"" + c.value + "\">好</prosody>");
  std::string why;
  const auto plan = BuildSsmlPlan(document, Xiaoyan(), &why);
  ASSERT_TRUE(plan) << why;
  ASSERT_EQ(plan->items.size(), 1u);
  const Prosody& prosody = std::get<SpeechItem>(plan->items[0]).prosody;
  const std::string_view attribute = c.attribute;
  const double actual = attribute == "rate"    ? prosody.rate
                        : attribute == "pitch" ? prosody.pitch
                                               : prosody.volume;
  EXPECT_NEAR(actual, c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rate, ProsodyValueTest,
    ::testing::Values(ProsodyCase{"rate", "x-slow", 0.5}, ProsodyCase{"rate", "slow", 0.75},
                      ProsodyCase{"rate", "medium", 1}, ProsodyCase{"rate", "fast", 1.35},
                      ProsodyCase{"rate", "x-fast", 1.7}, ProsodyCase{"rate", "default", 1},
                      ProsodyCase{"rate", "150%", 1.5}, ProsodyCase{"rate", "+20%", 1.2},
                      ProsodyCase{"rate", "-20%", 0.8}, ProsodyCase{"rate", "2", 2},
                      ProsodyCase{"rate", "0.5", 0.5}, ProsodyCase{"rate", " fast ", 1.35},
                      ProsodyCase{"rate", "-100%", 0.25}, ProsodyCase{"rate", "1000%", 4}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Pitch, ProsodyValueTest,
    ::testing::Values(ProsodyCase{"pitch", "x-low", 0.75}, ProsodyCase{"pitch", "low", 0.88},
                      ProsodyCase{"pitch", "medium", 1}, ProsodyCase{"pitch", "high", 1.14},
                      ProsodyCase{"pitch", "x-high", 1.3}, ProsodyCase{"pitch", "default", 1},
                      ProsodyCase{"pitch", "+10%", 1.1}, ProsodyCase{"pitch", "-10%", 0.9},
                      ProsodyCase{"pitch", "+12st", 2}, ProsodyCase{"pitch", "-12st", 0.5},
                      ProsodyCase{"pitch", "+2st", std::exp2(2.0 / 12)},
                      ProsodyCase{"pitch", "+30Hz", 1.2}, ProsodyCase{"pitch", "-30Hz", 0.8},
                      ProsodyCase{"pitch", "225Hz", 1.5}, ProsodyCase{"pitch", "+50st", 2},
                      ProsodyCase{"pitch", "-200Hz", 0.5}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Volume, ProsodyValueTest,
    ::testing::Values(ProsodyCase{"volume", "silent", 0}, ProsodyCase{"volume", "x-soft", 0.3},
                      ProsodyCase{"volume", "soft", 0.55}, ProsodyCase{"volume", "medium", 1},
                      ProsodyCase{"volume", "loud", 1.5}, ProsodyCase{"volume", "x-loud", 2},
                      ProsodyCase{"volume", "default", 1},
                      ProsodyCase{"volume", "+6dB", std::pow(10.0, 0.3)},
                      ProsodyCase{"volume", "-6dB", std::pow(10.0, -0.3)},
                      ProsodyCase{"volume", "50", 0.5}, ProsodyCase{"volume", "100", 1},
                      ProsodyCase{"volume", "0", 0}, ProsodyCase{"volume", "+20dB", 4}),
    [](const auto& info) { return std::to_string(info.index); });

std::vector<Prosody> ProsodiesOf(const std::string& document) {
  std::string why;
  const auto plan = BuildSsmlPlan(document, Xiaoyan(), &why);
  EXPECT_TRUE(plan) << why;
  std::vector<Prosody> prosodies;
  if (plan) {
    for (const PlanItem& item : plan->items) {
      prosodies.push_back(std::get<SpeechItem>(item).prosody);
    }
  }
  return prosodies;
}

TEST(NestedProsody, MultipliesAndRestoresAfterTheElement) {
  const auto prosodies = ProsodiesOf(
      Doc("<prosody volume=\"x-loud\">一<prosody volume=\"x-loud\">二</prosody>三</prosody>四"));
  ASSERT_EQ(prosodies.size(), 4u);
  EXPECT_DOUBLE_EQ(prosodies[0].volume, 2);
  EXPECT_DOUBLE_EQ(prosodies[1].volume, 4);
  EXPECT_DOUBLE_EQ(prosodies[2].volume, 2);
  EXPECT_DOUBLE_EQ(prosodies[3].volume, 1);
}

TEST(NestedProsody, EmphasisMultipliesWithProsody) {
  const auto prosodies =
      ProsodiesOf(Doc("<prosody pitch=\"x-high\" rate=\"slow\"><emphasis level=\"strong\">好"
                      "</emphasis></prosody>"));
  ASSERT_EQ(prosodies.size(), 1u);
  EXPECT_DOUBLE_EQ(prosodies[0].rate, 0.75 * 0.8);
  EXPECT_DOUBLE_EQ(prosodies[0].pitch, 1.3 * 1.12);
  EXPECT_DOUBLE_EQ(prosodies[0].volume, 1.4);
}

TEST(NestedProsody, StaysWithinItsRangesAtEveryLevel) {
  // Three times half speed is clamped to the slowest rate; a factor then works from what is
  // actually heard, not from the unclamped product.
  auto prosodies = ProsodiesOf(
      Doc("<prosody rate=\"x-slow\"><prosody rate=\"x-slow\"><prosody rate=\"x-slow\">慢"
          "<prosody rate=\"4\">快</prosody></prosody></prosody></prosody>"));
  ASSERT_EQ(prosodies.size(), 2u);
  EXPECT_DOUBLE_EQ(prosodies[0].rate, 0.25);
  EXPECT_DOUBLE_EQ(prosodies[1].rate, 1.0);
  // Silence stays silence under any gain, and an enormous gain is no infinity.
  prosodies = ProsodiesOf(
      Doc("<prosody volume=\"silent\"><prosody volume=\"+1000000dB\">静</prosody></prosody>"
          "<prosody pitch=\"+99999999999999999999999st\" volume=\"+1000000dB\">响</prosody>"));
  ASSERT_EQ(prosodies.size(), 2u);
  EXPECT_EQ(prosodies[0].volume, 0.0);
  EXPECT_EQ(prosodies[1].volume, 4.0);
  EXPECT_EQ(prosodies[1].pitch, 2.0);
}

struct RefusedCase {
  const char* name;
  std::string document;
  const char* why_contains;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedSsmlTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedSsmlTest, SaysWhy) {
  const RefusedCase& c = GetParam();
  std::string why;
  EXPECT_FALSE(BuildSsmlPlan(c.document, Xiaoyan(), &why)) << c.name;
  EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.name << ": " << why;
  EXPECT_FALSE(BuildSsmlPlan(c.document, Xiaoyan())) << "without a place for the reason";
}

const std::string kBillionLaughs =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE speak [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    "]>\n"
    "<speak>&lol4;</speak>";

INSTANTIATE_TEST_SUITE_P(
    Document, RefusedSsmlTest,
    ::testing::Values(
        RefusedCase{"unclosed element", "<speak>abc", "XML error"},
        RefusedCase{"mismatched end tag", "<speak><s>a</p></speak>", "XML error"},
        RefusedCase{"unquoted attribute", "<speak><break time=1s/></speak>", "XML error"},
        RefusedCase{"not SSML", "<html>hi</html>", "root element is <html>"},
        RefusedCase{"root in another case", "<SPEAK>hi</SPEAK>", "root element"},
        RefusedCase{"another namespace", "<speak xmlns=\"http://example.com/\">a</speak>",
                    "namespace"},
        RefusedCase{"two roots", "<speak>a</speak><speak>b</speak>", "more than one root"},
        RefusedCase{"text after the root", "<speak>a</speak>tail", "text outside"},
        RefusedCase{"text only", "just text", "text outside"},
        RefusedCase{"nothing", "", "no root element"},
        RefusedCase{"NUL character", std::string("<speak>a\0</speak>", 17), "NUL"},
        RefusedCase{"document type with declarations",
                    "<!DOCTYPE speak [<!ENTITY a \"b\">]><speak>&a;</speak>",
                    "declarations of its own"},
        RefusedCase{"billion laughs", kBillionLaughs, "declarations of its own"},
        RefusedCase{"deeper than 64", Nested(65), "deeper than 64"},
        RefusedCase{"deep inside left-out content",
                    Doc("<metadata>" + Chain(70, "x") + "</metadata>"), "deeper than 64"},
        RefusedCase{"unsupported element", Doc("<foo>a</foo>"), "<foo> is not supported"},
        RefusedCase{"HTML element", Doc("<b>a</b>"), "<b> is not supported"},
        RefusedCase{"speak inside speak", Doc("<speak>a</speak>"), "inside <speak>"},
        RefusedCase{"element inside say-as",
                    Doc("<say-as interpret-as=\"characters\"><s>a</s></say-as>"), "only text"},
        RefusedCase{"element inside sub", Doc("<sub alias=\"x\"><break/></sub>"), "only text"},
        RefusedCase{"repeated attribute", Doc("<prosody rate=\"slow\" rate=\"fast\">a</prosody>"),
                    "given twice"},
        RefusedCase{"< in an attribute", Doc("<sub alias=\"a<b\">x</sub>"), "\"<\""}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    References, RefusedSsmlTest,
    ::testing::Values(
        RefusedCase{"unknown entity in text", Doc("&lol;"), "&lol;"},
        RefusedCase{"unknown entity in a value", Doc("<prosody rate=\"&lol;\">a</prosody>"),
                    "&lol;"},
        RefusedCase{"unknown entity in an ignored attribute", Doc("<s foo=\"&lol;\">a</s>"),
                    "&lol;"},
        RefusedCase{"unknown entity in left-out content", Doc("<desc>&lol;</desc>"), "&lol;"},
        RefusedCase{"unknown entity in sub content", Doc("<sub alias=\"x\">&lol;</sub>"), "&lol;"},
        RefusedCase{"HTML entity", Doc("&nbsp;"), "&nbsp;"},
        RefusedCase{"bare ampersand", Doc("a & b"), "starts no entity reference"},
        RefusedCase{"ampersand without semicolon", Doc("a &amp b"), "starts no entity reference"},
        RefusedCase{"NUL by reference", Doc("&#0;"), "names no XML character"},
        RefusedCase{"surrogate by reference", Doc("&#xD800;"), "names no XML character"},
        RefusedCase{"beyond Unicode by reference", Doc("&#x110000;"), "names no XML character"},
        RefusedCase{"huge reference", Doc("&#99999999999999999999;"), "names no XML character"},
        RefusedCase{"control by reference", Doc("&#1;"), "names no XML character"},
        RefusedCase{"reference without digits", Doc("&#;"), "malformed character reference"},
        RefusedCase{"hexadecimal reference with decimal marker", Doc("&#4E2D;"),
                    "malformed character reference"}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    AttributeValues, RefusedSsmlTest,
    ::testing::Values(
        RefusedCase{"say-as without interpret-as", Doc("<say-as>a</say-as>"), "interpret-as"},
        RefusedCase{"sub without alias", Doc("<sub>a</sub>"), "alias"},
        RefusedCase{"break time word", Doc("<break time=\"long\"/>"), "time"},
        RefusedCase{"break time negative", Doc("<break time=\"-1s\"/>"), "time"},
        RefusedCase{"break time without unit", Doc("<break time=\"100\"/>"), "time"},
        RefusedCase{"break time in minutes", Doc("<break time=\"1m\"/>"), "time"},
        RefusedCase{"break strength", Doc("<break strength=\"loud\"/>"), "strength"},
        RefusedCase{"bad strength beside a good time",
                    Doc("<break strength=\"loud\" time=\"1s\"/>"), "strength"},
        RefusedCase{"rate word", Doc("<prosody rate=\"quick\">a</prosody>"), "rate"},
        RefusedCase{"rate zero", Doc("<prosody rate=\"0\">a</prosody>"), "rate"},
        RefusedCase{"rate signed number", Doc("<prosody rate=\"+0.5\">a</prosody>"), "rate"},
        RefusedCase{"rate exponent", Doc("<prosody rate=\"1e2\">a</prosody>"), "rate"},
        RefusedCase{"rate empty", Doc("<prosody rate=\"\">a</prosody>"), "rate"},
        RefusedCase{"pitch plain number", Doc("<prosody pitch=\"200\">a</prosody>"), "pitch"},
        RefusedCase{"pitch unsigned percent", Doc("<prosody pitch=\"10%\">a</prosody>"), "pitch"},
        RefusedCase{"pitch sign alone", Doc("<prosody pitch=\"+st\">a</prosody>"), "pitch"},
        RefusedCase{"volume over 100", Doc("<prosody volume=\"101\">a</prosody>"), "volume"},
        RefusedCase{"volume unsigned decibels", Doc("<prosody volume=\"6dB\">a</prosody>"),
                    "volume"},
        RefusedCase{"volume signed number", Doc("<prosody volume=\"+6\">a</prosody>"), "volume"},
        RefusedCase{"emphasis level", Doc("<emphasis level=\"very\">a</emphasis>"), "level"},
        RefusedCase{"voice gender", Doc("<voice gender=\"other\">a</voice>"), "gender"},
        RefusedCase{"voice age negative", Doc("<voice age=\"-1\">a</voice>"), "age"},
        RefusedCase{"voice age word", Doc("<voice age=\"ten\">a</voice>"), "age"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(BuildSsmlPlan, RefusesTenThousandNestedElementsWithoutRecursion) {
  std::string why;
  EXPECT_FALSE(BuildSsmlPlan(Nested(10'000, "s"), Xiaoyan(), &why));
  EXPECT_NE(why.find("deeper than 64"), std::string::npos) << why;
}

TEST(BuildSsmlPlan, TakesTenMegabyteAttributes) {
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  // A rate of ten million digits is simply the fastest rate.
  const auto fast = BuildSsmlPlan(
      Doc("<prosody rate=\"" + std::string(kSize, '9') + "%\">好</prosody>"), Xiaoyan());
  ASSERT_TRUE(fast);
  ASSERT_EQ(fast->items.size(), 1u);
  EXPECT_EQ(std::get<SpeechItem>(fast->items[0]).prosody.rate, 4.0);
  // A long alias is spoken as it is.
  const auto spoken =
      BuildSsmlPlan(Doc("<sub alias=\"" + std::string(kSize, 'a') + "\">x</sub>"), Henry());
  ASSERT_TRUE(spoken);
  ASSERT_EQ(spoken->items.size(), 1u);
  EXPECT_EQ(std::get<SpeechItem>(spoken->items[0]).text.size(), kSize);
  // A long bad value is refused, and the reason quotes only its beginning.
  std::string why;
  EXPECT_FALSE(BuildSsmlPlan(Doc("<prosody rate=\"" + std::string(kSize, 'x') + "\">a</prosody>"),
                             Xiaoyan(), &why));
  EXPECT_LT(why.size(), 200u) << why.substr(0, 200);
}

TEST(BuildSsmlPlan, NoMarkupReachesTheItems) {
  const std::string document =
      "<?xml version=\"1.0\"?><speak xmlns=\"http://www.w3.org/2001/10/synthesis\"><p><s>"
      "我<emphasis>非常</emphasis>喜欢<prosody rate=\"slow\">Python<break/>编程</prosody></s>"
      "<s><voice name=\"henry\">Hello <mark name=\"x\"/><say-as interpret-as=\"characters\">AB"
      "</say-as><sub alias=\"世界\">world</sub></voice></s></p><!-- <s>x</s> --><p><audio "
      "src=\"x.wav\"><desc>ding</desc>叮</audio><phoneme ph=\"a\">啊</phoneme></p></speak>";
  std::string why;
  const auto plan = BuildSsmlPlan(document, Xiaoyan(), &why);
  ASSERT_TRUE(plan) << why;
  int spoken = 0;
  for (const PlanItem& item : plan->items) {
    if (const auto* speech = std::get_if<SpeechItem>(&item)) {
      ++spoken;
      EXPECT_EQ(speech->text.find_first_of("<>"), std::string::npos) << speech->text;
    }
  }
  EXPECT_GT(spoken, 5);
  // Only a written "&lt;" gives a "<", which is said.
  const auto escaped = BuildSsmlPlan(Doc("1 &lt; 2"), Henry());
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->items, std::vector<PlanItem>{Say("one is less than two", kE, Henry())});
}

TEST(BuildSsmlPlan, CapsTheTotalPauseAtTenMinutes) {
  std::string body;
  for (int i = 0; i < 100; ++i) {
    body += "好<break time=\"10s\"/>";
  }
  const auto plan = BuildSsmlPlan(Doc(body), Xiaoyan());
  ASSERT_TRUE(plan);
  int total = 0;
  for (const PlanItem& item : plan->items) {
    if (const auto* pause = std::get_if<PauseItem>(&item)) {
      total += pause->milliseconds;
    }
  }
  EXPECT_EQ(total, 600'000);
  EXPECT_EQ(plan->items.size(), 100u + 60u);
}

}  // namespace
}  // namespace msc
