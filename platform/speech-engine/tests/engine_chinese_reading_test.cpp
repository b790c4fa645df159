// Chinese spoken from its syllables, with the real eSpeak NG: what it says is what the tokens say
// (every syllable once, tones, neutral tones, erhua, Cantonese), in phonemes and in audio length,
// and the plain text of other items reaches it as text, never as commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "chinese/pinyin.h"
#include "core/phoneme_text.h"
#include "core/synthesizer.h"
#include "engine_fixture.h"

namespace msc::testing {
namespace {

using reading::Pause;
using reading::Token;

const Voice& Xiaoyan() {
  return *FindVoice(kChineseEngine, "xiaoyan");
}
const Voice& Xiaomei() {
  return *FindVoice(kPersonalisedEngine, "vixm");
}
const Voice& Henry() {
  return *FindVoice(kEnglishEngine, "henry");
}

// Tokens from words written "yin2 hang2|gong1 zuo4": words apart at "|", syllables at spaces; a
// word ending in "," ends a phrase and one ending in "." a sentence.
std::vector<Token> Tokens(std::string_view words, Language language = Language::kMandarin) {
  std::vector<Token> tokens(1);
  std::string syllable;
  const auto end_syllable = [&] {
    if (!syllable.empty()) {
      tokens.back().spoken.push_back(syllable);
      syllable.clear();
    }
  };
  for (const char c : words) {
    if (c == ' ') {
      end_syllable();
    } else if (c == '|' || c == ',' || c == '.') {
      end_syllable();
      if (c != '|') {
        tokens.back().pause_after = c == ',' ? Pause::kPhrase : Pause::kSentence;
      }
      tokens.emplace_back();
    } else {
      syllable.push_back(c);
    }
  }
  end_syllable();
  std::vector<Token> out;
  for (Token& token : tokens) {
    if (!token.spoken.empty()) {
      token.language = language;
      token.reading = token.spoken;
      out.push_back(std::move(token));
    }
  }
  return out;
}

int SyllablesIn(const std::string& phonemes) {
  return static_cast<int>(ToneNumbers(phonemes).size());
}

std::string TonesOf(const std::string& phonemes) {
  std::string tones;
  for (const std::string& tone : ToneNumbers(phonemes)) {
    tones += (tones.empty() ? "" : " ") + tone;
  }
  return tones;
}

int CountHan(std::string_view utf8) {
  int count = 0;
  for (const char c : utf8) {
    // Every character of these sentences takes three bytes; count lead bytes.
    count += (static_cast<unsigned char>(c) & 0xF0) == 0xE0 ? 1 : 0;
  }
  return count;
}

class ChineseReadingTest : public EngineTest {
 protected:
  // The samples Speak delivers for `tokens`, or for `text` when there are none.
  Speech SpeakDirectly(const std::vector<Token>& tokens, std::string_view text = {},
                       const Voice& voice = Xiaoyan()) {
    Speech speech;
    speech.rate = Synthesizer::SampleRate();
    Utterance utterance;
    utterance.text = text;
    utterance.tokens = tokens;
    utterance.voice = &voice;
    utterance.language = voice.language;
    const SynthesizerStatus status =
        Synthesizer::Speak(utterance, [&](std::span<const std::int16_t> samples) {
          speech.samples.insert(speech.samples.end(), samples.begin(), samples.end());
          return true;
        });
    EXPECT_EQ(status, SynthesizerStatus::kOk);
    return speech;
  }

  // The loudness of each 10 ms frame, as a fraction of the loudest frame's.
  static std::vector<double> FrameLevels(const Speech& speech) {
    const std::size_t frame = static_cast<std::size_t>(speech.rate) / 100;
    std::vector<double> levels;
    for (std::size_t start = 0; start + frame <= speech.samples.size(); start += frame) {
      levels.push_back(speech.RmsOf(start, start + frame));
    }
    const double loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    for (double& level : levels) {
      level = loudest > 0 ? level / loudest : 0;
    }
    return levels;
  }

