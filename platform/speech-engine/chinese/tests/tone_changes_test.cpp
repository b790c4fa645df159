/*
 * Checks SpokenSyllables, which turns each word's citation syllables into the syllables actually
 * spoken, first against table-driven cases for third-tone sandhi, the changes of 一 and 不, neutral
 * tones and erhua, then against empty, malformed, misaligned, very long and random input. Cases
 * are written as the compact W struct. Sentence and Split turn them into WordForTones,
 * SpokenSyllables processes them, and Spoken flattens the result back into one string, so each
 * case compares a single expected line. All parameterised suites share the one ToneChangesTest
 * body. The input tests call SpokenSyllables directly where they need the nested result.
 */
#include "chinese/tone_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace msc::chinese {
namespace {

// A word as the lexicon gives it, with its citation syllables in one string.
struct W {
  // The word's characters. The input tests below show that rules tied to particular characters
  // stop applying when the number of characters and syllables differ.
  std::u32string text;
  // The tag is a string_view, so it must point at storage that outlives the W; every case here
  // uses a string literal.
  std::string_view tag;
  // Split breaks this on whitespace, so repeated or edge spaces vanish, and an empty string gives
  // a word with no syllables.
  std::string citation;  // syllables separated by spaces
  // In the cases this blocks the changes of 一 (一二 stays yi1 er4) but not third-tone sandhi (五五
  // becomes wu2 wu3).
  bool digit_by_digit = false;
  // Marks a clause boundary after this word; third-tone runs and the changes of 一 and 不 do not
  // reach across it.
  bool phrase_ends_after = false;
};

// Aggregate initialisation follows field order: text, tag "m", citation, then digit_by_digit true,
// leaving phrase_ends_after false.
W Digits(std::u32string text, std::string citation) {
  return {std::move(text), "m", std::move(citation), true};
}
// Takes the word by value and returns the changed copy, so it can wrap a braced word literal
// inside a case list.
W EndsPhrase(W word) {
  word.phrase_ends_after = true;
  return word;
}

// Stream extraction skips all whitespace, so "ni3  hao3 " gives {"ni3", "hao3"} and "" gives an
// empty list. Syllables that themselves hold spaces, like " hao3", therefore need WordForTones
// built directly, as the input tests do.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) {
    parts.push_back(part);
  }
  return parts;
}

// The brace order below (text, tag, syllables, digit flag, phrase flag) must match the member
// order of WordForTones.
std::vector<WordForTones> Sentence(const std::vector<W>& words) {
  std::vector<WordForTones> sentence;
  for (const W& word : words) {
    sentence.push_back(
        {word.text, word.tag, Split(word.citation), word.digit_by_digit, word.phrase_ends_after});
  }
  return sentence;
}

// The spoken syllables of each word joined by spaces, the words by " | ".
std::string Spoken(const std::vector<W>& words) {
  const std::vector<WordForTones> sentence = Sentence(words);
  const std::vector<std::vector<std::string>> spoken = SpokenSyllables(sentence);
  std::string text;
  // Separators go only between words, so a word with no spoken syllables still leaves its own
  // slot: five words of which three are empty give " | ni2 |  | hao3 | ".
  for (std::size_t w = 0; w < spoken.size(); ++w) {
    if (w > 0) {
      text += " | ";
    }
    for (std::size_t s = 0; s < spoken[w].size(); ++s) {
      // No space before a word's first syllable; {"ni2", "hao3"} becomes "ni2 hao3".
      text += (s > 0 ? " " : "") + spoken[w][s];
    }
  }
  return text;
}

// PrintTo is found by googletest through argument-dependent lookup, so parameter names in output
// show the case name instead of a byte dump of the struct.
struct ToneCase {
  const char* name;
  std::vector<W> words;
  std::string spoken;
  friend void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }
};

// Holds no state; each INSTANTIATE block below feeds its list of cases through the single test
// body.
class ToneChangesTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneChangesTest, SaysTheSpokenSyllables) {
  // Comparing the whole flattened string means a wrong separator or a lost or extra syllable fails
  // just like a wrong tone; the streamed name tells which case it was.
  EXPECT_EQ(Spoken(GetParam().words), GetParam().spoken) << GetParam().name;
}

