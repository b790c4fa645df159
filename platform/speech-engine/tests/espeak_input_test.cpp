// What eSpeak NG is given for tokens and for plain text, without eSpeak NG: words, tones, erhua,
// stress and pauses in its phoneme input, and nothing of the tokens but their syllables.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "core/espeak_input.h"

namespace msc {
namespace {

using reading::Pause;
using reading::Token;

// Builds a token whose reading and spoken syllables are the same. reading is copied before spoken
// is moved, since a moved-from vector is left in an unspecified state.
Token Word(std::vector<std::string> spoken, Pause pause = Pause::kNone,
           Language language = Language::kMandarin) {
  Token token;
  token.language = language;
  token.reading = spoken;
  token.spoken = std::move(spoken);
  token.pause_after = pause;
  return token;
}

// Word with the language set to Cantonese.
Token Yue(std::vector<std::string> spoken, Pause pause = Pause::kNone) {
  return Word(std::move(spoken), pause, Language::kCantonese);
}

// A token list and the text of the single input it must render to.
struct RenderCase {
  const char* name;
  std::vector<Token> tokens;
  std::string expected;  // the text of the one input they give
  friend void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }
};

class RenderTokensTest : public ::testing::TestWithParam<RenderCase> {};

// Every case must give exactly one input, flagged as phoneme input, in the language of its first
// token.
TEST_P(RenderTokensTest, WritesPhonemeInput) {
  const RenderCase& c = GetParam();
  const std::vector<EspeakInput> inputs = RenderTokens(c.tokens);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].text, c.expected);
  EXPECT_TRUE(inputs[0].phonemes);
  EXPECT_EQ(inputs[0].language, c.tokens.front().language);
}

// From the cases: a word's syllables run together inside [[ ]] with the main stress before the
// last one, and words are split by spaces. Tone 1 becomes 55, tone 2 becomes 35, tone 4 becomes 51
// and tone 5 becomes 11. Tone 3 becomes 21 before another third tone, even across words, and 214
// in every other case shown. A phrase pause closes the brackets with a comma and a sentence pause
// with a period, and each pause stops the tone change.
INSTANTIATE_TEST_SUITE_P(
    Mandarin, RenderTokensTest,
    ::testing::Values(
        RenderCase{"syllables of a word as one word", {Word({"yin2", "hang2"})}, "[[ji35nX'a35N]]"},
        RenderCase{"words apart",
                   {Word({"zhong1", "guo2"}), Word({"yin2", "hang2"})},
                   "[[ts.ong55k'uo35 ji35nX'a35N]]"},
        RenderCase{"secondary stress on every other syllable of a long word",
                   {Word({"zhong1", "hua2", "ren2", "min2", "gong4", "he2", "guo2"})},
                   "[[ts.,ong55XwA35z.,@35nmi35nk,ong51Xo-35k'uo35]]"},
        RenderCase{"neutral tone", {Word({"ma1", "ma5"})}, "[[mA55m'A11]]"},
        RenderCase{"neutral tone alone", {Word({"le5"})}, "[[l'@11]]"},
        RenderCase{"third tone before another tone", {Word({"hao3", "ren2"})}, "[[XAu214z.'@35n]]"},
        RenderCase{
            "third tone kept before a third tone", {Word({"ni3", "hao3"})}, "[[ni21X'Au214]]"},
        RenderCase{"third tones kept across words",
                   {Word({"wo3"}), Word({"hen3"}), Word({"hao3"})},
                   "[[w'o21 X'@21n X'Au214]]"},
        RenderCase{"erhua drops -n", {Word({"yi4", "dianr3"})}, "[[ji51t'iA214r]]"},
        RenderCase{"erhua drops -i", {Word({"hair2"})}, "[[X'A35r]]"},
        RenderCase{"erhua after a glide", {Word({"wanr2"}), Word({"huar4"})}, "[[w'A35r Xw'A51r]]"},
        RenderCase{"erhua keeps e", {Word({"zher4"})}, "[[ts.'o-51r]]"},
        RenderCase{
            "erhua on the apical vowel", {Word({"zhir4"}), Word({"sir1"})}, "[[ts.'@51r s'@55r]]"},
        RenderCase{
            "erhua on i grows a glide", {Word({"jinr1"}), Word({"yir4"})}, "[[tS;j'@55r j'@51r]]"},
        RenderCase{"erhua on u umlaut", {Word({"yur2"})}, "[[;'y@35r]]"},
        RenderCase{"erhua drops -ng", {Word({"kongr4"}), Word({"dengr4"})}, "[[kh'u51r t'@51r]]"},
        RenderCase{
            "interjections have a vowel", {Word({"m2"}), Word({"hng5"})}, "[['m-35 X'N-11]]"},
        RenderCase{"what is not a syllable is left out",
                   {Word({"重", "zhong1", "xq9", "ZHONG1", "", "zhong", "lu:4", "[[a]]"})},
                   "[[ts.'ong55]]"},
        RenderCase{"phrase and sentence pauses",
                   {Word({"ta1"}, Pause::kPhrase), Word({"lai2"}, Pause::kSentence), Word({"le5"})},
                   "[[th'A55]], [[l'ai35]]. [[l'@11]]"},
        RenderCase{"tone changes stop at a pause",
                   {Word({"ni3"}, Pause::kPhrase), Word({"hao3"}, Pause::kSentence)},
                   "[[n'i214]], [[X'Au214]]."},
        RenderCase{"a sentence end after nothing to say is kept",
                   {Word({"ta1"}, Pause::kPhrase), Word({"xq9"}, Pause::kSentence)},
                   "[[th'A55]]."}));

