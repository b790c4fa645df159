// Tone changes of one Mandarin sentence, in passes that each build on the ones before: neutral
// tones (lexical, particles, reduplication), erhua, then 一 and 不 (which look at the tone the
// next syllable has when it is not neutral), and last third-tone sandhi (which sees the neutral
// tones and skips the merged 儿).
#include "chinese/tone_changes.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace msc::chinese {
namespace {

// Tones are numbered as in the syllables' digits; kUnknown marks a syllable without a readable
// digit, which no rule changes and which makes no rule fire on its neighbours.
constexpr int kUnknown = 0;
constexpr int kNeutral = 5;

using WordList = std::span<const std::u32string_view>;

// Words whose last syllable is neutral in everyday speech, when the dictionary did not mark it:
// common lexicalised words, nouns in 头, locatives in 上/里/面/边/头, directional complements.
// 过去 is left out on purpose: as "the past" it keeps guo4 qu4.
constexpr std::u32string_view kNeutralLastWords[] = {
    U"东西", U"时候", U"事情", U"衣服", U"朋友", U"知道", U"明白", U"先生", U"地方", U"意思",
    U"告诉", U"喜欢", U"认识", U"舒服", U"漂亮", U"清楚", U"休息", U"关系", U"客气", U"麻烦",
    U"消息", U"眼睛", U"头发", U"豆腐", U"月亮", U"太阳", U"名字", U"学生", U"师傅", U"姑娘",
    U"丈夫", U"打算", U"收拾", U"商量", U"热闹", U"暖和", U"聪明", U"干净", U"便宜", U"葡萄",
    U"萝卜", U"钥匙", U"尾巴", U"嘴巴", U"觉得", U"记得", U"认得", U"晓得", U"显得", U"答应",
    U"咳嗽", U"多少", U"谢谢", U"早上", U"晚上", U"上面", U"里面", U"外面", U"前面", U"后面",
    U"下面", U"上边", U"里边", U"外边", U"前边", U"后边", U"下边", U"上头", U"里头", U"外头",
    U"前头", U"后头", U"石头", U"木头", U"舌头", U"骨头", U"馒头", U"枕头", U"码头", U"念头",
    U"指头", U"拳头", U"丫头", U"跟头", U"罐头", U"锄头", U"这里", U"那里", U"哪里", U"家里",
    U"心里", U"手里", U"屋里", U"夜里", U"地上", U"身上", U"天上", U"路上", U"脸上", U"头上",
    U"起来", U"出来", U"进来", U"回来", U"过来", U"上来", U"下来", U"出去", U"进去", U"回去",
    U"上去", U"下去",
};

// Reduplicated kinship terms and other reduplicated nouns said with a neutral second syllable;
// a third tone before that syllable stays a third tone (姐姐 jie3 jie5, 奶奶 nai3 nai5).
constexpr std::u32string_view kReduplicatedNouns[] = {
    U"妈妈", U"爸爸", U"哥哥", U"姐姐", U"弟弟", U"妹妹", U"爷爷", U"奶奶", U"叔叔",
    U"舅舅", U"姑姑", U"婆婆", U"公公", U"伯伯", U"姥姥", U"嫂嫂", U"婶婶", U"宝宝",
    U"娃娃", U"星星", U"猩猩", U"太太", U"娘娘", U"蝈蝈", U"蛐蛐", U"狒狒",
};

// Endings in 子 where 子 is a morpheme of its own and keeps zi3: philosophers, particles of
// physics, people, seeds and kernels, family relations.
constexpr std::u32string_view kFullZiEndings[] = {
    U"孔子", U"孟子", U"老子", U"庄子", U"荀子", U"墨子", U"韩非子", U"朱子", U"原子", U"电子",
    U"分子", U"质子", U"中子", U"离子", U"粒子", U"量子", U"光子",   U"因子", U"君子", U"男子",
    U"女子", U"赤子", U"游子", U"学子", U"才子", U"天子", U"太子",   U"王子", U"公子", U"弟子",
    U"夫子", U"卵子", U"精子", U"孢子", U"瓜子", U"莲子", U"棋子",   U"松子", U"童子", U"臣子",
    U"世子", U"长子", U"次子", U"独子", U"父子", U"母子", U"孝子",   U"浪子", U"骄子", U"诸子",
};

// Endings in 儿 where 儿 means a child or a person and keeps its own syllable.
constexpr std::u32string_view kFullErEndings[] = {
    U"女儿",   U"婴儿",   U"健儿",   U"孤儿",   U"幼儿",   U"胎儿",   U"宠儿",   U"男儿",
    U"弃儿",   U"孙儿",   U"侄儿",   U"育儿",   U"乳儿",   U"少儿",   U"新生儿", U"早产儿",
    U"混血儿", U"幸运儿", U"弄潮儿", U"宁馨儿", U"低能儿", U"畸形儿",
};

// Words in which a final 一 is not a number but "the one", read by the next syllable's tone
// (同一个 tong2 yi2 ge4).
constexpr std::u32string_view kDeterminerOnes[] = {
    U"同一", U"这一", U"那一", U"每一", U"另一", U"哪一", U"任一",
};

// Monosyllabic verbs whose reduplication is said with a neutral copy ("try doing", 看看, 想想).
// A list rather than the tag: the dictionary tags adverbs and descriptive doubles as verbs too
// (处处, 整整, 满满, 死死), and those keep both tones.
constexpr std::u32string_view kTentativeVerbs =
    U"看想试听说谈走聊问等坐尝歇玩逛转找写读练学洗擦摸拍帮算查猜换讲做闻瞧望笑见抱敲翻扫修改"
    U"搞劝陪送跑跳躺睡晒弄拿收放理揉捏捶挑管";

// Verbs after which a 过 in the same word is the aspect particle (去过, 看过, 听说过); other
// words in 过 (经过, 通过, 不过, 难过, 错过, 走过) keep guo4.
constexpr std::u32string_view kAspectVerbs =
    U"去来看吃见听说做用玩住学到写读喝坐买想试干问找当有讲谈唱教爱打碰";
// Verbs that take another verb rather than an aspect particle: 要过马路 keeps guo4.
constexpr std::u32string_view kModalVerbs[] = {
    U"要", U"想", U"能",   U"会",   U"可以", U"应该", U"愿意", U"敢",
    U"该", U"得", U"必须", U"需要", U"准备", U"打算", U"开始",
};
// Results and directions after 不 in a potential complement written as three words (看 不 懂).
constexpr std::u32string_view kComplements = U"见到懂动完起住开清及掉惯出透成着";
// Sentence-final particles read neutral when they follow a word of their clause.
constexpr std::u32string_view kModalParticles = U"啊呀啦嘛呗哇喽咯哟嘞";
// Modifiers that make a three-syllable word [A][BC] (小老虎, 老保姆), and heads that make it
// [AB][C] whatever its first character (小组长, 展览馆).
constexpr std::u32string_view kLeadingModifiers = U"小老好纸很母";
constexpr std::u32string_view kTrailingHeads = U"长馆场者法所语品表党厂";

bool Contains(WordList list, std::u32string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool Contains(std::u32string_view characters, char32_t c) {
  return c != 0 && characters.find(c) != std::u32string_view::npos;
}

bool EndsWithAny(WordList list, std::u32string_view word) {
  return std::any_of(list.begin(), list.end(),
                     [word](std::u32string_view ending) { return word.ends_with(ending); });
}

bool TagStartsWith(std::string_view tag, std::string_view prefix) {
  return tag.starts_with(prefix);
}

// Numerals that make a neighbouring 一 part of a number (十一, 一百零一, 第一).
bool IsNumeral(char32_t c) {
  return Contains(U"零〇一二三四五六七八九十百千万亿两", c);
}
// Numerals after which 一 is counted (一二三, 一九八四, 一十); not 两 (一两个 yi4 liang3).
bool IsDigitNumeral(char32_t c) {
  return Contains(U"零〇一二三四五六七八九十", c);
}
// Units of large numbers: 一 before them changes its tone even inside a number (两万一千).
bool IsLargeUnit(char32_t c) {
  return Contains(U"百千万亿", c);
}

// The tone that characters often given as neutral have when they are not, for 一 and 不 before
// them (一个 yi2 ge5, 不过 bu2 guo5) and for the third tone before 姐, 以, 里 (小姐, 可以, 哪里).
int ToneBeforeNeutral(char32_t c) {
  switch (c) {
    case U'个':
    case U'下':
    case U'上':
    case U'会':
    case U'过':
    case U'去':
    case U'样':
      return 4;
    case U'来':
    case U'头':
    case U'们':
      return 2;
    case U'些':
      return 1;
    case U'里':
    case U'姐':
    case U'以':
    case U'起':
    case U'点':
    case U'鼠':
    case U'子':
      return 3;
    default:
      return kUnknown;
  }
}

struct Syllable {
  std::size_t word = 0;
  std::size_t index = 0;   // position in its word
  char32_t character = 0;  // 0 when the word's characters and syllables do not line up
  std::string_view base;   // the letters before the tone digit
  int citation = kUnknown;
  // The tone the syllable has when it is not said neutral: its citation tone, or for a neutral
  // citation the tone of the syllable it reduplicates or of its character (ToneBeforeNeutral).
  int underlying = kUnknown;
  int tone = kUnknown;  // the spoken tone
  // When neutral with an underlying third tone, the third tone before it becomes a second tone
  // (想想 xiang2 xiang5, 小姐 xiao2 jie5); not in kinship terms or before the suffix 子.
  bool raises_third = true;
  bool merged = false;  // an erhua 儿, said as part of the syllable before it
  bool rhotic = false;  // takes in the 儿 after it
};

// The letters and tone of a syllable such as "zhuang1": lower-case letters, then a digit 1-5.
bool ParseSyllable(std::string_view text, Syllable& syllable) {
  if (text.size() < 2 || text.back() < '1' || text.back() > '5') {
    return false;
  }
  const std::string_view letters = text.substr(0, text.size() - 1);
  if (!std::all_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return false;
  }
  syllable.base = letters;
  syllable.citation = text.back() - '0';
  syllable.tone = syllable.citation;
  syllable.underlying = syllable.citation == kNeutral ? kUnknown : syllable.citation;
  return true;
}

// The order in which third-tone sandhi applies across a boundary between two syllables: the
// innermost structure first, so that 展览馆 ([展览]馆) gives 2 2 3 and 小老虎 (小[老虎]) 3 2 3.
enum Level : unsigned char {
  kInPair,        // inside a word: the two syllables of a foot
  kJoinsPair,     // inside a word: a lone syllable and the foot it belongs to
  kBetweenPairs,  // inside a long word: between its feet
  kClitic,        // a neutral monosyllable and the word it leans on (好了, 桌子上)
  kMonoPair,      // two monosyllabic words paired from the left (我很, 你好)
  kLeans,         // a lone monosyllabic word and its neighbour (我很|好, 小|老虎)
  kInClause,      // any other two neighbours in one clause
  kLevelCount,
  kNoSandhi = kLevelCount,  // a clause mark lies between them
};

class SentenceTones {
 public:
  explicit SentenceTones(std::span<const WordForTones> words) : words_(words) {}

  std::vector<std::vector<std::string>> Run() {
    Parse();
    MarkNeutralTones();
    MergeErhua();
    ListSpokenSyllables();
    ChangeOneAndNot();
    ThirdToneSandhi();
    return Spell();
  }

 private:
  // --- The syllables of the sentence -------------------------------------------------------

  void Parse() {
    word_begin_.reserve(words_.size() + 1);
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const WordForTones& word = words_[w];
      const bool aligned = word.text.size() == word.syllables.size();
      word_begin_.push_back(syllables_.size());
      for (std::size_t i = 0; i < word.syllables.size(); ++i) {
        Syllable syllable;
        syllable.word = w;
        syllable.index = i;
        syllable.character = aligned ? word.text[i] : 0;
        syllable.raises_third = syllable.character != U'子';
        ParseSyllable(word.syllables[i], syllable);
        if (syllable.citation == kNeutral) {
          syllable.underlying = UnderlyingOfNeutral(syllable);
        }
        syllables_.push_back(syllable);
      }
    }
    word_begin_.push_back(syllables_.size());
  }

  // The tone a neutral citation syllable has when stressed: that of the syllable it repeats
  // (妈妈 ma1 ma5, 想想 xiang3 xiang5), else its character's usual one.
  int UnderlyingOfNeutral(const Syllable& syllable) const {
    if (syllable.index > 0) {
      const Syllable& before = syllables_.back();
      if (before.base == syllable.base && before.character == syllable.character &&
          before.underlying != kUnknown) {
        return before.underlying;
      }
    }
    return ToneBeforeNeutral(syllable.character);
  }

  std::size_t Length(std::size_t w) const { return word_begin_[w + 1] - word_begin_[w]; }
  Syllable& SyllableOf(std::size_t w, std::size_t i) { return syllables_[word_begin_[w] + i]; }
  bool Aligned(std::size_t w) const {
    return words_[w].text.size() == words_[w].syllables.size() && Length(w) > 0;
  }
  // The neighbouring words in the same clause, if any.
  const WordForTones* WordBefore(std::size_t w) const {
    return w > 0 && !words_[w - 1].phrase_ends_after ? &words_[w - 1] : nullptr;
  }
  const WordForTones* WordAfter(std::size_t w) const {
    return w + 1 < words_.size() && !words_[w].phrase_ends_after ? &words_[w + 1] : nullptr;
  }

  static void Neutralise(Syllable& syllable, bool raises_third = true) {
    if (syllable.citation == kUnknown) {
      return;
    }
    syllable.tone = kNeutral;
    syllable.raises_third = raises_third && syllable.character != U'子';
  }

  // --- Neutral tones -----------------------------------------------------------------------

  void MarkNeutralTones() {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      if (!Aligned(w)) {
        continue;
      }
      const std::u32string_view text = words_[w].text;
      const std::size_t n = text.size();
      if (Contains(kNeutralLastWords, text)) {
        Neutralise(SyllableOf(w, n - 1));
      }
      if (n >= 2 && Contains(kReduplicatedNouns, text.substr(n - 2))) {
        Neutralise(SyllableOf(w, n - 1), false);
      }
      if (n == 2 && text[0] == text[1] && IsTentativeVerb(words_[w])) {
        Neutralise(SyllableOf(w, 1));  // 看看, 想想, 试试
      }
      if (n >= 2 && text[n - 1] == U'子' && IsNounSuffixZi(words_[w])) {
        Neutralise(SyllableOf(w, n - 1), false);
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (IsNeutralParticle(w, i)) {
          Neutralise(SyllableOf(w, i));
        }
      }
      // A monosyllabic verb said twice as two words: 看 看.
      const WordForTones* before = WordBefore(w);
      if (n == 1 && before != nullptr && before->text == text && before->syllables.size() == 1 &&
          IsTentativeVerb(*before)) {
        Neutralise(SyllableOf(w, 0));
      }
      // A disyllabic verb said twice, ABAB: each B is neutral (研究研究, 休息 休息); not the
      // doubles of adjectives (雪白雪白).
      const bool is_verb = TagStartsWith(words_[w].tag, "v");
      if (n == 4 && text[0] == text[2] && text[1] == text[3] && text[0] != text[1] && is_verb) {
        Neutralise(SyllableOf(w, 1));
        Neutralise(SyllableOf(w, 3));
      }
      if (n == 2 && text[0] != text[1] && before != nullptr && before->text == text &&
          before->syllables.size() == 2 && TagStartsWith(before->tag, "v")) {
        Neutralise(SyllableOf(w - 1, 1));
        Neutralise(SyllableOf(w, 1));
      }
    }
  }

