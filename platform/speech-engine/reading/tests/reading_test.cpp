// Everyday lines read as the engine says them, through the built lexicon: numbers, dates, money,
// units and symbols in Chinese, tone changes, neutral tones, erhua and polyphones in Mandarin,
// everyday Cantonese, English text before the English voice, and every character said once.
#include "reading/reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "chinese/lexicon.h"
#include "text/unicode.h"

namespace msc::reading {
namespace {

// The lexicon is opened on first use and shared by every test in the process; a failed open is
// reported as a non-fatal failure carrying the opener's message.
const chinese::Lexicon& TheLexicon() {
  static const std::unique_ptr<chinese::Lexicon> lexicon = [] {
    std::string why;
    // The path comes from the build definition MSC_CHINESE_LEXICON.
    auto opened = chinese::OpenLexicon(MSC_CHINESE_LEXICON, nullptr, &why);
    if (!opened) {
      ADD_FAILURE() << why;
    }
    return opened;
  }();
  return *lexicon;
}

// Takes each value exactly as ReadUtf8 returns it, with no replacement for invalid sequences; the
// inputs here are literal text.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::ReadUtf8(utf8, pos);
    out.push_back(cp.value);
    pos += cp.length;
  }
  return out;
}

// A part is prefixed with a space only once out is non-empty, so {"", "a"} joins to "a" while
// {"a", ""} joins to "a ".
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    out += (out.empty() ? "" : " ") + part;
  }
  return out;
}

// The syllables (or English words) said for the stretch [from, to) of the line, in code points.
// A token of characters read as written gives the syllables of the characters inside the
// stretch; any other token that overlaps it gives all of its own. `spoken` picks the syllables
// after tone changes; a token whose erhua merged syllables then counts as a whole.
std::string SyllablesOf(const std::vector<Token>& tokens, std::size_t from, std::size_t to,
                        bool spoken) {
  std::vector<std::string> out;
  for (const Token& token : tokens) {
    // Tokens and the stretch are half-open, so a token ending exactly at from, or starting at to,
    // is left out.
    if (token.end <= from || token.start >= to) {
      continue;
    }
    const std::vector<std::string>& syllables = spoken ? token.spoken : token.reading;
    // A token counts per character only when it is not English and it has one citation syllable
    // per code point in the chosen list as well. The token 水果 at [1,3) in 买水果 qualifies. A
    // rewritten 1,234,567 (9 code points, 13 syllables) does not, nor does 一点儿 once erhua leaves 2
    // spoken syllables for 3 characters; such tokens give all their syllables.
    const bool one_per_character = token.language != Language::kEnglish &&
                                   token.reading.size() == token.end - token.start &&
                                   syllables.size() == token.reading.size();
    for (std::size_t k = 0; k < syllables.size(); ++k) {
      // Syllable k of a per-character token belongs to code point start + k.
      const std::size_t at = token.start + k;
      if (!one_per_character || (at >= from && at < to)) {
        out.push_back(syllables[k]);
      }
    }
  }
  return Join(out);
}

struct LineCase {
  const char* line;
  // part is matched at its first occurrence in the line, so it should be chosen to appear once, or
  // first where meant.
  const char* part;     // the stretch checked, as it is written in the line; "" for the whole line
  const char* reading;  // its citation syllables, or null to leave them unchecked
  const char* spoken;   // its syllables after the tone changes, or null
  // Lets gtest print a failing row as its line and the part checked.
  friend void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.line << " [" << c.part << "]";
  }
};

void ExpectReads(const LineCase& c, Language voice_language) {
  const std::u32string line = CodePoints(c.line);
  const std::u32string part = CodePoints(c.part);
  // Offsets are found in code points to match token offsets; for 水果 in 买水果, from is 1 and to is 3.
  const std::size_t from = part.empty() ? 0 : line.find(part);
  // An ASSERT here ends only this row's check, before the line is read.
  ASSERT_NE(from, std::u32string::npos) << c.part << " is not in " << c.line;
  const std::size_t to = part.empty() ? line.size() : from + part.size();
  // Each case goes through ReadLine, so normalisation, reading and tone changes are all exercised.
  const std::vector<Token> tokens = ReadLine(TheLexicon(), c.line, voice_language);
  // A null expectation skips that comparison, so a row can pin only the citation or only the
  // spoken form.
  if (c.reading != nullptr) {
    EXPECT_EQ(SyllablesOf(tokens, from, to, false), c.reading) << c.line;
  }
  if (c.spoken != nullptr) {
    EXPECT_EQ(SyllablesOf(tokens, from, to, true), c.spoken) << c.line;
  }
}