// Cantonese keeps the Jyutping tone digits and makes each syllable its own word. The digit goes
// after the vowel and before a final stop or nasal, so sik6 becomes s'i6k. Syllables with no tone,
// with tone 7, or spelled in pinyin are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cantonese, RenderTokensTest,
    ::testing::Values(
        RenderCase{"each syllable a word", {Yue({"nei5", "hou2"})}, "[[n'ei5 h'ou2]]"},
        RenderCase{
            "vowels with -ng", {Yue({"gwong2", "dung1", "waa2"})}, "[[gw'ong2 d'ung1 w'aa2]]"},
        RenderCase{"stops and nasals after the tone",
                   {Yue({"sik6", "faan6"}), Yue({"zoet1"})},
                   "[[s'i6k f'aa6n z'oe1t]]"},
        RenderCase{"ng initial and syllabic nasals",
                   {Yue({"ngo5", "m4", "ng5", "hm6", "hng6"})},
                   "[[N'o5 'm-4 'ng5 h'm-6 h'ng6]]"},
        RenderCase{"jyutping yu", {Yue({"jyut6", "syu1"}, Pause::kSentence)}, "[[j'yu6t s'yu1]]."},
        RenderCase{"what is not a syllable is left out",
                   {Yue({"nei", "nei7", "zhong1", "hou2"})},
                   "[[h'ou2]]"}));

// A change of language starts a new input. English stays plain text with phonemes false, and the
// last flag is set only on the input that ends in the sentence pause. xi3 keeps 214 before the
// neutral tone.
TEST(RenderTokensTest, RunsOfOneLanguageBecomeOneInputEach) {
  Token english = Word({"Python"}, Pause::kNone, Language::kEnglish);
  const std::vector<EspeakInput> inputs = RenderTokens(std::vector<Token>{
      Word({"wo3"}), Word({"xi3", "huan5"}), english, Word({"bian1", "cheng2"}, Pause::kSentence)});
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0], (EspeakInput{Language::kMandarin, "[[w'o21 S;i214X'ua11n]]", true, false}));
  EXPECT_EQ(inputs[1], (EspeakInput{Language::kEnglish, "Python", false, false}));
  EXPECT_EQ(inputs[2], (EspeakInput{Language::kMandarin, "[[piE55nts.h'@35N]].", true, true}));
}

// There must be exactly four inputs, none over 484 bytes. Each opens with [[ so that it stays
// phoneme input, and only the last one carries the pause.
TEST(RenderTokensTest, LongClausesAreCutIntoInputsEspeakReadsWhole) {
  // 200 syllables without a pause: ren2 hao3 ren2 hao3 …, every syllable 7 bytes.
  std::vector<Token> tokens;
  for (int i = 0; i < 100; ++i) {
    tokens.push_back(Word({"ren2"}));
    tokens.push_back(Word({"hao3"}, i == 99 ? Pause::kSentence : Pause::kNone));
  }
  const std::vector<EspeakInput> inputs = RenderTokens(tokens);
  ASSERT_EQ(inputs.size(), 4u);
  std::size_t syllables = 0;
  for (const EspeakInput& input : inputs) {
    EXPECT_LE(input.text.size(), 484u);
    EXPECT_TRUE(input.text.starts_with("[[")) << input.text;
    EXPECT_EQ(input.pause_after, &input == &inputs.back());
    // Each one-syllable word carries one stress mark, so counting apostrophes counts syllables; a
    // total of 200 means the cuts lost none.
    syllables += static_cast<std::size_t>(std::count(input.text.begin(), input.text.end(), '\''));
  }
  EXPECT_EQ(syllables, 200u);
  // A third tone before a cut is low, as eSpeak NG makes it before any syllable that it sees.
  EXPECT_TRUE(inputs[0].text.ends_with("X'Au21]]")) << inputs[0].text;
  // The last input ends the sentence, so its final hao3 keeps the full 214 and the period.
  EXPECT_TRUE(inputs[3].text.ends_with("X'Au214]].")) << inputs[3].text;
}