// Expected third-tone sandhi: of two third tones the first rises. Three in one word group as [AB]C
// or A[BC] by the word's structure. Runs across monosyllabic words fall into feet. Neutral
// syllables, syllables without a tone digit and clause marks end a run. 哪里 and 椅子 show a
// neutralised second syllable leaving the first as yi3 or making it na2.
INSTANTIATE_TEST_SUITE_P(
    ThirdTone, ToneChangesTest,
    ::testing::Values(
        ToneCase{"two thirds in a word", {{U"你好", "l", "ni3 hao3"}}, "ni2 hao3"},
        ToneCase{"fruit", {{U"水果", "n", "shui3 guo3"}}, "shui2 guo3"},
        ToneCase{
            "two monosyllabic words", {{U"很", "d", "hen3"}, {U"好", "a", "hao3"}}, "hen2 | hao3"},
        ToneCase{"three thirds in one word, [AB]C",
                 {{U"展览馆", "n", "zhan3 lan3 guan3"}},
                 "zhan2 lan2 guan3"},
        ToneCase{"the same as two words",
                 {{U"展览", "vn", "zhan3 lan3"}, {U"馆", "n", "guan3"}},
                 "zhan2 lan2 | guan3"},
        ToneCase{"A[BC] in one word", {{U"小老虎", "nr", "xiao3 lao3 hu3"}}, "xiao3 lao2 hu3"},
        ToneCase{"A[BC] as two words",
                 {{U"小", "a", "xiao3"}, {U"老虎", "n", "lao3 hu3"}},
                 "xiao3 | lao2 hu3"},
        ToneCase{"a head noun keeps [AB]C after a modifier",
                 {{U"小组长", "n", "xiao3 zu3 zhang3"}},
                 "xiao2 zu2 zhang3"},
        ToneCase{"three monosyllables said as one foot",
                 {{U"我", "r", "wo3"}, {U"很", "d", "hen3"}, {U"好", "a", "hao3"}},
                 "wo2 | hen2 | hao3"},
        ToneCase{
            "four monosyllables in two feet",
            {{U"我", "r", "wo3"}, {U"也", "d", "ye3"}, {U"很", "d", "hen3"}, {U"好", "a", "hao3"}},
            "wo2 | ye3 | hen2 | hao3"},
        ToneCase{"surname before a word",
                 {{U"李", "nr", "li3"}, {U"老师", "n", "lao3 shi1"}},
                 "li2 | lao3 shi1"},
        ToneCase{"a verb before its object",
                 {{U"买", "v", "mai3"}, {U"雨伞", "n", "yu3 san3"}},
                 "mai3 | yu2 san3"},
        ToneCase{"a four-syllable idiom in two feet",
                 {{U"岂有此理", "i", "qi3 you3 ci3 li3"}},
                 "qi2 you3 ci2 li3"},
        ToneCase{"five monosyllables",
                 {{U"老李", "nr", "lao3 li3"},
                  {U"买", "v", "mai3"},
                  {U"好", "a", "hao3"},
                  {U"酒", "n", "jiu3"}},
                 "lao2 li3 | mai2 | hao2 | jiu3"},
        ToneCase{"not across a clause mark",
                 {{U"我", "r", "wo3"},
                  EndsPhrase({U"好", "a", "hao3"}),
                  {U"你", "r", "ni3"},
                  {U"好", "a", "hao3"}},
                 "wo2 | hao3 | ni2 | hao3"},
        ToneCase{"a neutral syllable breaks the chain",
                 {{U"你们", "r", "ni3 men5"}, {U"好", "a", "hao3"}},
                 "ni3 men5 | hao3"},
        ToneCase{"a kinship term keeps its third tone", {{U"姐姐", "n", "jie3 jie5"}}, "jie3 jie5"},
        ToneCase{"a reduplicated verb rises before its neutral copy",
                 {{U"想想", "v", "xiang3 xiang3"}},
                 "xiang2 xiang5"},
        ToneCase{"the same from a dictionary that marks the neutral tone",
                 {{U"走走", "v", "zou3 zou5"}},
                 "zou2 zou5"},
        ToneCase{
            "a neutral syllable from a third tone", {{U"小姐", "n", "xiao3 jie5"}}, "xiao2 jie5"},
        ToneCase{"哪里", {{U"哪里", "r", "na3 li3"}}, "na2 li5"},
        ToneCase{"not before the suffix 子", {{U"椅子", "n", "yi3 zi3"}}, "yi3 zi5"},
        ToneCase{"digits said one by one", {Digits(U"五五", "wu3 wu3")}, "wu2 wu3"},
        ToneCase{"a syllable of unknown tone stops the chain",
                 {{U"你", "r", "ni3"}, {U"嗯", "", "ng"}, {U"好", "a", "hao3"}},
                 "ni3 | ng | hao3"}));