  // A verb of kTentativeVerbs, tagged as a verb or not tagged (等等 "and so on" is a particle).
  static bool IsTentativeVerb(const WordForTones& word) {
    return !word.text.empty() && Contains(kTentativeVerbs, word.text[0]) &&
           (word.tag.empty() || TagStartsWith(word.tag, "v"));
  }

  // 子 as the suffix of a common noun (桌子, 椅子, 小伙子); names and the words of
  // kFullZiEndings keep zi3 (孔子, 原子, 电子, 分子).
  static bool IsNounSuffixZi(const WordForTones& word) {
    const bool proper_noun = TagStartsWith(word.tag, "nr") || TagStartsWith(word.tag, "ns") ||
                             TagStartsWith(word.tag, "nt") || TagStartsWith(word.tag, "nz");
    return !proper_noun && !EndsWithAny(kFullZiEndings, word.text);
  }

  bool IsNeutralParticle(std::size_t w, std::size_t i) {
    const WordForTones& word = words_[w];
    const Syllable& syllable = SyllableOf(w, i);
    const std::size_t n = word.text.size();
    const std::string_view base = syllable.base;
    const bool alone = n == 1;
    const bool last = i + 1 == n;
    switch (syllable.character) {
      case U'的':
      case U'地':
        return base == "de";  // the structural particles; 的确 di2, 土地 di4 keep their tones
      case U'了':
        return base == "le";  // 了解 liao3 keeps its tone
      case U'着':
        return base == "zhe";  // 着急 zhao2, 着陆 zhuo2 keep theirs
      case U'们':
        return base == "men" && (i > 0 || alone);
      case U'么':
        return base == "me";
      case U'吗':
        return base == "ma" && last && word.text != U"干吗";
      case U'呢':
        return base == "ne" && alone;
      case U'吧':
        return base == "ba" && alone;
      case U'得':
        return base == "de" && alone && IsStructuralDe(w);
      case U'过':
        return base == "guo" && IsAspectGuo(w, i);
      case U'上':
      case U'里':
        return alone && (base == "shang" || base == "li") && IsPostposition(w);
      default:
        return alone && Contains(kModalParticles, syllable.character) && WordBefore(w) != nullptr;
    }
  }