// The leading control byte becomes a space, which gives two spaces after say. [[ is split into [ [
// so it cannot open phoneme input, and the pauses still add the comma and the period.
TEST(RenderTokensTest, EnglishWordsArePlainTextWithoutCommands) {
  const std::vector<EspeakInput> inputs =
      RenderTokens(std::vector<Token>{Word({"say",
                                            "\x01"
                                            "90S",
                                            "[[h@'loU]]"},
                                           Pause::kPhrase, Language::kEnglish),
                                      Word({"GDP"}, Pause::kSentence, Language::kEnglish)});
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].text, "say  90S [ [h@'loU]], GDP.");
  EXPECT_FALSE(inputs[0].phonemes);
}

// An empty list gives no input. So do tokens whose every syllable is invalid or a control byte,
// even with a sentence pause; such a pause is kept only when an earlier word was said.
TEST(RenderTokensTest, NothingToSayGivesNoInput) {
  EXPECT_TRUE(RenderTokens({}).empty());
  EXPECT_TRUE(RenderTokens(std::vector<Token>{Word({"xq9"}, Pause::kSentence), Yue({"zhong1"}),
                                              Word({"\x01"}, Pause::kNone, Language::kEnglish)})
                  .empty());
}

// Tones 1 to 5 are tried on every pinyin base, erhua in tone 4 on the bases that take it, and tone
// 3 on every Jyutping base. A syllable of the other language, or any English word, gives no
// phonemes.
TEST(SyllablePhonemesTest, EverySyllableOfTheInventoriesHasPhonemes) {
  for (const std::string_view base : chinese::PinyinSyllables()) {
    for (int tone = 1; tone <= 5; ++tone) {
      EXPECT_TRUE(SyllablePhonemes(std::string(base) + std::to_string(tone), Language::kMandarin))
          << base << tone;
    }
    if (chinese::TakesErhua(base)) {
      // r4 must come out as one syllable ending in the tone-4 contour 51 followed by r.
      const auto erhua = SyllablePhonemes(std::string(base) + "r4", Language::kMandarin);
      ASSERT_TRUE(erhua.has_value()) << base;
      // One syllable: one tone, then the r.
      EXPECT_TRUE(erhua->ends_with("51r")) << base << ": " << *erhua;
    }
  }
  for (const std::string_view base : chinese::JyutpingSyllables()) {
    EXPECT_TRUE(SyllablePhonemes(std::string(base) + "3", Language::kCantonese)) << base;
  }
  EXPECT_FALSE(SyllablePhonemes("gwong2", Language::kMandarin));
  EXPECT_FALSE(SyllablePhonemes("zhong1", Language::kCantonese));
  EXPECT_FALSE(SyllablePhonemes("hello", Language::kEnglish));
}

struct PlainCase {
  const char* name;
  std::string text;
  std::string expected;
  friend void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }
};

class EspeakPlainTextTest : public ::testing::TestWithParam<PlainCase> {};

// Compares the whole cleaned string, so even a change in the number of spaces fails.
TEST_P(EspeakPlainTextTest, Cleans) {
  EXPECT_EQ(EspeakPlainText(GetParam().text), GetParam().expected);
}

// From the rows: ordinary text, tags and entities pass unchanged. A control byte, a C1 control or
// a line break turns into a space. Emphasis and clause marks, private-use characters and invalid
// bytes are removed. Every [[ is split so that no phoneme input can open, and three brackets give
// [ [ [.
INSTANTIATE_TEST_SUITE_P(Rows, EspeakPlainTextTest,
                         ::testing::Values(PlainCase{"ordinary text", "Hello, 世界! <b>&amp;",
                                                     "Hello, 世界! <b>&amp;"},
                                           PlainCase{"embedded command",
                                                     "one \x01"
                                                     "90S two",
                                                     "one  90S two"},
                                           PlainCase{"voice change", "x \x01Vde y", "x  Vde y"},
                                           PlainCase{"C1 control and line break",
                                                     "a\xc2\x85"
                                                     "b\nc",
                                                     "a b c"},
                                           PlainCase{"emphasis and clause marks",
                                                     "one\xd4\xb0two\xd5\x97three", "onetwothree"},
                                           PlainCase{"private use",
                                                     "a\xee\x80\xbc"
                                                     "b",
                                                     "ab"},
                                           PlainCase{"phoneme brackets", "[[h@'loU]] and [[[x",
                                                     "[ [h@'loU]] and [ [ [x"},
                                           PlainCase{"invalid bytes",
                                                     "a\xff\xc3"
                                                     "b",
                                                     "ab"}));

}  // namespace
}  // namespace msc