// Expected changes of 一: yi2 before a fourth tone, and before some neutral syllables (个, 下). It
// becomes yi4 before first, second and third tones and before 些. It stays yi1 as an ordinal, at
// the end of a number, when counting, when read digit by digit, at a clause end, in 一月, and before
// a syllable without a tone digit. It becomes yi5 between a repeated verb.
INSTANTIATE_TEST_SUITE_P(
    One, ToneChangesTest,
    ::testing::Values(
        ToneCase{"before a fourth tone", {{U"一", "m", "yi1"}, {U"个", "q", "ge4"}}, "yi2 | ge4"},
        ToneCase{"before a neutral syllable, by its own tone",
                 {{U"一", "m", "yi1"}, {U"个", "q", "ge5"}},
                 "yi2 | ge5"},
        ToneCase{"一样", {{U"一样", "r", "yi1 yang4"}}, "yi2 yang4"},
        ToneCase{"一定", {{U"一定", "d", "yi1 ding4"}}, "yi2 ding4"},
        ToneCase{"一下 neutral", {{U"一下", "m", "yi1 xia5"}}, "yi2 xia5"},
        ToneCase{
            "before a first tone", {{U"一", "m", "yi1"}, {U"天", "q", "tian1"}}, "yi4 | tian1"},
        ToneCase{
            "before a second tone", {{U"一", "m", "yi1"}, {U"年", "q", "nian2"}}, "yi4 | nian2"},
        ToneCase{"before a third tone", {{U"一起", "m", "yi1 qi3"}}, "yi4 qi3"},
        ToneCase{"一些 neutral", {{U"一些", "m", "yi1 xie5"}}, "yi4 xie5"},
        ToneCase{"an ordinal", {{U"第一", "m", "di4 yi1"}, {U"个", "q", "ge4"}}, "di4 yi1 | ge4"},
        ToneCase{"the end of a number",
                 {{U"十一", "m", "shi2 yi1"}, {U"个", "q", "ge4"}},
                 "shi2 yi1 | ge4"},
        ToneCase{"counting", {{U"一二三", "m", "yi1 er4 san1"}}, "yi1 er4 san1"},
        ToneCase{
            "a year digit by digit", {Digits(U"一九八四", "yi1 jiu3 ba1 si4")}, "yi1 jiu3 ba1 si4"},
        ToneCase{"digit by digit before a fourth tone", {Digits(U"一二", "yi1 er4")}, "yi1 er4"},
        ToneCase{"统一",
                 {{U"统一", "vn", "tong3 yi1"}, {U"思想", "n", "si1 xiang3"}},
                 "tong3 yi1 | si1 xiang3"},
        ToneCase{"始终如一", {{U"始终如一", "i", "shi3 zhong1 ru2 yi1"}}, "shi3 zhong1 ru2 yi1"},
        ToneCase{"at the end of a phrase",
                 {{U"要", "v", "yao4"}, EndsPhrase({U"一", "m", "yi1"}), {U"个", "q", "ge4"}},
                 "yao4 | yi1 | ge4"},
        ToneCase{"before hundred and ten thousand",
                 {{U"一百", "m", "yi1 bai3"}, {U"一万", "m", "yi1 wan4"}},
                 "yi4 bai3 | yi2 wan4"},
        ToneCase{"inside a number before a unit",
                 {{U"两万一千", "m", "liang3 wan4 yi1 qian1"}},
                 "liang3 wan4 yi4 qian1"},
        ToneCase{"one hundred and one",
                 {{U"一百零一", "m", "yi1 bai3 ling2 yi1"}},
                 "yi4 bai3 ling2 yi1"},
        ToneCase{
            "between a reduplicated verb", {{U"看一看", "v", "kan4 yi1 kan4"}}, "kan4 yi5 kan4"},
        ToneCase{"the same as three words",
                 {{U"想", "v", "xiang3"}, {U"一", "m", "yi1"}, {U"想", "v", "xiang3"}},
                 "xiang3 | yi5 | xiang3"},
        ToneCase{"a measure word counted twice is no verb",
                 {{U"一", "m", "yi1"},
                  {U"天", "q", "tian1"},
                  {U"一", "m", "yi1"},
                  {U"天", "q", "tian1"}},
                 "yi4 | tian1 | yi4 | tian1"},
        ToneCase{
            "the same one", {{U"同一", "b", "tong2 yi1"}, {U"个", "q", "ge4"}}, "tong2 yi2 | ge4"},
        ToneCase{"January", {{U"一月", "m", "yi1 yue4"}}, "yi1 yue4"},
        ToneCase{"after 不", {{U"不", "d", "bu4"}, {U"一样", "r", "yi1 yang4"}}, "bu4 | yi2 yang4"},
        ToneCase{"before a syllable of unknown tone",
                 {{U"一", "m", "yi1"}, {U"个", "q", "ge"}},
                 "yi1 | ge"}));

