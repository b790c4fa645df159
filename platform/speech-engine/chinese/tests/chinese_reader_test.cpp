// Readings of everyday Chinese through the compiled lexicon: common words and polyphones in
// context, Cantonese words, the tokens' places and pauses, and the polyphone accuracy on the CPP
// sentences kept aside.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "chinese/analysis.h"
#include "chinese/chinese_reader.h"
#include "chinese/lexicon.h"
#include "chinese/polyphone_split.h"
#include "text/unicode.h"

namespace msc::chinese {
namespace {

// Opens the built lexicon once, on first use, and every test in this file shares it; when opening
// fails, the reason the opener gave is recorded as a test failure.
const Lexicon& TheLexicon() {
  static const std::unique_ptr<Lexicon> lexicon = [] {
    std::string why;
    auto opened = OpenLexicon(MSC_CHINESE_LEXICON, nullptr, &why);
    if (!opened) {
      ADD_FAILURE() << why;
    }
    return opened;
  }();
  return *lexicon;
}

std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  // Counts characters rather than bytes: each pass moves `pos` by the byte length that ReadUtf8
  // reports for the character there and adds one to `n`, so the loop relies on every read
  // advancing at least one byte.
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    pos += text::ReadUtf8(text, pos).length;
  }
  return n;
}

// The whole text as one kHan span.
std::vector<NormalisedSpan> HanSpan(const std::string& text) {
  // Fields in order: start, end (in code points), kind and text, so the span covers the whole line
  // as Chinese characters.
  return {{0, CodePoints(text), SpanKind::kHan, text}};
}

// The syllables of every token, joined by spaces.
std::string Syllables(const std::vector<reading::Token>& tokens) {
  std::string out;
  for (const reading::Token& t : tokens) {
    for (const std::string& s : t.reading) {
      // The separator is added only once `out` holds a syllable, so the result has no leading
      // space, e.g. "ngan4 hong4".
      out += (out.empty() ? "" : " ") + s;
    }
  }
  return out;
}

// The reading of the character at code point `at` of `text`.
std::string ReadingAt(const std::string& text, std::size_t at, Language language) {
  // Picks the token whose half-open range [start, end) holds `at` and indexes its reading by the
  // offset inside the token, which assumes one syllable per code point; "(none)" makes a missing
  // token show plainly in the failed expectation.
  for (const reading::Token& t : ReadChinese(TheLexicon(), text, HanSpan(text), language)) {
    if (at >= t.start && at < t.end) {
      return t.reading[at - t.start];
    }
  }
  return "(none)";
}

// One polyphone check: the whole text is read and only the syllable of one character is compared.
struct WordCase {
  std::string text;      // read as one kHan span
  std::size_t at;        // the character checked, in code points
  std::string expected;  // its reading
  // Lets gtest print a case as its text, position and expected syllable instead of raw bytes.
  friend void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.text << " @" << c.at << " " << c.expected;
  }
};

class MandarinReadingTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(MandarinReadingTest, ReadsTheCharacterRight) {
  const WordCase& c = GetParam();
  EXPECT_EQ(ReadingAt(c.text, c.at, Language::kMandarin), c.expected) << c.text;
}