  // 得 between a verb or adjective and its complement (跑得快); not 得 "to get" before 了
  // (得了第一).
  bool IsStructuralDe(std::size_t w) const {
    const std::string_view tag = words_[w].tag;
    const WordForTones* before = WordBefore(w);
    const WordForTones* after = WordAfter(w);
    return (tag == "ud" || tag.empty()) && before != nullptr &&
           (TagStartsWith(before->tag, "v") || TagStartsWith(before->tag, "a")) &&
           (after == nullptr || after->text != U"了");
  }

  // 过 as the aspect particle: 去过 in one word, or 过 on its own after a verb (看 过), but not
  // after a modal verb (要 过 马路) and not in words such as 经过, 通过, 不过.
  bool IsAspectGuo(std::size_t w, std::size_t i) const {
    const WordForTones& word = words_[w];
    if (word.text.size() > 1) {
      return i + 1 == word.text.size() && i > 0 && Contains(kAspectVerbs, word.text[i - 1]);
    }
    const WordForTones* before = WordBefore(w);
    return before != nullptr && TagStartsWith(before->tag, "v") &&
           !Contains(kModalVerbs, before->text);
  }

  // 上 and 里 after a noun, as in 桌子上, 房间里; not 上 before a noun (学生 上 车).
  bool IsPostposition(std::size_t w) const {
    const std::string_view tag = words_[w].tag;
    const WordForTones* before = WordBefore(w);
    const WordForTones* after = WordAfter(w);
    return (tag == "f" || tag.empty()) && before != nullptr &&
           (TagStartsWith(before->tag, "n") || before->tag == "s") &&
           (after == nullptr || !TagStartsWith(after->tag, "n"));
  }

