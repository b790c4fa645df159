// Mandarin and Cantonese syllables: the inventories, the engine's spelling, and pinyin and
// jyutping as people write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"

namespace msc::chinese {
namespace {

// Joins the syllables' engine spellings with single spaces, for example {ma1, ma5} as "ma1 ma5";
// an empty list gives "".
template <typename Syllable>
std::string Spellings(const std::vector<Syllable>& syllables) {
  std::string out;
  for (const Syllable& syllable : syllables) {
    out += (out.empty() ? "" : " ") + syllable.Spelling();
  }
  return out;
}

// A reading: the syllables expected, or, when `error` is set, a part of the reason given.
struct ReadCase {
  const char* name;
  std::string text;
  std::string expected;
  // Empty means the text must read; otherwise expected is unused and error need only occur
  // somewhere in the reason.
  std::string error = {};
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class ReadPinyinTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadPinyinTest, Reads) {
  const ReadCase& c = GetParam();
  std::string why;
  // ReadPinyin returns an optional list and, in the refusal cases, leaves its reason in why.
  const auto syllables = ReadPinyin(c.text, &why);
  if (c.error.empty()) {
    ASSERT_TRUE(syllables.has_value()) << why;
    EXPECT_EQ(Spellings(*syllables), c.expected);
  } else {
    // The spellings are streamed only when this assertion fails, that is when a value did come
    // back, so an empty optional is never dereferenced.
    EXPECT_FALSE(syllables.has_value()) << Spellings(*syllables);
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
  }
}

// Reading is lenient where the engine spelling is strict: tone marks, ü, u: and combining marks
// become digits and v, and a missing tone becomes 5. The cases expect the longest first syllable
// and no later syllable starting with a vowel, so "fangan" is fan5 gan5, and erhua may come before
// or after the tone digit.
INSTANTIATE_TEST_SUITE_P(
    Written, ReadPinyinTest,
    ::testing::Values(ReadCase{"digits apart", "chong2 qing4", "chong2 qing4"},
                      ReadCase{"digits together", "chong2qing4", "chong2 qing4"},
                      ReadCase{"tone marks in a word", "Chóngqìng", "chong2 qing4"},
                      ReadCase{"tone marks apart", "Chóng qìng", "chong2 qing4"},
                      ReadCase{"combining tone marks", "Cho\u0301ngqi\u0300ng", "chong2 qing4"},
                      ReadCase{"spaces around", "  chong2 \t qing4\n", "chong2 qing4"},
                      ReadCase{"u umlaut", "lü4", "lv4"}, ReadCase{"v for u umlaut", "lv4", "lv4"},
                      ReadCase{"u colon", "lu:4", "lv4"},
                      ReadCase{"u with combining diaeresis", "lu\u03084", "lv4"},
                      ReadCase{"marked u umlaut", "Lǜ", "lv4"},
                      ReadCase{"ue after n", "nue4", "nve4"},
                      ReadCase{"u umlaut after j is written u", "jü2 jv2 ju2", "ju2 ju2 ju2"},
                      ReadCase{"no tone is the neutral tone", "zhong", "zhong5"},
                      ReadCase{"neutral tone unmarked in a word", "māma", "ma1 ma5"},
                      ReadCase{"neutral tone as 5", "ma1 ma5", "ma1 ma5"},
                      ReadCase{"one syllable, not two", "xian1", "xian1"},
                      ReadCase{"apostrophe before a vowel", "Xī'ān", "xi1 an1"},
                      ReadCase{"curly apostrophe", "xi1’an1", "xi1 an1"},
                      ReadCase{"vowel never starts a later syllable", "fangan", "fan5 gan5"},
                      ReadCase{"longest first syllable", "zhuangrong", "zhuang5 rong5"},
                      ReadCase{"hyphenated", "yi1-er4-san1", "yi1 er4 san1"},
                      ReadCase{"erhua before the tone", "dianr3", "dianr3"},
                      ReadCase{"erhua after the tone", "yi4 dian3r", "yi4 dianr3"},
                      ReadCase{"erhua with a tone mark", "yìdiǎnr", "yi4 dianr3"},
                      ReadCase{"erhua on every kind of rhyme", "hair2 wanr2 zher4 huar1",
                               "hair2 wanr2 zher4 huar1"},
                      ReadCase{"er is a syllable of its own", "nv3 er2", "nv3 er2"},
                      ReadCase{"interjections", "ng2 hm5 m2 n4", "ng2 hm5 m2 n4"},
                      ReadCase{"marked interjection", "ń", "n2"},
                      ReadCase{"colloquial syllables", "zhei4 shei2 den4", "zhei4 shei2 den4"},
                      ReadCase{"nothing", "", "", "no syllable"},
                      ReadCase{"only separators", " ' - ", "", "no syllable"},
                      ReadCase{"impossible letters", "xq", "", "\"xq\" is not Mandarin"},
                      ReadCase{"impossible letters with a tone", "xq9", "", "tones are 1 to 5"},
                      ReadCase{"tone seven", "zhi7", "", "tone 7 in \"zhi7\""},
                      ReadCase{"tone zero", "zhi0", "", "tone 0"},
                      ReadCase{"two digits", "ma12", "", "tone digit 2 without a syllable"},
                      ReadCase{"digit first", "3ma", "", "tone digit 3 without a syllable"},
                      ReadCase{"mark and digit disagree", "mǎ4", "",
                               "tone mark 3 and tone digit 4"},
                      ReadCase{"two marks on a syllable", "hǎó", "", "two tone marks"},
                      ReadCase{"erhua on er", "er2r", "", "does not take erhua"},
                      ReadCase{"erhua twice", "dianr3r", "", "erhua twice on \"dian\""},
                      ReadCase{"r alone", "dian3 r", "", "\"r\" is not Mandarin"},
                      ReadCase{"Chinese character", "重庆", "", "has no place in pinyin"},
                      ReadCase{"punctuation", "ni3 hao3!", "", "\"!\" has no place"},
                      ReadCase{"colon elsewhere", "ma:1", "", "does not follow u"},
                      ReadCase{"lone combining mark", "\u0301a", "", "without a letter"},
                      ReadCase{"not UTF-8", "ni3\xff", "", "not UTF-8 at offset 3"}));

// Ten thousand copies of "zhong1guo2 " make twenty thousand syllables, read in one call.
TEST(PinyinLongTextTest, IsReadWholeOrRefusedAtItsFault) {
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text += "zhong1guo2 ";
  }
  const auto syllables = ReadPinyin(text);
  ASSERT_TRUE(syllables.has_value());
  EXPECT_EQ(syllables->size(), 20000u);