// Expected changes of 不: bu2 before a fourth tone, including a neutral syllable whose own tone is
// fourth (不过), and bu4 before other tones. In A-not-A forms and potential complements it becomes
// bu5. The cases 说不去 and 三不管 show a verb before 不 alone does not decide the neutral tone.
INSTANTIATE_TEST_SUITE_P(
    Not, ToneChangesTest,
    ::testing::Values(
        ToneCase{"不要", {{U"不要", "df", "bu4 yao4"}}, "bu2 yao4"},
        ToneCase{"不对", {{U"不对", "d", "bu4 dui4"}}, "bu2 dui4"},
        ToneCase{"不是 as two words", {{U"不", "d", "bu4"}, {U"是", "v", "shi4"}}, "bu2 | shi4"},
        ToneCase{
            "before a neutral syllable, by its own tone", {{U"不过", "c", "bu4 guo5"}}, "bu2 guo5"},
        ToneCase{"before other tones",
                 {{U"不", "d", "bu4"},
                  {U"吃", "v", "chi1"},
                  {U"不", "d", "bu4"},
                  {U"来", "v", "lai2"},
                  {U"不", "d", "bu4"},
                  {U"好", "a", "hao3"}},
                 "bu4 | chi1 | bu4 | lai2 | bu4 | hao3"},
        ToneCase{"at the end of a phrase",
                 {{U"偏", "d", "pian1"}, EndsPhrase({U"不", "d", "bu4"})},
                 "pian1 | bu4"},
        ToneCase{"A-not-A", {{U"是不是", "l", "shi4 bu4 shi4"}}, "shi4 bu5 shi4"},
        ToneCase{"A-not-A of a third tone", {{U"好不好", "l", "hao3 bu4 hao3"}}, "hao3 bu5 hao3"},
        ToneCase{"A-not-AB",
                 {{U"喜", "v", "xi3"}, {U"不", "d", "bu4"}, {U"喜欢", "v", "xi3 huan1"}},
                 "xi3 | bu5 | xi3 huan5"},
        ToneCase{"potential complement in a word",
                 {{U"看不见", "v", "kan4 bu4 jian4"}},
                 "kan4 bu5 jian4"},
        ToneCase{"对不起", {{U"对不起", "l", "dui4 bu4 qi3"}}, "dui4 bu5 qi3"},
        ToneCase{"差不多", {{U"差不多", "l", "cha4 bu4 duo1"}}, "cha4 bu5 duo1"},
        ToneCase{"potential complement as three words",
                 {{U"看", "v", "kan4"}, {U"不", "d", "bu4"}, {U"懂", "v", "dong3"}},
                 "kan4 | bu5 | dong3"},
        ToneCase{"a plain negation after a verb",
                 {{U"说", "v", "shuo1"}, {U"不", "d", "bu4"}, {U"去", "v", "qu4"}},
                 "shuo1 | bu2 | qu4"},
        ToneCase{"a number before 不 is no verb",
                 {{U"三不管", "l", "san1 bu4 guan3"}},
                 "san1 bu4 guan3"},
        ToneCase{"不一定", {{U"不", "d", "bu4"}, {U"一定", "d", "yi1 ding4"}}, "bu4 | yi2 ding4"}));