// The three suites share ExpectReads and differ only in the voice language they pass.
class MandarinLineTest : public ::testing::TestWithParam<LineCase> {};
class CantoneseLineTest : public ::testing::TestWithParam<LineCase> {};
class EnglishLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MandarinLineTest, ReadsAsANativeReaderDoes) {
  ExpectReads(GetParam(), Language::kMandarin);
}
TEST_P(CantoneseLineTest, ReadsAsANativeReaderDoes) {
  ExpectReads(GetParam(), Language::kCantonese);
}
TEST_P(EnglishLineTest, ReadsAsANativeReaderDoes) {
  // For an English voice, any Chinese characters in a line would still be read in Mandarin.
  ExpectReads(GetParam(), Language::kEnglish);
}

// Rows are named by their index within their suite, so a failure names its row by position.
const auto kRowName = [](const auto& info) { return std::to_string(info.index); };

// 2 before a measure word or a thousand is expected as liang3, in dates and ordinals as er4. A
// 40-digit number is expected digit by digit, with 1 said as yao1.
INSTANTIATE_TEST_SUITE_P(
    Integers, MandarinLineTest,
    ::testing::Values(
        LineCase{"这个城市有1,234,567人", "1,234,567",
                 "yi1 bai3 er4 shi2 san1 wan4 si4 qian1 wu3 bai3 liu4 shi2 qi1", nullptr},
        LineCase{"全国人口超过14亿", "14亿", "shi2 si4 yi4", nullptr},
        LineCase{"他存了30000元", "30000元", "san1 wan4 yuan2", nullptr},
        LineCase{"一共10086个", "10086", "yi1 wan4 ling2 ba1 shi2 liu4", nullptr},
        LineCase{"我买了2个苹果", "2个", "liang3 ge4", nullptr},
        LineCase{"这台电脑2000块", "2000", "liang3 qian1", nullptr},
        LineCase{"今天是12月2日", "2日", "er4 ri4", nullptr},
        LineCase{"他考了第2名", "第2名", "di4 er4 ming2", nullptr},
        LineCase{"他是第1名", "第1名", "di4 yi1 ming2", nullptr},
        LineCase{"20个学生", "20个", "er4 shi2 ge4", nullptr},
        LineCase{"一个40位的数1234567890123456789012345678901234567890",
                 "1234567890123456789012345678901234567890",
                 "yao1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 ling2 yao1 er4 san1 si4 wu3 liu4 qi1 ba1 "
                 "jiu3 ling2 yao1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 ling2 yao1 er4 san1 si4 wu3 "
                 "liu4 qi1 ba1 jiu3 ling2",
                 nullptr}),
    kRowName);

// Years, phone numbers, emergency numbers, rooms, flight numbers and codes are expected digit by
// digit. Inside a year, 1 stays yi1; elsewhere it is yao1.
INSTANTIATE_TEST_SUITE_P(
    DigitByDigit, MandarinLineTest,
    ::testing::Values(LineCase{"2026年是个好年", "2026年", "er4 ling2 er4 liu4 nian2", nullptr},
                      LineCase{"他1998年出生", "1998年", "yi1 jiu3 jiu3 ba1 nian2", nullptr},
                      LineCase{"我的手机号是13812345678", "13812345678",
                               "yao1 san1 ba1 yao1 er4 san1 si4 wu3 liu4 qi1 ba1", nullptr},
                      LineCase{"有事请拨打110", "110", "yao1 yao1 ling2", nullptr},
                      LineCase{"请拨打120", "120", "yao1 er4 ling2", nullptr},
                      LineCase{"我住在302房间", "302", "san1 ling2 er4", nullptr},
                      LineCase{"航班CA1234晚点了", "1234", "yao1 er4 san1 si4", nullptr},
                      LineCase{"验证码是5190", "5190", "wu3 yao1 jiu3 ling2", nullptr}),
    kRowName);

