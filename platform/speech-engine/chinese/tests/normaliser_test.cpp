/*
 * Checks NormaliseLine, which splits a line into spans over runs of code points. Each span says
 * its run as Chinese characters kept (H), a rewritten reading (R), English (E) or nothing. It also
 * checks ChineseCardinal, which spells a digit string as a Chinese number. Line cases run in three
 * fixtures that differ only in the voice language passed to ExpectSaid, which compares the
 * Describe form and checks KeepsPromises. Where silent spans or exact offsets matter, tests
 * compare whole NormalisedSpan lists instead, since Describe leaves silent spans out.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "chinese/normaliser.h"
#include "chinese/number_words.h"
#include "chinese/tests/normaliser_test_support.h"

namespace msc::chinese {
namespace {

using testing::Describe;
using testing::KeepsPromises;

constexpr Language kM = Language::kMandarin;
constexpr Language kC = Language::kCantonese;
constexpr Language kE = Language::kEnglish;

// One line and its expected Describe text; the language comes from the fixture that runs it, so
// one case type serves all three voices.
struct LineCase {
  const char* line;
  const char* said;  // Describe() of the spans
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }
};

class MandarinLines : public ::testing::TestWithParam<LineCase> {};
class CantoneseLines : public ::testing::TestWithParam<LineCase> {};
class EnglishVoiceLines : public ::testing::TestWithParam<LineCase> {};

// Shared body of the three line fixtures; the line is streamed with each failure because case
// names are bare indices.
void ExpectSaid(const LineCase& c, Language language) {
  const std::vector<NormalisedSpan> spans = NormaliseLine(c.line, language);
  EXPECT_EQ(Describe(spans), c.said) << c.line;
  EXPECT_TRUE(KeepsPromises(c.line, spans)) << c.line;
}

TEST_P(MandarinLines, ReadAsSaid) {
  ExpectSaid(GetParam(), kM);
}
TEST_P(CantoneseLines, ReadAsSaid) {
  ExpectSaid(GetParam(), kC);
}
TEST_P(EnglishVoiceLines, ReadAsSaid) {
  ExpectSaid(GetParam(), kE);
}

// Mandarin picks 两 or 二 for 2 by what follows: "2个", "2000" and "2万" say 两, while "2年级", "2号",
// "第2" and "20" say 二. Twenty nines still read as a cardinal with 亿亿, but twenty-one digits are
// read one by one with 幺 and marked #.
INSTANTIATE_TEST_SUITE_P(
    Quantities, MandarinLines,
    ::testing::Values(
        LineCase{"10086", "R:一万零八十六"}, LineCase{"1,234,567", "R:一百二十三万四千五百六十七"},
        LineCase{"100000000", "R:一亿"}, LineCase{"100010000", "R:一亿零一万"},
        LineCase{"我有2个苹果", "H:我有 | R:两 | H:个苹果"}, LineCase{"2000", "R:两千"},
        LineCase{"2万", "R:两 | H:万"}, LineCase{"12000", "R:一万两千"},
        LineCase{"第2", "H:第 | R:二"}, LineCase{"第2000名", "H:第 | R:二千 | H:名"},
        LineCase{"第1名", "H:第 | R:一 | H:名"}, LineCase{"2.5个", "R:二点五 | H:个"},
        LineCase{"12个", "R:十二 | H:个"}, LineCase{"20", "R:二十"}, LineCase{"110", "R:一百一十"},
        LineCase{"2个月", "R:两 | H:个月"}, LineCase{"2年级", "R:二 | H:年级"},
        LineCase{"我2月来", "H:我 | R:二 | H:月来"}, LineCase{"2号", "R:二 | H:号"},
        LineCase{"3.14", "R:三点一四"}, LineCase{"0.05", "R:零点零五"}, LineCase{"-5", "R:负五"},
        LineCase{"+3", "R:正三"}, LineCase{"--------5", "R:负五"},
        LineCase{"45%", "R:百分之四十五"}, LineCase{"3.5%", "R:百分之三点五"},
        LineCase{"5‰", "R:千分之五"}, LineCase{"-5%", "R:负百分之五"},
        LineCase{"１２３个", "R:一百二十三 | H:个"}, LineCase{"５０％", "R:百分之五十"},
        LineCase{"123456789012345678901", "R:幺二三四五六七八九零幺二三四五六七八九零幺#"},
        LineCase{
            "99999999999999999999",
            "R:九千九百九十九亿亿九千九百九十九万九千九百九十九亿九千九百九十九万九千九百九十九"}),
    [](const auto& info) { return std::to_string(info.index); });

// Digit-by-digit readings, marked #, read 1 as 幺 and 0 as 零. The cases pin which numbers take
// them: "2026年" does but "5000年的历史" does not, and "10086" stays a cardinal while the eleven-digit
// mobile number does not.
INSTANTIATE_TEST_SUITE_P(
    DigitByDigit, MandarinLines,
    ::testing::Values(
        LineCase{"2026年", "R:二零二六# | H:年"}, LineCase{"1990年代", "R:一九九零# | H:年代"},
        LineCase{"5000年的历史", "R:五千 | H:年的历史"},
        LineCase{"13800138000", "R:幺三八零零幺三八零零零#"},
        LineCase{"010-12345678", "R:零幺零# | R:幺二三四五六七八#"},
        LineCase{"400-800-8888", "R:四零零# | R:八零零# | R:八八八八#"},
        LineCase{"+86 138 0013 8000", "R:加八六# | R:幺三八# | R:零零幺三# | R:八零零零#"},
        LineCase{"房间302", "H:房间 | R:三零二#"}, LineCase{"302室", "R:三零二# | H:室"},
        LineCase{"航班CA1234", "H:航班 | E:C.A | R:幺二三四#"},
        LineCase{"G1234次列车", "E:G | R:幺二三四# | H:次列车"},
        LineCase{"邮编100080", "H:邮编 | R:幺零零零八零#"},
        LineCase{"验证码：0371", "H:验证码 | R:零三七幺#"},
        LineCase{"编号007", "H:编号 | R:零零七#"},
        LineCase{"10086是客服电话", "R:一万零八十六 | H:是客服电话"}),
    [](const auto& info) { return std::to_string(info.index); });

// A leading yuan sign gives 元, 角 and 分, while other currencies give a decimal and the currency
// name, so "$20.50" becomes 二十点五美元. A 元 written after the number stays an H span, and in "$20-30"
// the currency word joins only the range's end.
INSTANTIATE_TEST_SUITE_P(
    Money, MandarinLines,
    ::testing::Values(LineCase{"¥128.50", "R:一百二十八元五角"}, LineCase{"￥3.05", "R:三元零五分"},
                      LineCase{"¥0.5", "R:五角"}, LineCase{"¥2", "R:两元"},
                      LineCase{"128.50元", "R:一百二十八点五 | H:元"},
                      LineCase{"$20.5", "R:二十点五美元"}, LineCase{"$20.50", "R:二十点五美元"},
                      LineCase{"＄５", "R:五美元"}, LineCase{"€3", "R:三欧元"},
                      LineCase{"£5", "R:五英镑"}, LineCase{"US$20", "R:二十美元"},
                      LineCase{"100RMB", "R:一百元人民币"}, LineCase{"100 USD", "R:一百美元"},
                      LineCase{"$20-30", "R:二十 | R:到 | R:三十美元"}),
    [](const auto& info) { return std::to_string(info.index); });

// Hyphen, slash and dot dates split into a digit-by-digit year span with 年 inside it, a month span
// and a day span, while "12/25/2026" gives one span. "3/4" alone is a fraction but before 晚上 it is
// a date, and "8:00" says no minutes.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, MandarinLines,
    ::testing::Values(
        LineCase{"2026年12月12日", "R:二零二六# | H:年 | R:十二 | H:月 | R:十二 | H:日"},
        LineCase{"2026-12-12", "R:二零二六年# | R:十二月 | R:十二日"},
        LineCase{"2026/12/12", "R:二零二六年# | R:十二月 | R:十二日"},
        LineCase{"2026.12.12", "R:二零二六年# | R:十二月 | R:十二日"},
        LineCase{"2026-05", "R:二零二六年# | R:五月"},
        LineCase{"12/25/2026", "R:二零二六年十二月二十五日"},
        LineCase{"2026年05月03日", "R:二零二六# | H:年 | R:五 | H:月 | R:三 | H:日"},
        LineCase{"12月12日", "R:十二 | H:月 | R:十二 | H:日"},
        LineCase{"12/12", "R:十二月 | R:十二日"}, LineCase{"3/15", "R:三月 | R:十五日"},
        LineCase{"3/4晚上", "R:三月 | R:四日 | H:晚上"},
        LineCase{"2026-12-12~2026-12-15",
                 "R:二零二六年# | R:十二月 | R:十二日 | R:到 | R:二零二六年# | R:十二月 | "
                 "R:十五日"},
        LineCase{"14:30", "R:十四点三十分"}, LineCase{"１４：３０", "R:十四点三十分"},
        LineCase{"14:30:05", "R:十四点三十分零五秒"}, LineCase{"8:05", "R:八点零五分"},
        LineCase{"8:00", "R:八点"}, LineCase{"下午2:30", "H:下午 | R:两点三十分"},
        LineCase{"下午3点15分", "H:下午 | R:三 | H:点 | R:十五 | H:分"},
        LineCase{"3点05分", "R:三 | H:点 | R:零五 | H:分"}, LineCase{"2点", "R:两 | H:点"},
        LineCase{"8:00-9:30", "R:八点 | R:到 | R:九点三十分"}),
    [](const auto& info) { return std::to_string(info.index); });

// A hyphen between numbers reads as the range word 到, but before = it reads as 减, as in "5-3=2".
// "10-20%" gives 百分之 to the first number only, and "1/0" is still read as a fraction, 零分之一.
INSTANTIATE_TEST_SUITE_P(
    RangesFractionsArithmetic, MandarinLines,
    ::testing::Values(
        LineCase{"3-5天", "R:三 | R:到 | R:五 | H:天"}, LineCase{"3~5", "R:三 | R:到 | R:五"},
        LineCase{"3—5", "R:三 | R:到 | R:五"}, LineCase{"3 - 5", "R:三 | R:到 | R:五"},
        LineCase{"2-3个", "R:两 | R:到 | R:三 | H:个"},
        LineCase{"10%-20%", "R:百分之十 | R:到 | R:百分之二十"},
        LineCase{"10-20%", "R:百分之十 | R:到 | R:二十"},
        LineCase{"1990-2000年", "R:一九九零# | R:到 | R:二零零零# | H:年"},
        LineCase{"第1-3名", "H:第 | R:一 | R:到 | R:三 | H:名"}, LineCase{"3/4", "R:四分之三"},
        LineCase{"1/2杯", "R:二分之一 | H:杯"}, LineCase{"1/16", "R:十六分之一"},
        LineCase{"1/0", "R:零分之一"}, LineCase{"比分1:0", "H:比分 | R:一 | R:比 | R:零"},
        LineCase{"比分3:21", "H:比分 | R:三 | R:比 | R:二十一"},
        LineCase{"以3:21获胜", "H:以 | R:三 | R:比 | R:二十一 | H:获胜"},
        LineCase{"16:9", "R:十六 | R:比 | R:九"},
        LineCase{"1+1=2", "R:一 | R:加 | R:一 | R:等于 | R:二"},
        LineCase{"1 + 1 = 2", "R:一 | R:加 | R:一 | R:等于 | R:二"},
        LineCase{"3×4", "R:三 | R:乘 | R:四"}, LineCase{"8÷2", "R:八 | R:除以 | R:二"},
        LineCase{"5−3", "R:五 | R:减 | R:三"},
        LineCase{"5-3=2", "R:五 | R:减 | R:三 | R:等于 | R:二"},
        LineCase{"2^10", "R:二 | R:的 | R:十次方"},
        LineCase{"1920x1080", "R:一千九百二十 | R:乘 | R:一千零八十"},
        LineCase{"≈100", "R:约 | R:一百"}, LineCase{"x≥3", "E:x | R:大于等于 | R:三"},
        LineCase{"1+1=", "R:一 | R:加 | R:一 | R:等于"}),
    [](const auto& info) { return std::to_string(info.index); });

// Temperatures below zero say 零下 rather than 负. Latin unit letters join the number's span as
// Chinese words, but GB is spelled in English and the s of "5s" stays English.
INSTANTIATE_TEST_SUITE_P(
    UnitsAndTemperatures, MandarinLines,
    ::testing::Values(
        LineCase{"-5°C", "R:零下五摄氏度"}, LineCase{"25℃", "R:二十五摄氏度"},
        LineCase{"98.6°F", "R:九十八点六华氏度"}, LineCase{"-5~3℃", "R:零下五 | R:到 | R:三摄氏度"},
        LineCase{"90°", "R:九十度"}, LineCase{"5kg", "R:五公斤"}, LineCase{"5 kg", "R:五公斤"},
        LineCase{"2kg", "R:两公斤"}, LineCase{"2-3kg", "R:两 | R:到 | R:三公斤"},
        LineCase{"500g", "R:五百克"}, LineCase{"3km", "R:三公里"}, LineCase{"10m", "R:十米"},
        LineCase{"15cm", "R:十五厘米"}, LineCase{"5mm", "R:五毫米"},
        LineCase{"60km/h", "R:六十公里每小时"}, LineCase{"100m²", "R:一百平方米"},
        LineCase{"5m³", "R:五立方米"}, LineCase{"50ml", "R:五十毫升"}, LineCase{"2L", "R:两升"},
        LineCase{"30s", "R:三十秒"}, LineCase{"2h", "R:两小时"}, LineCase{"10min", "R:十分钟"},
        LineCase{"50Hz", "R:五十赫兹"}, LineCase{"5kW", "R:五千瓦"}, LineCase{"５ｋｇ", "R:五公斤"},
        LineCase{"100㎡", "R:一百平方米"}, LineCase{"128GB", "R:一百二十八 | E:G.B"},
        LineCase{"iPhone 5s", "E:iPhone | R:五 | E:s"}),
    [](const auto& info) { return std::to_string(info.index); });

// All-capital words are either spelled with dots (G.D.P) or kept whole (NASA), as each case fixes.
// An email's @ and dots become at and dot, and the emoji gets a silent span that Describe omits.
INSTANTIATE_TEST_SUITE_P(
    LatinWords, MandarinLines,
    ::testing::Values(
        LineCase{"我喜欢Python编程", "H:我喜欢 | E:Python | H:编程"},
        LineCase{"他说Hello, world!", "H:他说 | E:Hello | E:world"},
        LineCase{"GDP增长", "E:G.D.P | H:增长"}, LineCase{"CEO和NBA", "E:C.E.O | H:和 | E:N.B.A"},
        LineCase{"NASA发射", "E:NASA | H:发射"}, LineCase{"iPhone15很贵", "E:iPhone15 | H:很贵"},
        LineCase{"MP3播放器", "E:MP3 | H:播放器"}, LineCase{"COVID-19疫情", "E:COVID-19 | H:疫情"},
        LineCase{"5G网络", "R:五 | E:G | H:网络"},
        LineCase{"邮箱abc@qq.com", "H:邮箱 | E:abc | E:at | E:qq | E:dot | E:com"},
        LineCase{"ＡＢＣ公司", "E:A.B.C | H:公司"}, LineCase{"😀你好", "H:你好"}),
    [](const auto& info) { return std::to_string(info.index); });

// Cantonese gives traditional characters, 至 for ranges, 一 rather than 幺 in digit strings and 度
// without 摄氏. It reads "$20.5" with 元 and 角 where Mandarin says 美元.
INSTANTIATE_TEST_SUITE_P(
    Everyday, CantoneseLines,
    ::testing::Values(
        LineCase{"10086", "R:一萬零八十六"}, LineCase{"2個", "R:兩 | H:個"},
        LineCase{"2000", "R:兩千"}, LineCase{"3.14", "R:三點一四"}, LineCase{"-5", "R:負五"},
        LineCase{"13800138000", "R:一三八零零一三八零零零#"},
        LineCase{"航班CA1234", "H:航班 | E:C.A | R:一二三四#"},
        LineCase{"2026年12月12日", "R:二零二六# | H:年 | R:十二 | H:月 | R:十二 | H:日"},
        LineCase{"14:30", "R:十四點三十分"},
        LineCase{"下午3點15分", "H:下午 | R:三 | H:點 | R:十五 | H:分"},
        LineCase{"-5°C", "R:零下五度"}, LineCase{"98.6°F", "R:華氏九十八點六度"},
        LineCase{"¥128.50", "R:一百二十八元五角"}, LineCase{"$20.5", "R:二十元五角"},
        LineCase{"US$20", "R:二十美元"}, LineCase{"3-5日", "R:三 | R:至 | R:五 | H:日"},
        LineCase{"45%", "R:百分之四十五"}, LineCase{"1+1=2", "R:一 | R:加 | R:一 | R:等於 | R:二"},
        LineCase{"5kg", "R:五公斤"}, LineCase{"我哋用Google", "H:我哋用 | E:Google"}),
    [](const auto& info) { return std::to_string(info.index); });

// An English voice reads Chinese stretches in Mandarin and the rest in English.
INSTANTIATE_TEST_SUITE_P(
    Mixed, EnglishVoiceLines,
    ::testing::Values(
        LineCase{"I have 3个苹果 and 3.5元",
                 "E:I | E:have | R:三 | H:个苹果 | E:and | R:三点五 | H:元"},
        LineCase{"I love 北京烤鸭", "E:I | E:love | H:北京烤鸭"},
        LineCase{"It costs $20.50 in 2026.",
                 "E:It | E:costs | E:twenty dollars and fifty cents | E:in | E:twenty twenty-six"},
        LineCase{"MP3播放器", "E:MP3 | H:播放器"}),
    [](const auto& info) { return std::to_string(info.index); });

// Offsets count code points of the line, whatever their length in UTF-8.
TEST(NormaliseLine, OffsetsAreCodePoints) {
  // 😀 takes four bytes of UTF-8 but one offset, so 房间 is [1, 3) and 302 is [3, 6). The whole-list
  // comparison also pins the silent spans and the digit_by_digit flag, which Describe drops or
  // shortens to #.
  const std::vector<NormalisedSpan> spans = NormaliseLine("😀房间302，好", kM);
  const std::vector<NormalisedSpan> expected = {{0, 1, SpanKind::kSilent, "😀", false},
                                                {1, 3, SpanKind::kHan, "房间", false},
                                                {3, 6, SpanKind::kRewritten, "三零二", true},
                                                {6, 7, SpanKind::kSilent, "，", false},
                                                {7, 8, SpanKind::kHan, "好", false}};
  EXPECT_EQ(spans, expected);
}

// A unit written in Latin letters is taken into the number even though the letters alone would
// go to the English voice; the Latin word after it is not.
TEST(NormaliseLine, UnitLettersJoinTheNumber) {
  // In code points 跑了 is 0–1, 5km 2–4, 然后 5–6 and OK 7–8, so the list must be Han, rewritten [2,
  // 5), Han, then English [7, 9).
  const std::vector<NormalisedSpan> spans = NormaliseLine("跑了5km然后OK", kM);
  // Checking the count first keeps spans[3] in range.
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[1], (NormalisedSpan{2, 5, SpanKind::kRewritten, "五公里", false}));
  EXPECT_EQ(spans[3], (NormalisedSpan{7, 9, SpanKind::kEnglish, "O.K", false}));
}

TEST(NormaliseLine, EmptyAndBlankLines) {
  EXPECT_TRUE(NormaliseLine("", kM).empty());
  EXPECT_TRUE(NormaliseLine("", kE).empty());
  // Two ASCII spaces and a full-width space are not empty text, so unlike "" they yield one silent
  // span covering all three.
  const std::vector<NormalisedSpan> blank = NormaliseLine("  　", kC);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_EQ(blank[0].kind, SpanKind::kSilent);
}

struct CardinalCase {
  const char* digits;
  const char* mandarin;
};

// 10 is 十 without 一, yet 1000000000 is 十亿 and 100010 is 十万零一十. 20000 gives 两万 but 220000 gives
// 二十二万, and leading zeros are ignored, so "00012" is 十二 and "000" is 零.
TEST(ChineseCardinal, PlacesAndZeros) {
  const CardinalCase cases[] = {
      {"0", "零"},
      {"000", "零"},
      {"7", "七"},
      {"10", "十"},
      {"15", "十五"},
      {"101", "一百零一"},
      {"1001", "一千零一"},
      {"1010", "一千零一十"},
      {"100010", "十万零一十"},
      {"1001000", "一百万一千"},
      {"20000", "两万"},
      {"200000000", "两亿"},
      {"220000", "二十二万"},
      {"1000000000", "十亿"},
      {"1000000000000", "一万亿"},
      {"10000000000000000", "一亿亿"},
      {"00012", "十二"},
  };
  for (const CardinalCase& c : cases) {
    EXPECT_EQ(ChineseCardinal(c.digits, kM), c.mandarin) << c.digits;
  }
  // Options are designated initialisers: liang_for_two makes a lone 2 say 两, and turning off
  // liang_before_units makes 2000 say 二千 instead of the default 两千.
  EXPECT_EQ(ChineseCardinal("2", kM, {.liang_for_two = true}), "两");
  EXPECT_EQ(ChineseCardinal("2000", kM, {.liang_before_units = false}), "二千");
  // Cantonese uses traditional forms, 兩 and 萬.
  EXPECT_EQ(ChineseCardinal("20000", kC), "兩萬");
  // Past twenty digits, one by one.
  std::string ones;
  for (int i = 0; i < 21; ++i) {
    ones += "一";
  }
  // Twenty-one ones come back as 一 repeated, with no place names and no 幺, unlike NormaliseLine,
  // which reads such a run with 幺.
  EXPECT_EQ(ChineseCardinal(std::string(21, '1'), kM), ones);
}

}  // namespace
}  // namespace msc::chinese
