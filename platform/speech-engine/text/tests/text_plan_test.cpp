/*
 * Checks BuildTextPlan's output item by item. The cases cover text mixing Chinese and English runs
 * under three voices, line breaks and blank lines becoming paragraph pauses, and the cleaning of
 * control, invisible, invalid and private-use characters. Expected items are built with the Say
 * and Pause helpers from the shared plan test support. A final test checks that pauses stop adding
 * up once their total reaches ten minutes.
 */
#include <gtest/gtest.h>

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

struct TextPlanCase {
  const char* name;
  std::string text;
  // The test dereferences this pointer, so every case must set it to a voice.
  const Voice* voice;
  std::vector<PlanItem> expected;
  friend void PrintTo(const TextPlanCase& c, std::ostream* os) { *os << c.name; }
};

class BuildTextPlanTest : public ::testing::TestWithParam<TextPlanCase> {};

TEST_P(BuildTextPlanTest, Plans) {
  const TextPlanCase& c = GetParam();
  EXPECT_EQ(BuildTextPlan(c.text, *c.voice).items, c.expected) << c.name;
}

// Each case stores one of these pointers, so the Voice objects returned by these helpers must stay
// alive for the whole test run.
const Voice* const kXiaoyan = &Xiaoyan();
const Voice* const kHenry = &Henry();
const Voice* const kXiaomei = &Xiaomei();

// In these expectations, an item marked kJoins continues the previous run with no break. A clause
// or sentence mark between two runs, or at the start of the next run, leaves the later item
// unjoined. Spaces around each run are trimmed. Chinese text follows the voice, with Xiaomei
// giving kC, while Latin words are kE under every voice.
INSTANTIATE_TEST_SUITE_P(
    LanguageRuns, BuildTextPlanTest,
    ::testing::Values(
        TextPlanCase{
            "one Chinese sentence", "今天天气很好", kXiaoyan, {Say("今天天气很好", kM, Xiaoyan())}},
        TextPlanCase{"English word inside",
                     "我喜欢Python编程",
                     kXiaoyan,
                     {Say("我喜欢", kM, Xiaoyan()), Say("Python", kE, Xiaoyan(), kJoins),
                      Say("编程", kM, Xiaoyan(), kJoins)}},
        TextPlanCase{"space between runs is trimmed",
                     "我说 Hello ",
                     kXiaoyan,
                     {Say("我说", kM, Xiaoyan()), Say("Hello", kE, Xiaoyan(), kJoins)}},
        TextPlanCase{"clause mark ends the join",
                     "我说：Hello",
                     kXiaoyan,
                     {Say("我说：", kM, Xiaoyan()), Say("Hello", kE, Xiaoyan())}},
        TextPlanCase{"sentence mark at the start of the next run ends the join",
                     "我用Windows。然后回家",
                     kXiaoyan,
                     {Say("我用", kM, Xiaoyan()), Say("Windows", kE, Xiaoyan(), kJoins),
                      Say("。然后回家", kM, Xiaoyan())}},
        TextPlanCase{"closing quote after the mark",
                     "他说“好。”Then",
                     kXiaoyan,
                     {Say("他说“好。”", kM, Xiaoyan()), Say("Then", kE, Xiaoyan())}},
        TextPlanCase{"English voice",
                     "I love 北京烤鸭 very much",
                     kHenry,
                     {Say("I love", kE, Henry()), Say("北京烤鸭", kM, Henry(), kJoins),
                      Say("very much", kE, Henry(), kJoins)}},
        TextPlanCase{"English voice, Chinese sentence end",
                     "He said 你好。 Then left",
                     kHenry,
                     {Say("He said", kE, Henry()), Say("你好。", kM, Henry(), kJoins),
                      Say("Then left", kE, Henry())}},
        TextPlanCase{"Cantonese voice",
                     "我哋用Google",
                     kXiaomei,
                     {Say("我哋用", kC, Xiaomei()), Say("Google", kE, Xiaomei(), kJoins)}}),
    [](const auto& info) { return std::to_string(info.index); });

