/*
 * Tests SplitLanguageRuns, which cuts mixed Chinese and Latin text into runs, each tagged with a
 * language, given the language of the speaking voice. One table suite uses a Chinese voice and one
 * an English voice; both compare the exact runs and check that the runs, laid end to end, give
 * back the input. A further test feeds valid and malformed UTF-8, checks that no run of a valid
 * text starts on a continuation byte, and checks that no byte is lost or repeated. With a Chinese
 * voice only Latin words become English runs. With an English voice, Chinese characters become
 * Mandarin runs.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "text/plan_builder.h"

namespace msc {

// The run's language is used as an index, so this array must follow the order of the Language
// enumerators. It sits in namespace msc beside LanguageRun so that gtest finds it by
// argument-dependent lookup.
void PrintTo(const LanguageRun& run, std::ostream* os) {
  static const char* const kNames[] = {"Mandarin", "Cantonese", "English"};
  *os << kNames[static_cast<int>(run.language)] << " \"" << run.text << "\"";
}

namespace {

// Short names keep each expected run list on one line.
constexpr Language kM = Language::kMandarin;
constexpr Language kC = Language::kCantonese;
constexpr Language kE = Language::kEnglish;

// voice is the language of the speaking voice; it decides which run takes the digits, spaces and
// marks that lie between words.
struct RunsCase {
  const char* name;
  std::string text;
  Language voice;
  std::vector<LanguageRun> expected;
  friend void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }
};

class SplitLanguageRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(SplitLanguageRunsTest, Splits) {
  const RunsCase& c = GetParam();
  const std::vector<LanguageRun> runs = SplitLanguageRuns(c.text, c.voice);
  EXPECT_EQ(runs, c.expected) << c.name;
  std::string joined;
  for (const LanguageRun& run : runs) {
    joined += run.text;
  }
  // This holds for every case, including the empty text, which gives no runs at all.
  EXPECT_EQ(joined, c.text) << "runs laid end to end give the text back";
}

// With a Chinese voice, a Latin word takes in letters joined by an apostrophe, hyphen or dot,
// digits right after it, a closing mark, and a comma or space that joins it to the next word. A
// trailing hyphen, a trailing space, digits before the word, and a number standing apart all stay
// in the Chinese run. Full-width letters count as Chinese.
INSTANTIATE_TEST_SUITE_P(
    ChineseVoice, SplitLanguageRunsTest,
    ::testing::Values(
        RunsCase{
            "word inside", "我喜欢Python编程", kM, {{"我喜欢", kM}, {"Python", kE}, {"编程", kM}}},
        RunsCase{"word at the end", "我买了banana", kM, {{"我买了", kM}, {"banana", kE}}},
        RunsCase{"capitalised word", "我用Windows", kM, {{"我用", kM}, {"Windows", kE}}},
        RunsCase{"no Latin", "今天天气很好", kM, {{"今天天气很好", kM}}},
        RunsCase{"words joined by comma and space",
                 "他说Hello, world然后走了",
                 kM,
                 {{"他说", kM}, {"Hello, world", kE}, {"然后走了", kM}}},
        RunsCase{"closing mark kept, trailing space not",
                 "你好Hello world! 再见",
                 kM,
                 {{"你好", kM}, {"Hello world!", kE}, {" 再见", kM}}},
        RunsCase{"digits after a word", "Python3很好", kM, {{"Python3", kE}, {"很好", kM}}},
        RunsCase{"digits on their own", "我有3个苹果", kM, {{"我有3个苹果", kM}}},
        RunsCase{"number after a space stays Chinese",
                 "iPhone 15很贵",
                 kM,
                 {{"iPhone", kE}, {" 15很贵", kM}}},
        RunsCase{"digits before a word", "3D打印", kM, {{"3", kM}, {"D", kE}, {"打印", kM}}},
        RunsCase{"apostrophe and hyphen between letters",
                 "don't和e-mail",
                 kM,
                 {{"don't", kE}, {"和", kM}, {"e-mail", kE}}},
        RunsCase{"hyphen at a word's end", "rock-和", kM, {{"rock", kE}, {"-和", kM}}},
        RunsCase{"dot between letters", "Node.js很好", kM, {{"Node.js", kE}, {"很好", kM}}},
        RunsCase{"letters with diacritics", "Café很好", kM, {{"Café", kE}, {"很好", kM}}},
        RunsCase{"decomposed diacritic stays with its letter",
                 "Cafe\u0301很好",
                 kM,
                 {{"Cafe\u0301", kE}, {"很好", kM}}},
        RunsCase{"full-width comma separates words",
                 "Hello，world",
                 kM,
                 {{"Hello", kE}, {"，", kM}, {"world", kE}}},
        RunsCase{"full-width letters stay Chinese", "ＡＢＣ", kM, {{"ＡＢＣ", kM}}},
        RunsCase{"Cantonese voice", "我哋用Google", kC, {{"我哋用", kC}, {"Google", kE}}},
        RunsCase{"only English", "Hello", kM, {{"Hello", kE}}}, RunsCase{"empty", "", kM, {}}),
    [](const auto& info) { return std::to_string(info.index); });

// With an English voice, a Chinese run takes in the full-width marks around and inside it and the
// numbers touching it on either side. A full-width mark with no Chinese character stays English,
// and CJK Extension A and compatibility ideographs count as Chinese.
INSTANTIATE_TEST_SUITE_P(
    EnglishVoice, SplitLanguageRunsTest,
    ::testing::Values(
        RunsCase{"Chinese word in a sentence",
                 "I love 北京烤鸭 very much",
                 kE,
                 {{"I love ", kE}, {"北京烤鸭", kM}, {" very much", kE}}},
        RunsCase{"full-width mark at the end",
                 "He said 你好。 Then left",
                 kE,
                 {{"He said ", kE}, {"你好。", kM}, {" Then left", kE}}},
        RunsCase{"full-width marks around and inside",
                 "「北京，上海」 are big",
                 kE,
                 {{"「北京，上海」", kM}, {" are big", kE}}},
        RunsCase{"number touching Chinese",
                 "I have 3个苹果 and 3.5元",
                 kE,
                 {{"I have ", kE}, {"3个苹果", kM}, {" and ", kE}, {"3.5元", kM}}},
        RunsCase{"digits of a Latin word", "MP3播放器", kE, {{"MP3", kE}, {"播放器", kM}}},
        RunsCase{"number after Chinese",
                 "2008 Olympics in 北京2008",
                 kE,
                 {{"2008 Olympics in ", kE}, {"北京2008", kM}}},
        RunsCase{"full-width mark without Chinese", "100% sure。", kE, {{"100% sure。", kE}}},
        RunsCase{"extension A and compatibility ideographs",
                 "A 㐀豈 B",
                 kE,
                 {{"A ", kE}, {"㐀豈", kM}, {" B", kE}}},
        RunsCase{"only Chinese", "今天天气很好", kE, {{"今天天气很好", kM}}}),
    [](const auto& info) { return std::to_string(info.index); });

// Cuts fall between characters: no run of a valid text begins inside a character, and in
// malformed text nothing is lost or repeated either.
TEST(SplitLanguageRuns, NeverCutsInsideACharacter) {
  // Besides Chinese, these hold a two-byte letter, a four-byte UTF-8 character and full-width
  // forms, at the start, middle and end.
  const std::string valid[] = {"中a中b中c", "a中b中c中", "é中é", "x,\xF0\x9F\x98\x80y中", "３个Ａ"};
  // Truncated sequences, stray continuation bytes and bytes that never begin a valid sequence,
  // placed at the start, middle and end.
  const std::string malformed[] = {"Hello\xE4\xB8世界", "\xFF北京abc\x80",
                                   "a\xC0"
                                   "b中",
                                   "北京\xE4\xB8"};
  for (const Language voice : {kM, kE}) {
    for (const std::string& text : valid) {
      for (const LanguageRun& run : SplitLanguageRuns(text, voice)) {
        // A byte of the form 10xxxxxx is a UTF-8 continuation byte, so a run starting with one
        // would mean a cut inside a character.
        EXPECT_NE(static_cast<unsigned char>(run.text.front()) & 0xC0, 0x80)
            << "run \"" << run.text << "\" of \"" << text << "\"";
      }
    }
    // Malformed texts are checked only for losing nothing, since a stray continuation byte may
    // itself have to begin a run.
    for (const std::string& text : malformed) {
      std::string joined;
      for (const LanguageRun& run : SplitLanguageRuns(text, voice)) {
        joined += run.text;
      }
      EXPECT_EQ(joined, text);
    }
  }
}

}  // namespace
}  // namespace msc