  std::string why;
  // Appended after the last space, qx3 is a word of its own, and the reason quotes that word
  // rather than the whole text.
  EXPECT_FALSE(ReadPinyin(text + "qx3", &why).has_value());
  EXPECT_NE(why.find("\"qx3\""), std::string::npos) << why;
  // A letter run of a million letters is cut or refused, and the reason stays short.
  EXPECT_FALSE(ReadPinyin(std::string(1'000'000, 'q'), &why).has_value());
  // The refusal must not echo the million letters, so the reason stays under 100 bytes.
  EXPECT_LT(why.size(), 100u);
}

// Each inventory base must parse strictly in tones 1 to 5 and round-trip through Spelling.
// ReadPinyin must also read that string as one syllable, and bases that take erhua are tried again
// with r and tone 4.
TEST(PinyinInventoryTest, EverySyllableReadsAsItselfInEveryTone) {
  const auto syllables = PinyinSyllables();
  // Sorted and, with no equal neighbours, free of duplicates.
  EXPECT_TRUE(std::is_sorted(syllables.begin(), syllables.end()));
  EXPECT_EQ(std::adjacent_find(syllables.begin(), syllables.end()), syllables.end());
  for (const std::string_view base : syllables) {
    for (int tone = 1; tone <= 5; ++tone) {
      const std::string spelling = std::string(base) + std::to_string(tone);
      const auto parsed = ParsePinyinSyllable(spelling);
      ASSERT_TRUE(parsed.has_value()) << spelling;
      EXPECT_EQ(parsed->Spelling(), spelling);
      // Written by a person, the syllable is read whole, never cut into two.
      const auto read = ReadPinyin(spelling);
      ASSERT_TRUE(read.has_value()) << spelling;
      EXPECT_EQ(Spellings(*read), spelling);
    }
    if (TakesErhua(base)) {
      const std::string erhua = std::string(base) + "r4";
      ASSERT_TRUE(ParsePinyinSyllable(erhua).has_value()) << erhua;
      const auto read = ReadPinyin(erhua);
      ASSERT_TRUE(read.has_value()) << erhua;
      EXPECT_EQ(Spellings(*read), erhua);
    }
  }
}

// ParsePinyinSyllable takes only the engine's form: lower case, v for ü but u after j, a tone
// digit from 1 to 5, erhua as r before the digit, and no surrounding space.
TEST(PinyinSpellingTest, OnlyTheEnginesOwnSpellingIsAccepted) {
  for (const char* good : {"zhong1", "lv4", "ma5", "dianr3", "er2", "ng2", "hm5", "ju2"}) {
    const auto syllable = ParsePinyinSyllable(good);
    ASSERT_TRUE(syllable.has_value()) << good;
    EXPECT_EQ(syllable->Spelling(), good);
  }
  // The trailing r is not kept in the first member, so "dianr3" equals the aggregate {"dian", 3,
  // true}.
  EXPECT_EQ(ParsePinyinSyllable("dianr3"), (PinyinSyllable{"dian", 3, true}));
  // Each is refused for one reason: a missing or out-of-range tone, capitals, a reading form such
  // as lü4, erhua on er or ng, a trailing space, or letters that are no syllable.
  for (const char* bad : {"zhong", "Zhong1", "lü4", "lu:4", "jv1", "zhong6", "zhong0", "err2",
                          "ngr2", "", "1", "xq1", "zhong1 ", "r3"}) {
    EXPECT_FALSE(ParsePinyinSyllable(bad).has_value()) << bad;
  }
}

class ReadJyutpingTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadJyutpingTest, Reads) {
  const ReadCase& c = GetParam();
  std::string why;
  const auto syllables = ReadJyutping(c.text, &why);
  if (c.error.empty()) {
    ASSERT_TRUE(syllables.has_value()) << why;
    EXPECT_EQ(Spellings(*syllables), c.expected);
  } else {
    EXPECT_FALSE(syllables.has_value()) << Spellings(*syllables);
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
  }
}