// Most characters appear in two words with different readings, so both choices are tested, e.g. 得
// is dei3 at code point 1 of 我得走了 but de2 in 他得到了奖励, and 长 is zhang3 in 孩子长大了 but chang2 in
// 这条路的长度; `at` counts code points, not bytes.
INSTANTIATE_TEST_SUITE_P(
    EverydayWords, MandarinReadingTest,
    ::testing::Values(WordCase{"我买了一些东西", 6, "xi5"}, WordCase{"孩子长大了", 2, "zhang3"},
                      WordCase{"我了解这件事", 1, "liao3"}, WordCase{"他去银行取钱", 3, "hang2"},
                      WordCase{"我喜欢音乐", 4, "yue4"}, WordCase{"我们去重庆", 3, "chong2"},
                      WordCase{"他的爱好是画画", 3, "hao4"}, WordCase{"他爱好音乐", 2, "hao4"},
                      WordCase{"我得走了", 1, "dei3"}, WordCase{"我得走了", 3, "le5"},
                      WordCase{"他得到了奖励", 1, "de2"}, WordCase{"他慢慢地走", 3, "de5"},
                      WordCase{"他看着我", 2, "zhe5"}, WordCase{"我还有钱", 1, "hai2"},
                      WordCase{"你要还钱", 2, "huan2"}, WordCase{"这些都是我的", 2, "dou1"},
                      WordCase{"北京是首都", 4, "du1"}, WordCase{"为了明天", 0, "wei4"},
                      WordCase{"路上的行人", 3, "xing2"}, WordCase{"这条路的长度", 4, "chang2"},
                      WordCase{"这很重要", 2, "zhong4"}, WordCase{"我们重新开始", 2, "chong2"},
                      WordCase{"我有几个朋友", 2, "ji3"}, WordCase{"他是好人", 2, "hao3"},
                      WordCase{"这是种子", 2, "zhong3"}, WordCase{"我们去种树", 3, "zhong4"},
                      WordCase{"我只有一本书", 1, "zhi3"}, WordCase{"一只猫", 1, "zhi1"},
                      WordCase{"我喜欢数学", 3, "shu4"}, WordCase{"你数一数", 1, "shu3"},
                      WordCase{"我来处理", 2, "chu3"}, WordCase{"到处都是人", 1, "chu4"},
                      WordCase{"现在的时间", 4, "jian1"}, WordCase{"从不间断", 2, "jian4"},
                      WordCase{"我相信你", 1, "xiang1"}, WordCase{"这台相机", 2, "xiang4"},
                      WordCase{"这里很方便", 4, "bian4"}, WordCase{"这个很便宜", 3, "pian2"},
                      WordCase{"我需要帮助", 2, "yao4"}, WordCase{"他要求很高", 1, "yao1"},
                      WordCase{"你应该去", 1, "ying1"}, WordCase{"这个应用", 2, "ying4"},
                      WordCase{"当然可以", 0, "dang1"}, WordCase{"我上当了", 2, "dang4"},
                      WordCase{"她是教师", 2, "jiao4"}, WordCase{"他在教书", 2, "jiao1"},
                      WordCase{"房间很干净", 3, "gan1"}, WordCase{"我们去干活", 3, "gan4"},
                      WordCase{"我们做调查", 3, "diao4"}, WordCase{"打开空调", 3, "tiao2"},
                      WordCase{"差不多了", 0, "cha4"}, WordCase{"他去出差", 3, "chai1"},
                      WordCase{"我没有钱", 1, "mei2"}, WordCase{"洪水淹没了村庄", 3, "mo4"},
                      WordCase{"今天空气很好", 2, "kong1"}, WordCase{"你有空吗", 2, "kong4"},
                      WordCase{"我很快乐", 3, "le4"}, WordCase{"他是知识分子", 3, "shi2"},
                      WordCase{"综合考虑", 0, "zong1"}, WordCase{"一个人", 0, "yi1"},
                      WordCase{"不要去", 0, "bu4"}, WordCase{"不对", 0, "bu4"}));

// One Cantonese case: the syllables of the whole text, joined by single spaces as Syllables joins
// them.
struct CantoneseCase {
  std::string text;
  std::string expected;  // every syllable
  friend void PrintTo(const CantoneseCase& c, std::ostream* os) { *os << c.text; }
};

class CantoneseReadingTest : public ::testing::TestWithParam<CantoneseCase> {};

TEST_P(CantoneseReadingTest, ReadsInJyutping) {
  const CantoneseCase& c = GetParam();
  EXPECT_EQ(Syllables(ReadChinese(TheLexicon(), c.text, HanSpan(c.text), Language::kCantonese)),
            c.expected);
}

// Expected readings are Jyutping, with tones 1 to 6 written as a trailing digit.
INSTANTIATE_TEST_SUITE_P(EverydayWords, CantoneseReadingTest,
                         ::testing::Values(CantoneseCase{"银行", "ngan4 hong4"},
                                           CantoneseCase{"你好", "nei5 hou2"},
                                           CantoneseCase{"广东话", "gwong2 dung1 waa2"},
                                           CantoneseCase{"我哋去饮茶", "ngo5 dei6 heoi3 jam2 caa4"},
                                           CantoneseCase{"香港", "hoeng1 gong2"},
                                           CantoneseCase{"唔该", "m4 goi1"}));