// Expected neutral tones for suffixes, particles, postpositions, kinship terms and repeated verbs.
// Each case pairs a neutralised word with one of the same character under another reading, tag or
// position that keeps its tone. Examples are 孔子 and 原子 against 桌子, 过 after 要 against after 吃, and
// 上 before a noun. The case names show doubled words tagged as adverbs or adjectives keep their
// tones.
INSTANTIATE_TEST_SUITE_P(
    Neutral, ToneChangesTest,
    ::testing::Values(
        ToneCase{"noun suffix 子", {{U"桌子", "n", "zhuo1 zi3"}}, "zhuo1 zi5"},
        ToneCase{"longer noun in 子", {{U"小伙子", "n", "xiao3 huo3 zi3"}}, "xiao2 huo3 zi5"},
        ToneCase{"a philosopher keeps zi3", {{U"孔子", "nr", "kong3 zi3"}}, "kong2 zi3"},
        ToneCase{"particles of physics keep zi3",
                 {{U"原子", "n", "yuan2 zi3"},
                  {U"电子", "n", "dian4 zi3"},
                  {U"分子", "n", "fen1 zi3"},
                  {U"氢原子", "n", "qing1 yuan2 zi3"}},
                 "yuan2 zi3 | dian4 zi3 | fen1 zi3 | qing1 yuan2 zi3"},
        ToneCase{"们", {{U"我们", "r", "wo3 men2"}, {U"们", "k", "men2"}}, "wo3 men5 | men5"},
        ToneCase{"么",
                 {{U"什么", "r", "shen2 me1"}, {U"怎么", "r", "zen3 me5"}},
                 "shen2 me5 | zen3 me5"},
        ToneCase{"sentence particles",
                 {{U"好", "a", "hao3"},
                  {U"吗", "y", "ma1"},
                  {U"呢", "y", "ne2"},
                  {U"吧", "y", "ba1"},
                  {U"啊", "zg", "a1"}},
                 "hao3 | ma5 | ne5 | ba5 | a5"},
        ToneCase{"an interjection opening its clause", {EndsPhrase({U"啊", "zg", "a1"})}, "a1"},
        ToneCase{"干吗 keeps its tone", {{U"干吗", "v", "gan4 ma2"}}, "gan4 ma2"},
        ToneCase{"structural particles",
                 {{U"我", "r", "wo3"},
                  {U"的", "uj", "de1"},
                  {U"慢慢", "d", "man4 man4"},
                  {U"地", "uv", "de4"},
                  {U"跑", "v", "pao3"},
                  {U"得", "ud", "de2"},
                  {U"快", "a", "kuai4"}},
                 "wo3 | de5 | man4 man4 | de5 | pao3 | de5 | kuai4"},
        ToneCase{"得 to get keeps its tone",
                 {{U"得", "ud", "de2"}, {U"了", "ul", "le5"}, {U"第一", "m", "di4 yi1"}},
                 "de2 | le5 | di4 yi1"},
        ToneCase{"other readings of the particles keep theirs",
                 {{U"的确", "d", "di2 que4"},
                  {U"土地", "n", "tu3 di4"},
                  {U"着急", "a", "zhao2 ji2"},
                  {U"了解", "v", "liao3 jie3"}},
                 "di2 que4 | tu3 di4 | zhao2 ji2 | liao2 jie3"},
        ToneCase{"aspect particles",
                 {{U"看", "v", "kan4"},
                  {U"着", "uz", "zhe2"},
                  {U"去过", "vq", "qu4 guo4"},
                  {U"吃", "v", "chi1"},
                  {U"过", "ug", "guo4"}},
                 "kan4 | zhe5 | qu4 guo5 | chi1 | guo5"},
        ToneCase{"过 that is no particle",
                 {{U"经过", "p", "jing1 guo4"},
                  {U"过去", "t", "guo4 qu4"},
                  {U"要", "v", "yao4"},
                  {U"过", "ug", "guo4"},
                  {U"马路", "n", "ma3 lu4"}},
                 "jing1 guo4 | guo4 qu4 | yao4 | guo4 | ma3 lu4"},
        ToneCase{"nouns in 头",
                 {{U"石头", "n", "shi2 tou2"}, {U"木头", "n", "mu4 tou2"}},
                 "shi2 tou5 | mu4 tou5"},
        ToneCase{"postpositions",
                 {{U"桌子", "n", "zhuo1 zi3"},
                  EndsPhrase({U"上", "f", "shang4"}),
                  {U"房间", "n", "fang2 jian1"},
                  {U"里", "f", "li3"}},
                 "zhuo1 zi5 | shang5 | fang2 jian1 | li5"},
        ToneCase{"上 before a noun is a verb",
                 {{U"学生", "n", "xue2 sheng1"}, {U"上", "f", "shang4"}, {U"车", "n", "che1"}},
                 "xue2 sheng5 | shang4 | che1"},
        ToneCase{"kinship terms",
                 {{U"妈妈", "n", "ma1 ma1"},
                  {U"爸爸", "n", "ba4 ba4"},
                  {U"哥哥", "ns", "ge1 ge1"},
                  {U"奶奶", "n", "nai3 nai3"}},
                 "ma1 ma5 | ba4 ba5 | ge1 ge5 | nai3 nai5"},
        ToneCase{"a kinship term after a modifier",
                 {{U"老奶奶", "n", "lao3 nai3 nai3"}},
                 "lao2 nai3 nai5"},
        ToneCase{"星星", {{U"星星", "nz", "xing1 xing1"}}, "xing1 xing5"},
        ToneCase{"reduplicated verbs",
                 {{U"看看", "v", "kan4 kan4"}, {U"试试", "vn", "shi4 shi4"}},
                 "kan4 kan5 | shi4 shi5"},
        ToneCase{"a verb said twice as two words",
                 {{U"看", "v", "kan4"}, {U"看", "v", "kan4"}},
                 "kan4 | kan5"},
        ToneCase{"a disyllabic verb said twice",
                 {{U"研究研究", "v", "yan2 jiu1 yan2 jiu1"},
                  {U"讨论", "v", "tao3 lun4"},
                  {U"讨论", "v", "tao3 lun4"}},
                 "yan2 jiu5 yan2 jiu5 | tao3 lun5 | tao3 lun5"},
        ToneCase{"an adjective said twice keeps its tones",
                 {{U"雪白雪白", "z", "xue3 bai2 xue3 bai2"}},
                 "xue3 bai2 xue3 bai2"},
        ToneCase{"doubles the dictionary tags as verbs keep their tones",
                 {{U"处处", "v", "chu4 chu4"},
                  {U"整整", "vn", "zheng3 zheng3"},
                  {U"满满", "v", "man3 man3"}},
                 "chu4 chu4 | zheng2 zheng3 | man2 man3"},
        ToneCase{"等等 as \"and so on\"", {{U"等等", "u", "deng3 deng3"}}, "deng2 deng3"},
        ToneCase{"reduplicated adverbs keep their tones",
                 {{U"天天", "d", "tian1 tian1"}, {U"常常", "d", "chang2 chang2"}},
                 "tian1 tian1 | chang2 chang2"},
        ToneCase{"lexicalised neutral tones",
                 {{U"东西", "ns", "dong1 xi1"},
                  {U"时候", "n", "shi2 hou4"},
                  {U"知道", "v", "zhi1 dao4"},
                  {U"朋友", "n", "peng2 you3"},
                  {U"意思", "n", "yi4 si1"}},
                 "dong1 xi5 | shi2 hou5 | zhi1 dao5 | peng2 you5 | yi4 si5"},
        ToneCase{"a neutral tone from a fourth tone leaves the third before it",
                 {{U"晚上", "t", "wan3 shang4"}},
                 "wan3 shang5"}));