// Decimals use dian3, and percent and per mille come first as bai3 fen1 zhi1 and qian1 fen1 zhi1.
// Currency signs become their spoken unit, and ¥ amounts split into yuan, jiao and fen.
INSTANTIATE_TEST_SUITE_P(
    DecimalsPercentAndMoney, MandarinLineTest,
    ::testing::Values(LineCase{"圆周率约等于3.14", "3.14", "san1 dian3 yi1 si4", nullptr},
                      LineCase{"体温是36.5度", "36.5", "san1 shi2 liu4 dian3 wu3", nullptr},
                      LineCase{"身高1.8米", "1.8", "yi1 dian3 ba1", "yi1 dian3 ba1"},
                      LineCase{"价格上涨了45%", "45%", "bai3 fen1 zhi1 si4 shi2 wu3", nullptr},
                      LineCase{"利率是3.5%", "3.5%", "bai3 fen1 zhi1 san1 dian3 wu3", nullptr},
                      LineCase{"酒精浓度是5‰", "5‰", "qian1 fen1 zhi1 wu3", nullptr},
                      LineCase{"一共¥128.50", "¥128.50", "yi1 bai3 er4 shi2 ba1 yuan2 wu3 jiao3",
                               nullptr},
                      LineCase{"只要￥20", "￥20", "er4 shi2 yuan2", nullptr},
                      LineCase{"票价35元", "35元", "san1 shi2 wu3 yuan2", nullptr},
                      LineCase{"咖啡12.35元", "12.35元", "shi2 er4 dian3 san1 wu3 yuan2", nullptr},
                      LineCase{"这本书$20", "$20", "er4 shi2 mei3 yuan2", nullptr},
                      LineCase{"门票€15", "€15", "shi2 wu3 ou1 yuan2", nullptr},
                      LineCase{"车费£8", "£8", "ba1 ying1 bang4", nullptr},
                      LineCase{"只要¥3.05", "¥3.05", "san1 yuan2 ling2 wu3 fen1", nullptr}),
    kRowName);

// The three written forms of a date must give the same syllables. A clock time is expected with
// dian3 and fen1, and 1:05 checks only the spoken form.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, MandarinLineTest,
    ::testing::Values(
        LineCase{"2026年12月12日", "", "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4",
                 nullptr},
        LineCase{"2026-12-12", "", "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4", nullptr},
        LineCase{"2026/12/12", "", "er4 ling2 er4 liu4 nian2 shi2 er4 yue4 shi2 er4 ri4", nullptr},
        LineCase{"生日是12月12日", "12月12日", "shi2 er4 yue4 shi2 er4 ri4", nullptr},
        LineCase{"会议14:30开始", "14:30", "shi2 si4 dian3 san1 shi2 fen1", nullptr},
        LineCase{"14:30:05", "", "shi2 si4 dian3 san1 shi2 fen1 ling2 wu3 miao3", nullptr},
        LineCase{"下午3点15分见", "下午3点15分", "xia4 wu3 san1 dian3 shi2 wu3 fen1", nullptr},
        LineCase{"下午2点见", "2点", "liang3 dian3", nullptr},
        LineCase{"下午1点见", "1点", "yi1 dian3", "yi1 dian3"},
        LineCase{"1:05出发", "1:05", nullptr, "yi1 dian3 ling2 wu3 fen1"}),
    kRowName);

// Dashes and tildes between numbers read as dao4, and a colon between scores as bi3. A minus
// before a temperature is ling2 xia4, but alone it is fu4.
INSTANTIATE_TEST_SUITE_P(
    RangesFractionsRatiosAndSigns, MandarinLineTest,
    ::testing::Values(LineCase{"需要3-5天", "3-5天", "san1 dao4 wu3 tian1", nullptr},
                      LineCase{"来了3~5个人", "3~5", "san1 dao4 wu3", nullptr},
                      LineCase{"3/4的人同意", "3/4", "si4 fen1 zhi1 san1", nullptr},
                      LineCase{"比分1:0", "1:0", "yi1 bi3 ling2", "yi1 bi3 ling2"},
                      LineCase{"比例是3:2", "3:2", "san1 bi3 er4", nullptr},
                      LineCase{"气温-5°C", "-5°C", "ling2 xia4 wu3 she4 shi4 du4", nullptr},
                      LineCase{"今天25℃", "25℃", "er4 shi2 wu3 she4 shi4 du4", nullptr},
                      LineCase{"结果是-5", "-5", "fu4 wu3", nullptr}),
    kRowName);