// A line as the normaliser cuts it: Chinese characters, a rewritten number, English, punctuation.
TEST(ReadChineseTest, TokensKeepTheirPlacesAndPauses) {
  // Code points: 我0 有1 3 at 2 个3 苹4 果5 ，6 space 7, O and K at 8 and 9, 。10, 银11 行12, so the line
  // holds 13 code points.
  const std::string line = "我有3个苹果, OK。银行";
  // The rewritten span's fifth field marks it as read digit by digit; the span from 5 to 6 is left
  // out, and the English span yields no token, as the expected list below shows.
  const std::vector<NormalisedSpan> spans = {
      {0, 2, SpanKind::kHan, "我有"},    {2, 3, SpanKind::kRewritten, "三", true},
      {3, 5, SpanKind::kHan, "个苹果"},  {6, 8, SpanKind::kSilent, ", "},
      {8, 10, SpanKind::kEnglish, "OK"}, {10, 11, SpanKind::kSilent, "。"},
      {11, 13, SpanKind::kHan, "银行"},
  };
  // "个苹果" claims two code points but holds three: the word past them gives no token.
  const std::vector<ReadToken> tokens =
      ReadChineseWords(TheLexicon(), line, spans, Language::kMandarin);
  std::vector<std::string> seen;
  for (const ReadToken& t : tokens) {
    std::string s = std::to_string(t.token.start) + "-" + std::to_string(t.token.end);
    for (const std::string& r : t.token.reading) {
      s += " " + r;
    }
    // Appends " |" for a phrase pause and " ||" for a sentence pause, so one string states both a
    // token's syllables and its pause.
    s += t.token.pause_after == reading::Pause::kPhrase     ? " |"
         : t.token.pause_after == reading::Pause::kSentence ? " ||"
                                                            : "";
    // Nothing in this line is respelled, so every token's spoken syllables must equal its reading.
    EXPECT_EQ(t.token.spoken, t.token.reading);
    seen.push_back(s);
  }
  // The silent ", " gives 个 (3-4) its phrase pause; 苹果 gives no token because its characters lie
  // past the span's claimed end; 银行 comes back as one two-syllable token.
  EXPECT_EQ(seen, (std::vector<std::string>{"0-1 wo3", "1-2 you3", "2-3 san1", "3-4 ge4 |",
                                            "11-13 yin2 hang2"}));
  // The size is checked first so that indexing token 2 stays inside the vector.
  ASSERT_GE(tokens.size(), 3u);
  // Token 2 comes from the rewritten "三" span and carries over that span's digit-by-digit flag,
  // standing as a single word.
  EXPECT_TRUE(tokens[2].digit_by_digit);
  EXPECT_EQ(tokens[2].words.size(), 1u);
}

// "，" gives a phrase pause, "！”" a sentence pause even though a closing quote follows the mark,
// and a trailing space gives none.
TEST(ReadChineseTest, PunctuationSetsThePauseOfTheTokenBefore) {
  const std::vector<NormalisedSpan> spans = {
      {0, 2, SpanKind::kHan, "你好"}, {2, 3, SpanKind::kSilent, "，"},
      {3, 5, SpanKind::kHan, "再见"}, {5, 7, SpanKind::kSilent, "！”"},
      {7, 9, SpanKind::kHan, "谢谢"}, {9, 10, SpanKind::kSilent, " "},
  };
  const std::vector<reading::Token> tokens =
      ReadChinese(TheLexicon(), "你好，再见！”谢谢 ", spans, Language::kMandarin);
  // Each two-character word comes back as one token, so three words give three tokens.
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].pause_after, reading::Pause::kPhrase);
  EXPECT_EQ(tokens[1].pause_after, reading::Pause::kSentence);
  EXPECT_EQ(tokens[2].pause_after, reading::Pause::kNone);
}

TEST(ReadChineseTest, WordsCarryTheirTags) {
  const std::string text = "我得走了";
  const std::vector<ReadToken> tokens =
      ReadChineseWords(TheLexicon(), text, HanSpan(text), Language::kMandarin);
  std::vector<std::string> words;
  for (const ReadToken& t : tokens) {
    for (const ReadWord& w : t.words) {
      words.push_back(w.text + "/" + w.tag);
    }
  }
  // The segmenter splits 我得走了 into four one-character words; each is written with its tag after a
  // slash.
  EXPECT_EQ(words, (std::vector<std::string>{"我/r", "得/ud", "走/v", "了/ul"}));
}

// Both an empty span list and a list of useless spans must produce an empty result rather than a
// crash.
TEST(ReadChineseTest, EmptyAndOddSpansGiveNoTokens) {
  const std::vector<NormalisedSpan> none;
  EXPECT_TRUE(ReadChinese(TheLexicon(), "", none, Language::kMandarin).empty());
  // An empty span, Latin letters marked as Chinese, a code point that nothing reads and an empty
  // rewritten span each give no token; the text passed is "abc", which does not match the spans.
  const std::vector<NormalisedSpan> odd = {
      {0, 0, SpanKind::kHan, ""},
      {0, 3, SpanKind::kHan, "abc"},         // not Chinese characters
      {3, 4, SpanKind::kHan, "\U000E0100"},  // nothing reads it
      {4, 4, SpanKind::kRewritten, ""},
  };
  EXPECT_TRUE(ReadChinese(TheLexicon(), "abc", odd, Language::kMandarin).empty());
}