  // --- Erhua -------------------------------------------------------------------------------

  // A final 儿 of a word of two or more characters is the diminutive suffix and merges into the
  // syllable before it, except where it means a child or a person (女儿, 婴儿, 孩儿) and in
  // names.
  void MergeErhua() {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const WordForTones& word = words_[w];
      const std::size_t n = word.text.size();
      if (!Aligned(w) || n < 2 || word.text.back() != U'儿' || TagStartsWith(word.tag, "nr") ||
          word.text == U"孩儿" || EndsWithAny(kFullErEndings, word.text)) {
        continue;
      }
      Syllable& er = SyllableOf(w, n - 1);
      Syllable& before = SyllableOf(w, n - 2);
      // A syllable that already ends in r (二 er4) takes no second one.
      if ((er.base != "er" && er.base != "r") || before.citation == kUnknown ||
          before.base.ends_with('r')) {
        continue;
      }
      er.merged = true;
      before.rhotic = true;
    }
  }

  // --- The spoken syllables in order -------------------------------------------------------

  void ListSpokenSyllables() {
    spoken_.reserve(syllables_.size());
    word_spoken_begin_.reserve(words_.size() + 1);
    bool clause_mark = true;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      word_spoken_begin_.push_back(spoken_.size());
      for (std::size_t s = word_begin_[w]; s < word_begin_[w + 1]; ++s) {
        if (!syllables_[s].merged) {
          spoken_.push_back(s);
          starts_clause_.push_back(clause_mark);
          clause_mark = false;
        }
      }
      clause_mark = clause_mark || words_[w].phrase_ends_after;
    }
    word_spoken_begin_.push_back(spoken_.size());
  }

  Syllable& Spoken(std::size_t p) { return syllables_[spoken_[p]]; }
  const Syllable& Spoken(std::size_t p) const { return syllables_[spoken_[p]]; }
  std::optional<std::size_t> Before(std::size_t p) const {
    return p > 0 && !starts_clause_[p] ? std::optional(p - 1) : std::nullopt;
  }
  std::optional<std::size_t> After(std::size_t p) const {
    return p + 1 < spoken_.size() && !starts_clause_[p + 1] ? std::optional(p + 1) : std::nullopt;
  }
  char32_t CharacterAt(std::optional<std::size_t> p) const { return p ? Spoken(*p).character : 0; }

  // --- 一 and 不 ---------------------------------------------------------------------------

  void ChangeOneAndNot() {
    for (std::size_t p = 0; p < spoken_.size(); ++p) {
      Syllable& syllable = Spoken(p);
      if (syllable.citation == kUnknown) {
        continue;
      }
      if (syllable.character == U'一' && syllable.base == "yi") {
        syllable.tone = ToneOfOne(p);
      } else if (syllable.character == U'不' && syllable.base == "bu") {
        syllable.tone = ToneOfNot(p);
      }
    }
  }

  int ToneOfOne(std::size_t p) const {
    const Syllable& one = Spoken(p);
    const WordForTones& word = words_[one.word];
    if (word.digit_by_digit) {
      return one.citation;
    }
    const std::optional<std::size_t> before = Before(p);
    const std::optional<std::size_t> after = After(p);
    if (!after) {
      return 1;  // at the end of a phrase: 始终如一, 我要一。
    }
    const Syllable& next = Spoken(*after);
    if (next.citation == kUnknown) {
      return one.citation;
    }
    if (word.rewritten && one.index + 1 == word.text.size() && words_[next.word].rewritten) {
      return 1;  // a number alone before a symbol said: 1:0 一比零, 1 < 2
    }
    if (IsLargeUnit(next.character)) {
      return next.underlying == 4 ? 2 : 4;  // 一百 yi4, 一万 yi2, also inside 两万一千
    }
    const char32_t previous = CharacterAt(before);
    if (previous == U'第' || IsNumeral(previous) || IsDigitNumeral(next.character) ||
        next.character == U'月' || next.character == U'号') {
      return 1;  // a number or its digits: 第一, 十一, 一二三, 一月, 一号
    }
    const std::size_t length = word.text.size();
    if (length >= 2 && one.index + 1 == length && !Contains(kDeterminerOnes, word.text)) {
      return 1;  // 统一, 唯一, 万一, 之一, 星期一
    }
    if (previous != 0 && previous == next.character && IsReduplicatedVerb(*before)) {
      return kNeutral;  // 看一看
    }
    return next.underlying == 4 ? 2 : 4;  // a neutral next syllable of unknown tone counts as not 4
  }

  // The verb of "A一A": not a measure word or noun counted twice (一天一天).
  bool IsReduplicatedVerb(std::size_t p) const {
    const std::string_view tag = words_[Spoken(p).word].tag;
    return CharacterAt(Before(p)) != U'一' && !TagStartsWith(tag, "m") &&
           !TagStartsWith(tag, "q") && !TagStartsWith(tag, "n") && !TagStartsWith(tag, "t");
  }

  int ToneOfNot(std::size_t p) const {
    const Syllable& bu = Spoken(p);
    const std::optional<std::size_t> after = After(p);
    if (!after) {
      return 4;
    }
    const Syllable& next = Spoken(*after);
    if (next.citation == kUnknown) {
      return bu.citation;
    }
    const std::optional<std::size_t> before = Before(p);
    if (before && Spoken(*before).character != 0 && Spoken(*before).character == next.character) {
      return kNeutral;  // A-不-A questions: 是不是, 好不好, 喜不喜欢
    }
    if (IsInPotentialComplement(bu, before, next)) {
      return kNeutral;
    }
    return next.underlying == 4 ? 2 : 4;
  }

  // 不 between a verb and its result in one word (看不见, 对不起, 差不多; not 三不管), or as
  // three words of one syllable each (看 不 懂).
  bool IsInPotentialComplement(const Syllable& bu, std::optional<std::size_t> before,
                               const Syllable& next) const {
    const WordForTones& word = words_[bu.word];
    if (word.text.size() == 3) {
      const std::string_view tag = word.tag;
      return bu.index == 1 && !IsNumeral(word.text[0]) &&
             (tag.empty() || TagStartsWith(tag, "v") || TagStartsWith(tag, "l") ||
              TagStartsWith(tag, "a") || TagStartsWith(tag, "d") || TagStartsWith(tag, "i"));
    }
    if (word.text.size() != 1 || !before) {
      return false;
    }
    const WordForTones& verb = words_[Spoken(*before).word];
    const WordForTones& result = words_[next.word];
    return verb.text.size() == 1 && TagStartsWith(verb.tag, "v") && result.text.size() == 1 &&
           Contains(kComplements, next.character);
  }

  // --- Third-tone sandhi -------------------------------------------------------------------

  // A third tone before another third tone becomes a second tone, level by level from the
  // innermost (see Level), left to right within a level. Each boundary is visited once per
  // level, so the pass is linear however long a run of third tones is.
  void ThirdToneSandhi() {
    if (spoken_.size() < 2) {
      return;
    }
    levels_.assign(spoken_.size() - 1, kNoSandhi);
    AssignWordLevels();
    AssignClauseLevels();
    for (unsigned char level = 0; level < kLevelCount; ++level) {
      for (std::size_t p = 0; p + 1 < spoken_.size(); ++p) {
        if (levels_[p] == level && Spoken(p).tone == 3 && ActsAsThird(Spoken(p + 1))) {
          Spoken(p).tone = 2;
        }
      }
    }
  }

  static bool ActsAsThird(const Syllable& syllable) {
    return syllable.tone == 3 ||
           (syllable.tone == kNeutral && syllable.underlying == 3 && syllable.raises_third);
  }

  // Inside a word: feet of two syllables from the left; a three-syllable word is [AB][C] unless
  // it begins with a modifier of kLeadingModifiers and does not end in a head of kTrailingHeads,
  // or is a name (surname and given name); an odd last syllable joins the foot before it.
  void AssignWordLevels() {
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const std::size_t begin = word_spoken_begin_[w];
      const std::size_t m = word_spoken_begin_[w + 1] - begin;
      if (m == 3) {
        const bool one_plus_two = TagStartsWith(words_[w].tag, "nr") ||
                                  (Contains(kLeadingModifiers, Spoken(begin).character) &&
                                   !Contains(kTrailingHeads, Spoken(begin + 2).character));
        levels_[begin] = one_plus_two ? kJoinsPair : kInPair;
        levels_[begin + 1] = one_plus_two ? kInPair : kJoinsPair;
        continue;
      }
      for (std::size_t k = 0; k + 1 < m; ++k) {
        levels_[begin + k] = k % 2 == 0 ? kInPair : kBetweenPairs;
      }
      if (m >= 5 && m % 2 == 1) {
        levels_[begin + m - 2] = kJoinsPair;
      }
    }
  }

  // Between words, clause by clause. A word of one neutral syllable leans on the word before it
  // (a unit with it); monosyllabic units are paired from the left, and a lone one leans on the
  // unit after it, or at the end of its clause on the one before.
  void AssignClauseLevels() {
    std::vector<Unit> units;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const std::size_t begin = word_spoken_begin_[w];
      const std::size_t end = word_spoken_begin_[w + 1];
      if (begin == end) {
        continue;  // a word without syllables neither joins nor separates its neighbours
      }
      if (starts_clause_[begin]) {
        AssignUnitLevels(units);
        units.clear();
      }
      if (!units.empty() && end - begin == 1 && Spoken(begin).tone == kNeutral) {
        levels_[begin - 1] = kClitic;
        units.back().end = end;
      } else {
        units.push_back({begin, end});
      }
    }
    AssignUnitLevels(units);
  }

  struct Unit {
    std::size_t begin;  // spoken syllables [begin, end)
    std::size_t end;
  };

  void AssignUnitLevels(const std::vector<Unit>& units) {
    // The boundary after unit i is levels_[units[i].end - 1].
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
      levels_[units[i].end - 1] = kInClause;
    }
    std::size_t i = 0;
    while (i < units.size()) {
      if (units[i].end - units[i].begin != 1) {
        ++i;
        continue;
      }
      std::size_t run_end = i;
      while (run_end < units.size() && units[run_end].end - units[run_end].begin == 1) {
        ++run_end;
      }
      const std::size_t run = run_end - i;
      if (run == 1) {
        if (run_end < units.size()) {
          levels_[units[i].end - 1] = kLeans;
        } else if (i > 0) {
          levels_[units[i - 1].end - 1] = kLeans;
        }
      } else {
        for (std::size_t k = i; k + 1 < run_end; k += 2) {
          levels_[units[k].end - 1] = kMonoPair;
        }
        if (run % 2 == 1) {
          levels_[units[run_end - 2].end - 1] = kLeans;
        }
      }
      i = run_end;
    }
  }

  // --- Spelling ----------------------------------------------------------------------------

  std::vector<std::vector<std::string>> Spell() const {
    std::vector<std::vector<std::string>> spoken(words_.size());
    for (std::size_t w = 0; w < words_.size(); ++w) {
      spoken[w].reserve(Length(w));
      for (std::size_t s = word_begin_[w]; s < word_begin_[w + 1]; ++s) {
        const Syllable& syllable = syllables_[s];
        if (syllable.merged) {
          continue;
        }
        if (syllable.citation == kUnknown) {
          spoken[w].push_back(words_[w].syllables[syllable.index]);
          continue;
        }
        std::string text(syllable.base);
        if (syllable.rhotic) {
          text += 'r';
        }
        text += static_cast<char>('0' + syllable.tone);
        spoken[w].push_back(std::move(text));
      }
    }
    return spoken;
  }

  std::span<const WordForTones> words_;
  std::vector<Syllable> syllables_;             // every citation syllable, word after word
  std::vector<std::size_t> word_begin_;         // each word's first syllable; one past the last
  std::vector<std::size_t> spoken_;             // the syllables not merged into another
  std::vector<bool> starts_clause_;             // per spoken syllable: a clause mark comes before
  std::vector<std::size_t> word_spoken_begin_;  // each word's first spoken syllable
  std::vector<unsigned char> levels_;           // per boundary after a spoken syllable
};

}  // namespace

std::vector<std::vector<std::string>> SpokenSyllables(std::span<const WordForTones> sentence) {
  return SentenceTones(sentence).Run();
}

}  // namespace msc::chinese