// Metric units are spoken in Chinese, while byte units are kept as letters joined by dots, such as
// G.B.
INSTANTIATE_TEST_SUITE_P(
    Units, MandarinLineTest,
    ::testing::Values(LineCase{"重5kg", "5kg", "wu3 gong1 jin1", nullptr},
                      LineCase{"加500g糖", "500g", "wu3 bai3 ke4", nullptr},
                      LineCase{"跑了10km", "10km", "shi2 gong1 li3", nullptr},
                      LineCase{"高100m", "100m", "yi1 bai3 mi3", nullptr},
                      LineCase{"长20cm", "20cm", "er4 shi2 li2 mi3", nullptr},
                      LineCase{"厚5mm", "5mm", "wu3 hao2 mi3", nullptr},
                      LineCase{"时速60km/h", "60km/h", "liu4 shi2 gong1 li3 mei3 xiao3 shi2",
                               nullptr},
                      LineCase{"面积80m²", "80m²", "ba1 shi2 ping2 fang1 mi3", nullptr},
                      LineCase{"体温98°F", "98°F", "jiu3 shi2 ba1 hua2 shi4 du4", nullptr},
                      LineCase{"内存16GB", "16GB", "shi2 liu4 G.B", nullptr},
                      LineCase{"内存512MB", "512MB", "wu3 bai3 yi1 shi2 er4 M.B", nullptr},
                      LineCase{"大小64KB", "64KB", "liu4 shi2 si4 K.B", nullptr},
                      LineCase{"喝500ml水", "500ml", "wu3 bai3 hao2 sheng1", nullptr},
                      LineCase{"买了2L牛奶", "2L", "liang3 sheng1", nullptr},
                      LineCase{"喝了1.5L水", "1.5L", "yi1 dian3 wu3 sheng1", nullptr}),
    kRowName);

// 5−3 uses the minus sign U+2212, not a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, MandarinLineTest,
    ::testing::Values(LineCase{"1+2=3", "", "yi1 jia1 er4 deng3 yu2 san1", nullptr},
                      LineCase{"5−3=2", "", "wu3 jian3 san1 deng3 yu2 er4", nullptr},
                      LineCase{"2×3=6", "", "er4 cheng2 san1 deng3 yu2 liu4", nullptr},
                      LineCase{"6÷2=3", "", "liu4 chu2 yi3 er4 deng3 yu2 san1", nullptr}),
    kRowName);

// The citation column is the dictionary tone and the spoken column the tone after change. 一 and 不
// change before a following tone, 一 keeps yi1 as an ordinal or at a word's end, and the middle of
// a reduplication goes neutral.
INSTANTIATE_TEST_SUITE_P(ToneChanges, MandarinLineTest,
                         ::testing::Values(LineCase{"你好", "", "ni3 hao3", "ni2 hao3"},
                                           LineCase{"买水果", "水果", "shui3 guo3", "shui2 guo3"},
                                           LineCase{"一个人", "一个", "yi1 ge4", "yi2 ge4"},
                                           LineCase{"一样好", "一样", "yi1 yang4", "yi2 yang4"},
                                           LineCase{"一天", "", "yi1 tian1", "yi4 tian1"},
                                           LineCase{"一年", "", "yi1 nian2", "yi4 nian2"},
                                           LineCase{"一起走", "", "yi1 qi3 zou3", "yi4 qi2 zou3"},
                                           LineCase{"第一", "", "di4 yi1", "di4 yi1"},
                                           LineCase{"统一", "", "tong3 yi1", "tong3 yi1"},
                                           LineCase{"今天星期一", "一", "yi1", "yi1"},
                                           LineCase{"不要去", "不要", "bu4 yao4", "bu2 yao4"},
                                           LineCase{"不对", "", "bu4 dui4", "bu2 dui4"},
                                           LineCase{"不好", "", "bu4 hao3", "bu4 hao3"},
                                           LineCase{"他不来", "不来", "bu4 lai2", "bu4 lai2"},
                                           LineCase{"看一看", "", "kan4 yi1 kan4", "kan4 yi5 kan4"},
                                           LineCase{"好不好", "", "hao3 bu4 hao3", "hao3 bu5 hao3"},
                                           LineCase{"一模一样", "", "yi1 mo2 yi1 yang4",
                                                    "yi4 mo2 yi2 yang4"}),
                         kRowName);