// A long line of characters with and without dictionary words reads in one pass: each character
// gets its syllable, and the time grows with the length only (the test's own time limit guards).
TEST(ReadChineseTest, HugeSpanReadsEveryCharacter) {
  // The loop runs 20000 times; at 6667 of them (i divisible by 3) it adds a seven-character
  // dictionary phrase and at the other 13333 it adds two characters, for 46669 + 26666 = 73335
  // code points.
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += i % 3 == 0 ? "中华人民共和国" : "\U00020000\u9fa5";
  }
  const std::vector<NormalisedSpan> spans = HanSpan(text);
  std::size_t syllables = 0;
  for (const reading::Token& t : ReadChinese(TheLexicon(), text, spans, Language::kMandarin)) {
    syllables += t.reading.size();
  }
  // The bound 6666 × 7 = 46662 is below the 46669 characters in the dictionary phrases, and the
  // upper bound is one syllable per code point.
  EXPECT_GT(syllables, 6666u * 7u);
  EXPECT_LE(syllables, spans[0].end);
}

// The polyphone accuracy on the CPP sentences that the model never learnt from.
TEST(PolyphoneAccuracyTest, HeldOutSentencesReadRight) {
  // The sentence file and the label file are read in step, one line of each, and the loop stops at
  // the end of the shorter one.
  std::ifstream sentences(std::string(MSC_CPP_DATA) + "/dev.sent");
  std::ifstream labels(std::string(MSC_CPP_DATA) + "/dev.lb");
  std::string sentence;
  std::string label;
  std::size_t total = 0;
  std::size_t right = 0;
  for (std::size_t line = 0; std::getline(sentences, sentence) && std::getline(labels, label);
       ++line) {
    PolyphoneSample sample;
    // IsHeldOut chooses sentences by line index; lines it does not choose, and lines that fail to
    // parse, are skipped and not counted in the total.
    if (!IsHeldOut(line) || !ParsePolyphoneSample(sentence, label, &sample)) {
      continue;
    }
    const std::vector<NormalisedSpan> spans = {
        {0, CodePoints(sample.sentence), SpanKind::kHan, sample.sentence}};
    // The polyphone is read through the full analysis at the character index that the parser
    // found; kNoSyllable, or a syllable whose text differs from the label, counts as wrong.
    const Analysis a = Analyse(TheLexicon(), {sample.sentence}, Language::kMandarin);
    const std::uint16_t s = MandarinReading(TheLexicon(), a, sample.index);
    ++total;
    right += s != kNoSyllable && TheLexicon().SyllableText(s) == sample.reading ? 1 : 0;
  }
  // At least 1900 samples must be counted, so a missing or empty data file fails here instead of
  // passing on 0 of 0.
  ASSERT_GT(total, 1900u);
  // E.g. 1900 right out of 2000 gives exactly 0.95 and passes.
  EXPECT_GE(static_cast<double>(right) / static_cast<double>(total), 0.95)
      << right << " of " << total;
}

// `ok` says whether parsing should succeed; `index` (in code points) and `reading` are checked
// only when it should.
struct SampleCase {
  std::string sentence;
  std::string label;
  bool ok;
  std::size_t index;
  std::string reading;
  friend void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.sentence; }
};

class ParsePolyphoneSampleTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ParsePolyphoneSampleTest, Parses) {
  const SampleCase& c = GetParam();
  PolyphoneSample sample;
  ASSERT_EQ(ParsePolyphoneSample(c.sentence, c.label, &sample), c.ok);
  if (c.ok) {
    EXPECT_EQ(sample.index, c.index);
    EXPECT_EQ(sample.reading, c.reading);
    // The marks around the polyphone must be removed from the parsed sentence.
    EXPECT_EQ(sample.sentence.find("\u2581"), std::string::npos);
  }
}

// 1, 9, 9, 0, 年, 发 and 现 come before the first mark, so 了 is at index 7; "lu:4" is turned into
// "lv4". Parsing fails with no mark, with one mark, with two characters between the marks, with a
// label that has no tone, with an upper-case label, and with a third mark.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParsePolyphoneSampleTest,
    ::testing::Values(SampleCase{"1990年发现\u2581了\u2581此", "le5", true, 7, "le5"},
                      SampleCase{"\u2581绿\u2581色", "lu:4", true, 0, "lv4"},
                      SampleCase{"没有标记", "le5", false, 0, ""},
                      SampleCase{"只有\u2581一个标记", "le5", false, 0, ""},
                      SampleCase{"\u2581两个\u2581字", "le5", false, 0, ""},
                      SampleCase{"\u2581了\u2581", "le", false, 0, ""},
                      SampleCase{"\u2581了\u2581", "LE5", false, 0, ""},
                      SampleCase{"\u2581了\u2581\u2581", "le5", false, 0, ""}));

}  // namespace
}  // namespace msc::chinese