  // Seconds from the first sounding frame (above a fiftieth of the loudest) to the last, so that
  // eSpeak NG's silence before and after does not count.
  static double SoundingSeconds(const Speech& speech) {
    const std::vector<double> levels = FrameLevels(speech);
    const auto sounding = [](double level) { return level > 0.02; };
    const auto first = std::find_if(levels.begin(), levels.end(), sounding);
    if (first == levels.end()) {
      return 0;
    }
    // One past the last sounding frame.
    const auto end = std::find_if(levels.rbegin(), levels.rend(), sounding).base();
    return static_cast<double>(end - first) / 100;
  }
};

// eSpeak NG's own reading of each pinyin syllable, in every tone, is what the tokens say, but
// where the engine deliberately differs: syllables eSpeak NG reads unlike their kind, and the
// interjections it gives no vowel.
TEST_F(ChineseReadingTest, EverySyllableIsSaidAsEspeakReadsItsPinyin) {
  const std::vector<std::string_view> deliberate = {"qiong", "qun", "m", "n", "hm", "hng"};
  for (const std::string_view base : chinese::PinyinSyllables()) {
    for (int tone = 1; tone <= 5; ++tone) {
      const std::string spelling = std::string(base) + std::to_string(tone);
      const std::string ours = Synthesizer::Phonemes(Tokens(spelling), Xiaoyan());
      EXPECT_EQ(SyllablesIn(ours), 1) << spelling << ": " << ours;
      if (std::find(deliberate.begin(), deliberate.end(), base) != deliberate.end() ||
          spelling == "chang4") {
        continue;
      }
      EXPECT_EQ(ours, Synthesizer::Phonemes(spelling, Xiaoyan(), Language::kMandarin)) << spelling;
    }
  }
}

TEST_F(ChineseReadingTest, WordsAreSaidAsEspeakReadsPinyinWrittenTogether) {
  for (const char* word : {"zhong1hua2ren2min2gong4he2guo2", "ma1ma5ma5", "dui4bu5qi3", "xi1an1",
                           "yin2hang2", "ma5ma1ma1ma1ma1ma1", "peng2you5"}) {
    std::string spaced;
    for (const char c : std::string_view(word)) {
      spaced.push_back(c);
      if (c >= '0' && c <= '9') {
        spaced.push_back(' ');
      }
    }
    EXPECT_EQ(Synthesizer::Phonemes(Tokens(spaced), Xiaoyan()),
              Synthesizer::Phonemes(word, Xiaoyan(), Language::kMandarin))
        << word;
  }
}

struct SentenceCase {
  const char* text;
  const char* words;
  friend void PrintTo(const SentenceCase& c, std::ostream* out) { *out << c.text; }
};

class SyllableCountTest : public ChineseReadingTest,
                          public ::testing::WithParamInterface<SentenceCase> {};

// Every syllable given is said once: eSpeak NG's dictionary says some words and then their later
// characters again (罗马 luo ma ma), the syllables never do.
TEST_P(SyllableCountTest, EverySyllableIsSaidOnce) {
  const std::vector<Token> tokens = Tokens(GetParam().words);
  int given = 0;
  for (const Token& token : tokens) {
    given += static_cast<int>(token.spoken.size());
  }
  const std::string phonemes = Synthesizer::Phonemes(tokens, Xiaoyan());
  EXPECT_EQ(SyllablesIn(phonemes), given) << phonemes;
  EXPECT_LE(given, CountHan(GetParam().text));
  std::printf("  %s: %s (characters read by eSpeak NG: %d syllables)\n", GetParam().text,
              phonemes.c_str(),
              SyllablesIn(Synthesizer::Phonemes(GetParam().text, Xiaoyan(), Language::kMandarin)));
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, SyllableCountTest,
    ::testing::Values(
        SentenceCase{"罗马", "luo2 ma3"}, SentenceCase{"董事长", "dong3 shi4 zhang3"},
        SentenceCase{"我们明天去北京。", "wo3 men5|ming2 tian1|qu4|bei3 jing1."},
        SentenceCase{"今天天气很好。", "jin1 tian1|tian1 qi4|hen2|hao3."},
        SentenceCase{"他在银行工作，", "ta1|zai4|yin2 hang2|gong1 zuo4,"},
        SentenceCase{"中华人民共和国", "zhong1 hua2 ren2 min2 gong4 he2 guo2"},
        SentenceCase{"请问洗手间在哪里？", "qing3 wen4|xi2 shou3 jian1|zai4|na2 li3."},
        SentenceCase{"长城很长。", "chang2 cheng2|hen3 chang2."},
        SentenceCase{"小朋友喜欢吃苹果。", "xiao3 peng2 you5|xi3 huan5|chi1|ping2 guo3."},
        SentenceCase{"一点儿", "yi4 dianr3"}, SentenceCase{"妈妈", "ma1 ma5"}));

// A clause longer than eSpeak NG reads at once is still read as phonemes to its end, never as
// text ("55" read as a number).
TEST_F(ChineseReadingTest, LongClausesAreSaidWhole) {
  std::string words;
  for (int i = 0; i < 150; ++i) {
    words += "zhong1 guo2|";
  }
  const std::vector<Token> tokens = Tokens(words);
  EXPECT_EQ(SyllablesIn(Synthesizer::Phonemes(tokens, Xiaoyan())), 300);
  const std::string spoken = Synthesizer::SpokenPhonemes(tokens, Xiaoyan());
  EXPECT_EQ(SyllablesIn(spoken), 300);
  EXPECT_EQ(spoken.find("w'u"), std::string::npos) << spoken;
}

TEST_F(ChineseReadingTest, RomeLastsTwoSyllablesNotThree) {
  const auto mean_seconds = [&](std::initializer_list<const char*> words) {
    double total = 0;
    for (const char* word : words) {
      total += SoundingSeconds(SpeakDirectly(Tokens(word)));
    }
    return total / static_cast<double>(words.size());
  };
  const double rome = SoundingSeconds(SpeakDirectly(Tokens("luo2 ma3")));
  const double two = mean_seconds({"zhong1 guo2", "yin2 hang2", "bei3 jing1", "yin1 yue4"});
  const double three = mean_seconds({"dong3 shi4 zhang3", "yin1 yue4 hui4", "xi2 shou3 jian1"});
  const double characters = SoundingSeconds(SpeakDirectly({}, "罗马"));
  std::printf(
      "  luo2 ma3 %.3f s; words of two syllables %.3f s, of three %.3f s; 罗马 read by "
      "eSpeak NG %.3f s\n",
      rome, two, three, characters);
  EXPECT_LT(std::abs(rome - two), std::abs(rome - three));
  EXPECT_LT(rome, characters);
}

TEST_F(ChineseReadingTest, ErhuaIsOneSyllable) {
  const std::string phonemes = Synthesizer::Phonemes(Tokens("yi4|dianr3"), Xiaoyan());
  EXPECT_EQ(SyllablesIn(phonemes), 2) << phonemes;
  EXPECT_NE(phonemes.find("iA214r"), std::string::npos) << phonemes;
  const double merged = SoundingSeconds(SpeakDirectly(Tokens("yi4 dianr3")));
  const double apart = SoundingSeconds(SpeakDirectly(Tokens("yi4 dian3 er5")));
  std::printf("  yi4 dianr3 %.3f s, yi4 dian3 er5 %.3f s\n", merged, apart);
  EXPECT_LT(merged, apart);
}

TEST_F(ChineseReadingTest, TonesAreSaidAsGiven) {
  const auto spoken_tones = [](std::string_view words) {
    return TonesOf(Synthesizer::SpokenPhonemes(Tokens(words), Xiaoyan()));
  };
  // A neutral tone after a first tone, at the pitch eSpeak NG gives it there.
  EXPECT_EQ(spoken_tones("ma1 ma5"), "55 22");
  // A third tone kept before another is not turned into a rising tone, as eSpeak NG does with
  // pinyin of its own accord; given as a rising tone, it rises.
  EXPECT_EQ(spoken_tones("ni3 hao3"), "21 214");
  EXPECT_EQ(TonesOf(Synthesizer::SpokenPhonemes("ni3hao3", Xiaoyan(), Language::kMandarin)),
            "35 214");
  EXPECT_EQ(spoken_tones("ni2 hao3"), "35 214");
  // Before another tone, a third tone is low, given or not.
  EXPECT_EQ(spoken_tones("hao3 ren2"), "21 35");
  // Across a pause nothing changes.
  EXPECT_EQ(spoken_tones("hao3,|hao3."), "214 214");
}

TEST_F(ChineseReadingTest, PausesFollowPhrasesAndSentences) {
  // The voices' echo fills a pause, so it shows as length rather than as silence.
  const double none = SoundingSeconds(SpeakDirectly(Tokens("ta1|lai2|le5")));
  const double phrase = SoundingSeconds(SpeakDirectly(Tokens("ta1,|lai2|le5")));
  const double sentence = SoundingSeconds(SpeakDirectly(Tokens("ta1.|lai2|le5")));
  std::printf("  no pause %.3f s, phrase %.3f s, sentence %.3f s\n", none, phrase, sentence);
  EXPECT_GT(phrase, none + 0.1);
  EXPECT_GT(sentence, phrase + 0.1);
}

struct CantoneseCase {
  const char* text;
  const char* jyutping;
  friend void PrintTo(const CantoneseCase& c, std::ostream* out) { *out << c.text; }
};

class CantoneseReadingTest : public ChineseReadingTest,
                             public ::testing::WithParamInterface<CantoneseCase> {};

// Where eSpeak NG reads characters as the dictionary does, their jyutping says the same phonemes.
TEST_P(CantoneseReadingTest, SaysWhatEspeakSaysForTheCharacters) {
  const std::vector<Token> tokens = Tokens(GetParam().jyutping, Language::kCantonese);
  EXPECT_EQ(Synthesizer::Phonemes(tokens, Xiaomei()),
            Synthesizer::Phonemes(GetParam().text, Xiaomei(), Language::kCantonese));
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, CantoneseReadingTest,
    ::testing::Values(CantoneseCase{"你好", "nei5 hou2"},
                      CantoneseCase{"我係香港人", "ngo5 hai6 hoeng1 gong2 jan4"},
                      CantoneseCase{"食咗飯未", "sik6 zo2 faan6 mei6"},
                      CantoneseCase{"多謝你", "do1 ze6 nei5"},
                      CantoneseCase{"今日天氣好好", "gam1 jat6 tin1 hei3 hou2 hou2"},
                      CantoneseCase{"早晨", "zou2 san4"}));

// One character for each final, and so each way of writing a vowel with its ending.
INSTANTIATE_TEST_SUITE_P(
    Finals, CantoneseReadingTest,
    ::testing::Values(
        CantoneseCase{"架", "gaa3"}, CantoneseCase{"埋", "maai4"}, CantoneseCase{"拍", "paak3"},
        CantoneseCase{"衫", "saam1"}, CantoneseCase{"但", "daan6"}, CantoneseCase{"硬", "ngaang6"},
        CantoneseCase{"答", "daap3"}, CantoneseCase{"八", "baat3"}, CantoneseCase{"搞", "gaau2"},
        CantoneseCase{"係", "hai6"}, CantoneseCase{"得", "dak1"}, CantoneseCase{"咁", "gam3"},
        CantoneseCase{"緊", "gan2"}, CantoneseCase{"等", "dang2"}, CantoneseCase{"入", "jap6"},
        CantoneseCase{"一", "jat1"}, CantoneseCase{"就", "zau6"}, CantoneseCase{"咩", "me1"},
        CantoneseCase{"隻", "zek3"}, CantoneseCase{"鏡", "geng3"}, CantoneseCase{"對", "deoi3"},
        CantoneseCase{"俊", "zeon3"}, CantoneseCase{"出", "ceot1"}, CantoneseCase{"事", "si6"},
        CantoneseCase{"的", "dik1"}, CantoneseCase{"點", "dim2"}, CantoneseCase{"邊", "bin1"},
        CantoneseCase{"整", "zing2"}, CantoneseCase{"接", "zip3"}, CantoneseCase{"熱", "jit6"},
        CantoneseCase{"叫", "giu3"}, CantoneseCase{"五", "ng5"}, CantoneseCase{"靴", "hoe1"},
        CantoneseCase{"卻", "koek3"}, CantoneseCase{"想", "soeng2"}, CantoneseCase{"再", "zoi3"},
        CantoneseCase{"學", "hok6"}, CantoneseCase{"按", "on3"}, CantoneseCase{"講", "gong2"},
        CantoneseCase{"割", "got3"}, CantoneseCase{"褲", "fu3"}, CantoneseCase{"陪", "pui4"},
        CantoneseCase{"肉", "juk6"}, CantoneseCase{"本", "bun2"}, CantoneseCase{"同", "tung4"},
        CantoneseCase{"砵", "but3"}, CantoneseCase{"住", "zyu6"}, CantoneseCase{"完", "jyun4"},
        CantoneseCase{"月", "jyut6"}, CantoneseCase{"鬼", "gwai2"}, CantoneseCase{"裙", "kwan4"},
        CantoneseCase{"傾", "king1"}, CantoneseCase{"丫", "aa1"}));

TEST_F(ChineseReadingTest, CantoneseTonesAreThoseGiven) {
  // 廣東話 with 話 in its everyday second tone, where eSpeak NG reads the sixth: the same sounds,
  // the tones given.
  const std::string ours =
      Synthesizer::Phonemes(Tokens("gwong2 dung1 waa2", Language::kCantonese), Xiaomei());
  const std::string characters = Synthesizer::Phonemes("廣東話", Xiaomei(), Language::kCantonese);
  EXPECT_EQ(WithoutTones(ours), WithoutTones(characters));
  EXPECT_EQ(TonesOf(ours), "2 1 2");
  EXPECT_GT(SoundingSeconds(
                SpeakDirectly(Tokens("gwong2 dung1 waa2", Language::kCantonese), {}, Xiaomei())),
            0.4);
}

TEST_F(ChineseReadingTest, TokensOfEveryLanguageAreSpokenByTheirVoice) {
  std::vector<Token> tokens = Tokens("wo3|xi3 huan5");
  Token python;
  python.language = Language::kEnglish;
  python.spoken = {"Python"};
  tokens.push_back(python);
  for (Token token : Tokens("bian1 cheng2.")) {
    tokens.push_back(token);
  }
  const std::string phonemes = Synthesizer::Phonemes(tokens, Xiaoyan());
  EXPECT_EQ(SyllablesIn(phonemes), 5) << phonemes;
  EXPECT_NE(phonemes.find("p'aIT"), std::string::npos) << phonemes;
  EXPECT_GT(SoundingSeconds(SpeakDirectly(tokens)), 1.0);
}

// Plain text reaches eSpeak NG as text: no command or phoneme input of its own is obeyed, even
// right after Chinese was spoken through phoneme input.
TEST_F(ChineseReadingTest, PlainTextIsNeverReadAsCommandsOrPhonemes) {
  SpeakDirectly(Tokens("ni3 hao3"));
  const std::string phonemes = Synthesizer::Phonemes("[[h@'loU]]", Henry(), Language::kEnglish);
  EXPECT_NE(phonemes, Synthesizer::Phonemes("hello", Henry(), Language::kEnglish)) << phonemes;
  EXPECT_EQ(Synthesizer::Phonemes("one\u0557two", Henry(), Language::kEnglish),
            Synthesizer::Phonemes("onetwo", Henry(), Language::kEnglish));
  EXPECT_EQ(Synthesizer::Phonemes("x \x01Vde y", Henry(), Language::kEnglish),
            Synthesizer::Phonemes("x Vde y", Henry(), Language::kEnglish));

  SpeakDirectly(Tokens("ni3 hao3"));
  // U+0001 followed by 10S would set eSpeak NG's rate to its slowest and not be said; here
  // "10S" is read as text at the usual rate.
  const double plain = SoundingSeconds(SpeakDirectly({}, "one 10S two three four", Henry()));
  const double commanded = SoundingSeconds(SpeakDirectly({},
                                                         "one \x01"
                                                         "10S two three four",
                                                         Henry()));
  std::printf("  as text %.3f s, with the command character %.3f s\n", plain, commanded);
  EXPECT_NEAR(commanded, plain, 0.05 * plain);
}

}  // namespace
}  // namespace msc::testing