// For the erhua rows, the spoken list is shorter than the characters, so SyllablesOf takes their
// token whole.
INSTANTIATE_TEST_SUITE_P(NeutralTonesAndErhua, MandarinLineTest,
                         ::testing::Values(LineCase{"桌子", "", nullptr, "zhuo1 zi5"},
                                           LineCase{"我们", "", nullptr, "wo3 men5"},
                                           LineCase{"我的书", "的", nullptr, "de5"},
                                           LineCase{"他走了", "了", "le5", "le5"},
                                           LineCase{"你好吗", "吗", nullptr, "ma5"},
                                           LineCase{"你呢", "呢", nullptr, "ne5"},
                                           LineCase{"我们走吧", "吧", nullptr, "ba5"},
                                           LineCase{"他笑着说", "着", "zhe5", "zhe5"},
                                           LineCase{"我去过北京", "过", nullptr, "guo5"},
                                           LineCase{"妈妈", "", nullptr, "ma1 ma5"},
                                           LineCase{"爸爸", "", nullptr, "ba4 ba5"},
                                           LineCase{"去买东西", "东西", "dong1 xi5", "dong1 xi5"},
                                           LineCase{"东西南北", "东西", "dong1 xi1", "dong1 xi1"},
                                           LineCase{"一点儿", "", nullptr, "yi4 dianr3"},
                                           LineCase{"等一会儿", "一会儿", nullptr, "yi2 huir4"}),
                         kRowName);

// Each row pins one reading of a character with several, chosen by the word around it, such as 得
// as de5, de2 or dei3.
INSTANTIATE_TEST_SUITE_P(
    Polyphones, MandarinLineTest,
    ::testing::Values(
        LineCase{"他去银行取钱", "银行", "yin2 hang2", nullptr},
        LineCase{"我喜欢音乐", "音乐", "yin1 yue4", nullptr},
        LineCase{"我们去重庆", "重庆", "chong2 qing4", nullptr},
        LineCase{"孩子长大了", "长大", "zhang3 da4", nullptr},
        LineCase{"我了解这件事", "了解", "liao3 jie3", nullptr},
        LineCase{"他的爱好是画画", "爱好", "ai4 hao4", nullptr},
        LineCase{"我得走了", "", "wo3 dei3 zou3 le5", nullptr},
        LineCase{"他跑得快", "得", "de5", "de5"}, LineCase{"你听得见吗", "得", "de5", "de5"},
        LineCase{"要交所得税", "得", "de2", nullptr}, LineCase{"我不得不走", "得", "de2", nullptr},
        LineCase{"他慢慢地走", "地", "de5", "de5"},
        LineCase{"保护土地", "土地", "tu3 di4", nullptr},
        LineCase{"他看着我", "着", "zhe5", "zhe5"},
        LineCase{"别着急", "着急", "zhao2 ji2", nullptr},
        LineCase{"你看看", "看看", "kan4 kan4", "kan4 kan5"},
        LineCase{"听听鸟叫", "听听", "ting1 ting1", "ting1 ting5"},
        LineCase{"他满头大汗", "汗", "han4", nullptr},
        LineCase{"他教了三十年语文", "教", "jiao1", nullptr},
        LineCase{"她是教师", "教", "jiao4", nullptr}, LineCase{"他在弹吉他", "弹", "tan2", nullptr},
        LineCase{"笑声传得很远", "传得", "chuan2 de5", nullptr},
        LineCase{"我得很小心", "得", "dei3", nullptr},
        LineCase{"你得马上走", "得", "dei3", nullptr},
        LineCase{"他写了一本自传", "自传", "zi4 zhuan4", nullptr},
        LineCase{"他长得很高", "长得", "zhang3 de5", nullptr},
        LineCase{"这条路很长", "长", "chang2", nullptr},
        LineCase{"他正在睡觉", "睡觉", "shui4 jiao4", nullptr}),
    kRowName);