// Each line of the cleaned text is ended with EndSentence, so a line break never joins runs. A
// blank line only sets blank_line_before, and the pause is requested just before the next
// non-blank line. That is why blank lines at the end add nothing, and a row of blank lines gives
// one Pause(400). In the last case the loop requests a pause before "---" and again before "二",
// yet only one Pause(400) is expected, since "---" yields no item.
INSTANTIATE_TEST_SUITE_P(
    LinesAndPauses, BuildTextPlanTest,
    ::testing::Values(
        TextPlanCase{"each line its own item",
                     "第一行\n第二行",
                     kXiaoyan,
                     {Say("第一行", kM, Xiaoyan()), Say("第二行", kM, Xiaoyan())}},
        TextPlanCase{"a line break never joins",
                     "我用\nWindows",
                     kXiaoyan,
                     {Say("我用", kM, Xiaoyan()), Say("Windows", kE, Xiaoyan())}},
        TextPlanCase{"blank line with CRLF",
                     "一\r\n\r\n二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"blank line with CR",
                     "一\r\r二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"CRLF is one line break",
                     "一\r\n二\n",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"many blank lines give one pause",
                     "一\n\n\n\n\n二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"whitespace-only line is blank",
                     "一\n \t\u3000\n二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"no pause at the start or the end",
                     "\n\n\n一\n\n\n",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan())}},
        TextPlanCase{"punctuation-only line is no blank line",
                     "一\n---\n二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Say("二", kM, Xiaoyan())}},
        TextPlanCase{"blank lines around a punctuation line give one pause",
                     "一\n\n---\n\n二",
                     kXiaoyan,
                     {Say("一", kM, Xiaoyan()), Pause(400), Say("二", kM, Xiaoyan())}}),
    [](const auto& info) { return std::to_string(info.index); });

// Characters removed by cleaning leave no gap, so the text on both sides ends up in one item. A
// currency sign is expected to be spoken as a word. Input with nothing speakable gives no items at
// all, not an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cleaning, BuildTextPlanTest,
    ::testing::Values(
        TextPlanCase{
            "controls dropped", "你\x01好\x7F吗\u009F", kXiaoyan, {Say("你好吗", kM, Xiaoyan())}},
        TextPlanCase{"invisible characters dropped",
                     "今\uFFFD天\uFEFF好\u200B吗\u00AD\u202E",
                     kXiaoyan,
                     {Say("今天好吗", kM, Xiaoyan())}},
        TextPlanCase{
            "invalid UTF-8 dropped", "你\xFF好\xE4\xB8", kXiaoyan, {Say("你好", kM, Xiaoyan())}},
        TextPlanCase{"private use dropped", "\uE000\U000F0000", kXiaoyan, {}},
        TextPlanCase{"tabs and repeated spaces become one space",
                     "\tHello \t  world  ",
                     kHenry,
                     {Say("Hello world", kE, Henry())}},
        TextPlanCase{
            "embedded NUL dropped", std::string("a\0b", 3), kHenry, {Say("ab", kE, Henry())}},
        TextPlanCase{"a currency sign is said", "€", kXiaoyan, {Say("欧元", kM, Xiaoyan())}},
        TextPlanCase{"nothing speakable", "。。。\n——\n!!! ?\n\n  ", kXiaoyan, {}},
        TextPlanCase{"empty", "", kXiaoyan, {}}),
    [](const auto& info) { return std::to_string(info.index); });

// 2000 copies of "好", each followed by a blank line, give 1999 pause requests, because the final
// blank line is followed by no text. At 400 ms each that would total 799,600 ms, but the total is
// expected to be capped at 600,000 ms, which is 1500 pauses. Every line still yields its own item.
TEST(BuildTextPlan, CapsTheTotalPauseAtTenMinutes) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "好\n\n";
  }
  int total = 0;
  int pauses = 0;
  int items = 0;
  for (const PlanItem& item : BuildTextPlan(text, Xiaoyan()).items) {
    if (const auto* pause = std::get_if<PauseItem>(&item)) {
      total += pause->milliseconds;
      ++pauses;
    } else {
      ++items;
    }
  }
  EXPECT_EQ(items, 2000);
  EXPECT_EQ(total, 600'000);
  EXPECT_EQ(pauses, 1500);
}

}  // namespace
}  // namespace msc