// Unlike pinyin, jyutping has tones 1 to 6 and no default tone, so a syllable without a digit is
// refused rather than read as a neutral tone; capitals and hyphens are still accepted and
// lower-cased.
INSTANTIATE_TEST_SUITE_P(
    Written, ReadJyutpingTest,
    ::testing::Values(ReadCase{"apart", "nei5 hou2", "nei5 hou2"},
                      ReadCase{"together", "nei5hou2", "nei5 hou2"},
                      ReadCase{"capitals and hyphens", "Gwong2-Dung1 WAA2", "gwong2 dung1 waa2"},
                      ReadCase{"syllabic nasals", "m4 ng5 hm6", "m4 ng5 hm6"},
                      ReadCase{"nothing", " ", "", "no syllable"},
                      ReadCase{"no tone", "nei hou2", "", "\"nei\" has no tone digit"},
                      ReadCase{"no tone at the end", "nei5 hou", "", "\"hou\" has no tone digit"},
                      ReadCase{"tone seven", "sik7", "", "tones are 1 to 6"},
                      ReadCase{"tone zero", "sik0", "", "tones are 1 to 6"},
                      ReadCase{"not Cantonese", "zhong1", "",
                               "\"zhong\" is not a Cantonese syllable"},
                      ReadCase{"digit first", "5nei", "", "without a syllable"},
                      ReadCase{"Chinese character", "你", "", "has no place in jyutping"},
                      ReadCase{"not UTF-8", "\xc3", "", "not UTF-8 at offset 0"}));

// Every inventory base must split into an initial and a non-empty final that join back to it, and
// must read whole in each of tones 1 to 6.
TEST(JyutpingInventoryTest, EverySyllableSplitsAndReadsAsItself) {
  const auto syllables = JyutpingSyllables();
  EXPECT_TRUE(std::is_sorted(syllables.begin(), syllables.end()));
  EXPECT_EQ(std::adjacent_find(syllables.begin(), syllables.end()), syllables.end());
  for (const std::string_view base : syllables) {
    const JyutpingParts parts = SplitJyutping(base);
    EXPECT_FALSE(parts.final.empty()) << base;
    EXPECT_EQ(std::string(parts.initial) + std::string(parts.final), base);
    for (int tone = 1; tone <= 6; ++tone) {
      const std::string spelling = std::string(base) + std::to_string(tone);
      const auto read = ReadJyutping(spelling);
      ASSERT_TRUE(read.has_value()) << spelling;
      EXPECT_EQ(Spellings(*read), spelling);
    }
  }
}

// In these rows the initial ends where the vowel begins, so gw and kw keep their w and jyut splits
// as j and yut. Syllabic nasals are all final, with h as the initial of hm and hng.
TEST(JyutpingInventoryTest, InitialsAreCutBeforeTheVowel) {
  struct Row {
    const char* base;
    const char* initial;
    const char* final;
  };
  for (const Row& row :
       {Row{"gwong", "gw", "ong"}, Row{"kwaa", "kw", "aa"}, Row{"ngaa", "ng", "aa"},
        Row{"ng", "", "ng"}, Row{"m", "", "m"}, Row{"hm", "h", "m"}, Row{"hng", "h", "ng"},
        Row{"aa", "", "aa"}, Row{"jyut", "j", "yut"}, Row{"mai", "m", "ai"}}) {
    const JyutpingParts parts = SplitJyutping(row.base);
    EXPECT_EQ(parts.initial, row.initial) << row.base;
    EXPECT_EQ(parts.final, row.final) << row.base;
  }
}

}  // namespace
}  // namespace msc::chinese