// Under a Mandarin voice a Latin word stays as English text, while an all-capital run is expected
// as dotted letters.
INSTANTIATE_TEST_SUITE_P(LatinRuns, MandarinLineTest,
                         ::testing::Values(LineCase{"我喜欢Apple的手机", "Apple", "Apple", "Apple"},
                                           LineCase{"今年GDP增长了", "GDP", "G.D.P", nullptr},
                                           LineCase{"他是公司的CEO", "CEO", "C.E.O", nullptr}),
                         kRowName);

// Where a rewritten stretch stands in the line: its offsets count code points, so the Chinese
// characters and punctuation before it count one each.
struct PlaceCase {
  const char* line;
  std::size_t start;   // the first token of the stretch begins here
  std::size_t end;     // and the last ends here
  const char* spoken;  // the syllables of the tokens between
  friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.line; }
};

class TokenPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Keeps the tokens lying wholly inside [start, end), checks that the first and last of them meet
// those bounds, and compares their joined spoken syllables.
TEST_P(TokenPlaceTest, CoversItsOwnCodePoints) {
  const PlaceCase& c = GetParam();
  std::vector<Token> inside;
  for (const Token& token : ReadLine(TheLexicon(), c.line, Language::kMandarin)) {
    if (token.start >= c.start && token.end <= c.end) {
      inside.push_back(token);
    }
  }
  ASSERT_FALSE(inside.empty()) << c.line;
  EXPECT_EQ(inside.front().start, c.start) << c.line;
  EXPECT_EQ(inside.back().end, c.end) << c.line;
  std::vector<std::string> spoken;
  for (const Token& token : inside) {
    spoken.insert(spoken.end(), token.spoken.begin(), token.spoken.end());
  }
  EXPECT_EQ(Join(spoken), c.spoken) << c.line;
}

// In “好”，气温-5°C, the quotes, 好, the comma, 气 and 温 take code points 0 to 5, so -5°C covers [6,10).
// In the money row, ¥ is at 2 and ¥128.50 ends at 9. Its spoken form also shows yi1 turning to yi4
// before bai3, and wu3 to wu2 before jiao3.
INSTANTIATE_TEST_SUITE_P(
    Everyday, TokenPlaceTest,
    ::testing::Values(PlaceCase{"比分1:0", 2, 5, "yi1 bi3 ling2"},
                      PlaceCase{"“好”，气温-5°C", 6, 10, "ling2 xia4 wu3 she4 shi4 du4"},
                      PlaceCase{"一共¥128.50。", 2, 9, "yi4 bai3 er4 shi2 ba1 yuan2 wu2 jiao3"},
                      PlaceCase{"我喜欢Apple", 3, 8, "Apple"}),
    kRowName);

// Each Cantonese row that checks spoken expects the reading unchanged, since tone changes apply to
// Mandarin only; 2 before a measure word is expected as loeng5.
INSTANTIATE_TEST_SUITE_P(
    Everyday, CantoneseLineTest,
    ::testing::Values(
        LineCase{"你好", "", "nei5 hou2", "nei5 hou2"},
        LineCase{"我哋去饮茶", "", "ngo5 dei6 heoi3 jam2 caa4", "ngo5 dei6 heoi3 jam2 caa4"},
        LineCase{"唔该晒", "", "m4 goi1 saai3", nullptr},
        LineCase{"佢系我朋友", "", "keoi5 hai6 ngo5 pang4 jau5", nullptr},
        LineCase{"今日好热", "", "gam1 jat6 hou2 jit6", nullptr},
        LineCase{"我去银行", "银行", "ngan4 hong4", nullptr},
        LineCase{"我有2个仔", "2个", "loeng5 go3", nullptr},
        LineCase{"一共25个", "25", "ji6 sap6 ng5", nullptr},
        LineCase{"2026年12月12日", "", "ji6 ling4 ji6 luk6 nin4 sap6 ji6 jyut6 sap6 ji6 jat6",
                 "ji6 ling4 ji6 luk6 nin4 sap6 ji6 jyut6 sap6 ji6 jat6"},
        LineCase{"3点15分", "", "saam1 dim2 sap6 ng5 fan1", nullptr},
        LineCase{"我哋今日去睇戏", "", "ngo5 dei6 gam1 jat6 heoi3 tai2 hei3", nullptr},
        LineCase{"早晨", "", "zou2 san4", nullptr}, LineCase{"多谢", "", "do1 ze6", nullptr}),
    kRowName);