// Expected erhua: a trailing 儿 syllable (er5, er2 or r5) merges into the syllable before it. The r
// goes in front of the tone digit and that syllable's tone is kept, so "dian3" with "er5" gives
// "dianr3", and the word loses one syllable. 儿 stays a full syllable where it is a morpheme in the
// listed words, when alone, or after a syllable already ending in r. A merged syllable still takes
// sandhi (小鸟儿 becomes xiao2 niaor3).
INSTANTIATE_TEST_SUITE_P(
    Erhua, ToneChangesTest,
    ::testing::Values(
        ToneCase{"一点儿", {{U"一点儿", "m", "yi1 dian3 er5"}}, "yi4 dianr3"},
        ToneCase{"pronouns of place",
                 {{U"哪儿", "r", "na3 er5"}, {U"这儿", "r", "zhe4 er5"}, {U"那儿", "r", "na4 er5"}},
                 "nar3 | zher4 | nar4"},
        ToneCase{"玩儿", {{U"玩儿", "n", "wan2 er2"}}, "wanr2"},
        ToneCase{"小孩儿", {{U"小孩儿", "n", "xiao3 hai2 er2"}}, "xiao3 hair2"},
        ToneCase{"a dictionary that writes the suffix as r",
                 {{U"画儿", "n", "hua4 r5"}, {U"花儿", "n", "hua1 er5"}},
                 "huar4 | huar1"},
        ToneCase{"一会儿", {{U"一会儿", "m", "yi1 hui4 er5"}}, "yi2 huir4"},
        ToneCase{"a merged syllable still takes third-tone sandhi",
                 {{U"小鸟儿", "n", "xiao3 niao3 er5"}},
                 "xiao2 niaor3"},
        ToneCase{"a syllable already ending in r takes no second r",
                 {{U"二儿", "", "er4 er5"}},
                 "er4 er5"},
        ToneCase{
            "儿 as a morpheme",
            {{U"儿子", "n", "er2 zi5"},
             {U"女儿", "n", "nv3 er2"},
             {U"儿童", "n", "er2 tong2"},
             {U"婴儿", "n", "ying1 er2"},
             {U"幼儿园", "n", "you4 er2 yuan2"},
             {U"健儿", "n", "jian4 er2"},
             {U"孤儿", "n", "gu1 er2"},
             {U"少儿", "n", "shao4 er2"}},
            "er2 zi5 | nv3 er2 | er2 tong2 | ying1 er2 | you4 er2 yuan2 | jian4 er2 | gu1 er2 | "
            "shao4 er2"},
        ToneCase{"儿 alone, a child, a newborn and a name",
                 {{U"儿", "n", "er2"},
                  {U"孩儿", "n", "hai2 er2"},
                  {U"新生儿", "n", "xin1 sheng1 er2"},
                  {U"婉儿", "nr", "wan3 er2"}},
                 "er2 | hai2 er2 | xin1 sheng1 er2 | wan3 er2"}));