// Under the English voice, amounts, dates, abbreviations, ordinals, Roman numerals and phone
// numbers are expected in words; the whole overlapping English token is compared.
INSTANTIATE_TEST_SUITE_P(
    Everyday, EnglishLineTest,
    ::testing::Values(
        LineCase{"It costs $20.50.", "$20.50", "twenty dollars and fifty cents", nullptr},
        LineCase{"Due 12/12/2026", "12/12/2026", "the twelfth of December twenty twenty-six",
                 nullptr},
        LineCase{"He lives at Baker St.", "Baker St.", "Baker Street", nullptr},
        LineCase{"She came 3rd", "3rd", "third", nullptr},
        LineCase{"Read Chapter IV", "Chapter IV", "Chapter four", nullptr},
        LineCase{"Call +1 555-123-4567", "+1 555-123-4567",
                 "plus one, five five five, one two three, four five six seven", nullptr}),
    kRowName);

// Plain Chinese sentences: the engine's Mandarin text cut at its sentence ends, and sentences
// with words that a dictionary-led synthesizer is prone to say twice.
std::vector<std::string> PlainSentences() {
  // The built-in sentences come first and are always checked, whether or not the text file is
  // found.
  std::vector<std::string> sentences = {"罗马不是一天建成的。",   "董事长明天来开会。",
                                        "他在北京大学读书。",     "我们一起去看电影吧。",
                                        "这家饭馆的饺子很好吃。", "小朋友们在操场上跑来跑去。"};
  // A missing file leaves the stream empty, so only the six built-in sentences remain, and the
  // size check in the test reports it.
  std::ifstream in(MSC_MANDARIN_TEXT, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::u32string text = CodePoints(all.str());
  std::string sentence;
  // Line breaks are dropped so a sentence may run across lines; text after the last sentence mark
  // is never checked.
  for (const char32_t c : text) {
    if (c == U'\n') {
      continue;
    }
    text::AppendUtf8(sentence, c);
    // Only the full-width 。！？； end a sentence; commas stay inside it.
    if (c == U'。' || c == U'！' || c == U'？' || c == U'；') {
      sentences.push_back(sentence);
      sentence.clear();
    }
  }
  return sentences;
}

TEST(NoSyllableSaidTwice, SpokenSyllablesNeverOutnumberTheCharacters) {
  const std::vector<std::string> sentences = PlainSentences();
  // More than 30 sentences can only come from the text file, since six are built in.
  ASSERT_GT(sentences.size(), 30u) << "the Mandarin text was not found: " << MSC_MANDARIN_TEXT;
  for (const std::string& sentence : sentences) {
    const std::u32string text = CodePoints(sentence);
    std::size_t han = 0;
    for (const char32_t c : text) {
      han += text::IsHan(c) ? 1 : 0;
    }
    std::size_t spoken = 0;
    for (const Token& token : ReadLine(TheLexicon(), sentence, Language::kMandarin)) {
      // Plain Chinese sentences must give Mandarin tokens only; a Latin or English token here
      // fails the sentence.
      ASSERT_EQ(token.language, Language::kMandarin) << sentence;
      spoken += token.spoken.size();
      // Token offsets count code points, so they index the u32string directly.
      const std::u32string written = text.substr(token.start, token.end - token.start);
      bool all_han = !written.empty();
      for (const char32_t c : written) {
        all_han = all_han && text::IsHan(c);
      }
      // A token written wholly in Han characters must have exactly one citation syllable per
      // character.
      if (all_han) {
        EXPECT_EQ(token.reading.size(), written.size())
            << sentence << " @" << token.start << ": " << Join(token.reading);
      }
    }
    // Erhua can merge syllables, so the spoken total may fall short of the Han count but never
    // exceed it.
    EXPECT_LE(spoken, han) << sentence;
  }
}

}  // namespace
}  // namespace msc::reading