// Whatever the input, the function returns one list per word, no longer than the word's
// citation list and at most one shorter, and every syllable it changed keeps the letters+digit
// shape.
void ExpectWellFormed(const std::vector<WordForTones>& sentence) {
  // Declared outside the macro so the result survives ASSERT_NO_THROW's own scope.
  std::vector<std::vector<std::string>> spoken;
  // ASSERT_* return from the enclosing function on failure, which requires this helper to return
  // void; the later checks are then skipped.
  ASSERT_NO_THROW(spoken = SpokenSyllables(sentence));
  // Every word, even one with no syllables, must keep its own list so positions line up.
  ASSERT_EQ(spoken.size(), sentence.size());
  for (std::size_t w = 0; w < spoken.size(); ++w) {
    const std::vector<std::string>& citation = sentence[w].syllables;
    // Erhua merging is the only way the expected results lose a syllable, and it removes at most
    // one per word.
    EXPECT_LE(spoken[w].size(), citation.size());
    // Adding one on the left avoids citation.size() - 1, which would wrap around for a word with
    // no syllables.
    EXPECT_GE(spoken[w].size() + 1, citation.size());
  }
}

// No words in gives no lists out.
TEST(ToneChangesInputTest, EmptySentence) {
  EXPECT_TRUE(SpokenSyllables({}).empty());
}

TEST(ToneChangesInputTest, EmptyWordsKeepTheirPlaceAndLeaveTheirNeighboursBe) {
  // The empty words keep their slots, and the one between 你 and 好 does not break their third-tone
  // run, since 你 still rises to ni2.
  EXPECT_EQ(Spoken({{U"", "", ""},
                    {U"你", "r", "ni3"},
                    {U"", "x", ""},
                    {U"好", "a", "hao3"},
                    {U"", "", ""}}),
            " | ni2 |  | hao3 | ");
}

TEST(ToneChangesInputTest, SyllablesOfAnotherShapePassThroughUntouched) {
  // None of these has the shape of lowercase letters followed by one tone digit: empty, digit
  // only, no digit, a capital, tones 0 and 6, two digits, a digit inside, a tone mark, a trailing
  // x, or surrounding spaces.
  const std::vector<std::string> odd = {"",    "5",  "ni", "Ni3", "ni0",   "ni6", "ni33",
                                        "n1i", "nǐ", "yi", "r5x", " hao3", "bu4 "};
  for (const std::string& syllable : odd) {
    // Each odd syllable stands in turn for 一, 不 and 儿 in front of a normal hao3. Reading it as a
    // tone or as er would change it, merge it, or alter hao3.
    const std::vector<WordForTones> sentence = {{U"一", "m", {syllable}},
                                                {U"不", "d", {syllable}},
                                                {U"儿", "n", {syllable}},
                                                {U"好", "a", {"hao3"}}};
    const std::vector<std::vector<std::string>> spoken = SpokenSyllables(sentence);
    // Four words in must give four lists, so no odd syllable may be merged away as erhua.
    ASSERT_EQ(spoken.size(), 4u);
    for (std::size_t w = 0; w < 3; ++w) {
      EXPECT_EQ(spoken[w], std::vector<std::string>{syllable}) << "\"" << syllable << "\"";
    }
    EXPECT_EQ(spoken[3], std::vector<std::string>{"hao3"});
  }
}

TEST(ToneChangesInputTest, WordsWhoseCharactersAndSyllablesDisagreeGetNoCharacterRules) {
  // One syllable short: the rules of 一 and of 儿 cannot tell which character a syllable is.
  EXPECT_EQ(Spoken({{U"一点儿", "m", "yi1 dian3"}}), "yi1 dian3");
  // 桌 has one character but two syllables, so zi3 is not neutralised. 你好 has three syllables, yet
  // sandhi still raises ni3, because that rule reads syllables rather than characters.
  EXPECT_EQ(Spoken({{U"桌", "n", "zhuo1 zi3"}, {U"你好", "l", "ni3 hao3 ma5"}}),
            "zhuo1 zi3 | ni2 hao3 ma5");
  // An erhua word whose 儿 is written with a syllable that is not er.
  EXPECT_EQ(Spoken({{U"一点儿", "m", "yi1 dian3 zi3"}}), "yi4 dian2 zi3");
}

TEST(ToneChangesInputTest, LongRunsOfThirdTonesAlternateInFeet) {
  // One even and one odd length, so both endings of the foot grouping are checked, in a single
  // word and across separate words.
  for (const std::size_t count : {10000u, 10001u}) {
    // The syllables are left empty here and filled on the next line, so each of the count
    // characters has its own hao3.
    std::vector<WordForTones> one_word(1, {std::u32string(count, U'好'), "a", {}});
    one_word[0].syllables.assign(count, "hao3");
    std::vector<WordForTones> many_words(count, {U"好", "a", {"hao3"}});

    const std::vector<std::vector<std::string>> word = SpokenSyllables(one_word);
    const std::vector<std::vector<std::string>> words = SpokenSyllables(many_words);
    ASSERT_EQ(word.size(), 1u);
    ASSERT_EQ(word[0].size(), count);
    ASSERT_EQ(words.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      // Feet of two from the left; an odd last syllable joins the foot before: ... 2 3 2 2 3.
      const bool last = i + 1 == count;
      // odd_tail marks the second-to-last syllable of an odd run, which joins the foot before it
      // and so rises.
      const bool odd_tail = count % 2 == 1 && i + 2 == count;
      // For count 5: i=0 gives hao2, i=1 hao3, i=2 hao2, i=3 is the odd tail and gives hao2, i=4
      // is last and gives hao3, so 2 3 2 2 3. For count 4 the result is 2 3 2 3.
      const std::string expected = last || (i % 2 == 1 && !odd_tail) ? "hao3" : "hao2";
      ASSERT_EQ(word[0][i], expected) << count << " syllables in one word, at " << i;
      ASSERT_EQ(words[i], std::vector<std::string>{expected}) << count << " words, at " << i;
    }
  }
}

TEST(ToneChangesInputTest, ThirdTonesEachInItsOwnClauseStayThirdTones) {
  // Every word ends its phrase, so no third-tone run is longer than one syllable and none may
  // rise.
  std::vector<WordForTones> sentence(10000, {U"好", "a", {"hao3"}, false, true});
  for (const std::vector<std::string>& word : SpokenSyllables(sentence)) {
    ASSERT_EQ(word, std::vector<std::string>{"hao3"});
  }
}

// Sentences drawn at random from the characters and syllables the rules look at, bad ones
// among them, with every flag and a few misaligned words: nothing may throw or lose a word.
TEST(ToneChangesInputTest, RandomSentencesAreHandled) {
  // These characters and syllables are the ones the rules look at, so random pairings often
  // trigger them in odd places.
  const std::u32string characters = U"一不儿子过上里的了们么吗得地看好我很个天第十百万";
  const std::vector<std::string> syllables = {"yi1", "bu4", "er5",  "zi3",  "guo4", "shang4",
                                              "li3", "de5", "hao3", "kan4", "ge5",  "ma5",
                                              "r5",  "x",   "",     "yi5",  "wo3",  "shi2"};
  // The empty tag is among them, so words without a tag are drawn as well.
  const std::vector<std::string_view> tags = {"", "v", "n", "m", "nr", "ud", "f", "q", "uj"};
  // A fixed seed makes every run draw the same 2000 sentences, so a failure repeats.
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t bound) {
    // Unsigned arithmetic wraps modulo 2^32, so the update never overflows in the undefined sense.
    state = state * 1664525u + 1013904223u;
    // Drops the low eight bits before reducing modulo bound. Every call passes a nonzero bound, so
    // the modulo is defined.
    return (state >> 8) % bound;
  };
  for (int round = 0; round < 2000; ++round) {
    // Zero to seven words, so empty sentences are drawn too.
    std::vector<WordForTones> sentence(next(8));
    for (WordForTones& word : sentence) {
      // Zero to four characters, each paired here with one random syllable, so counts agree until
      // the resize below.
      const std::size_t length = next(5);
      for (std::size_t i = 0; i < length; ++i) {
        // characters is a u32string, so size() counts code points and each draw yields a whole
        // character.
        word.text.push_back(characters[next(characters.size())]);
        word.syllables.push_back(syllables[next(syllables.size())]);
      }
      // About one word in six gets a syllable count of zero to four regardless of its characters,
      // covering the misaligned case.
      if (next(6) == 0) {
        // Shrinking drops trailing syllables; growing pads with hao3.
        word.syllables.resize(next(5), "hao3");  // not one syllable per character
      }
      word.tag = tags[next(tags.size())];
      // About one word in five is marked digit by digit and one in four ends a phrase,
      // independently of its tag.
      word.digit_by_digit = next(5) == 0;
      word.phrase_ends_after = next(4) == 0;
    }
    // Only shape is checked here: no throw, one list per word, and each list at most one shorter
    // than its citation.
    ExpectWellFormed(sentence);
  }
}

}  // namespace
}  // namespace msc::chinese
