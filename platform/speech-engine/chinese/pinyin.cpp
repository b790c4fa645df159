/*
 * Reads written pinyin into syllables from one sorted inventory, accepting tone marks, tone
 * digits, ü written as v, u: or ü, erhua, and apostrophes or spaces between syllables.
 * PinyinReader takes the text one code point at a time and gathers letters into a run. At each
 * tone digit, separator or the end of the text, EndRun cuts the run into inventory syllables and
 * gives them tones. Two flags carry over from one run to the next so that a lone r after a digit
 * becomes erhua. ParsePinyinSyllable reads one spelling in the inventory's own form, the form that
 * Spelling writes.
 */
#include "chinese/pinyin.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/unicode.h"

namespace msc::chinese {
namespace {

using text::CodePoint;
using text::Quoted;
using text::ReadUtf8;

// Must stay sorted in byte order without duplicates, because FindBase and ParsePinyinSyllable
// search it with std::lower_bound. ü is written v (lv, nve).
constexpr std::array<std::string_view, 418> kSyllables = {
    "a",     "ai",     "an",    "ang",   "ao",    "ba",     "bai",    "ban",   "bang",  "bao",
    "bei",   "ben",    "beng",  "bi",    "bian",  "biao",   "bie",    "bin",   "bing",  "bo",
    "bu",    "ca",     "cai",   "can",   "cang",  "cao",    "ce",     "cei",   "cen",   "ceng",
    "cha",   "chai",   "chan",  "chang", "chao",  "che",    "chen",   "cheng", "chi",   "chong",
    "chou",  "chu",    "chua",  "chuai", "chuan", "chuang", "chui",   "chun",  "chuo",  "ci",
    "cong",  "cou",    "cu",    "cuan",  "cui",   "cun",    "cuo",    "da",    "dai",   "dan",
    "dang",  "dao",    "de",    "dei",   "den",   "deng",   "di",     "dia",   "dian",  "diao",
    "die",   "ding",   "diu",   "dong",  "dou",   "du",     "duan",   "dui",   "dun",   "duo",
    "e",     "ei",     "en",    "eng",   "er",    "fa",     "fan",    "fang",  "fei",   "fen",
    "feng",  "fo",     "fou",   "fu",    "ga",    "gai",    "gan",    "gang",  "gao",   "ge",
    "gei",   "gen",    "geng",  "gong",  "gou",   "gu",     "gua",    "guai",  "guan",  "guang",
    "gui",   "gun",    "guo",   "ha",    "hai",   "han",    "hang",   "hao",   "he",    "hei",
    "hen",   "heng",   "hm",    "hng",   "hong",  "hou",    "hu",     "hua",   "huai",  "huan",
    "huang", "hui",    "hun",   "huo",   "ji",    "jia",    "jian",   "jiang", "jiao",  "jie",
    "jin",   "jing",   "jiong", "jiu",   "ju",    "juan",   "jue",    "jun",   "ka",    "kai",
    "kan",   "kang",   "kao",   "ke",    "kei",   "ken",    "keng",   "kong",  "kou",   "ku",
    "kua",   "kuai",   "kuan",  "kuang", "kui",   "kun",    "kuo",    "la",    "lai",   "lan",
    "lang",  "lao",    "le",    "lei",   "leng",  "li",     "lia",    "lian",  "liang", "liao",
    "lie",   "lin",    "ling",  "liu",   "lo",    "long",   "lou",    "lu",    "luan",  "lun",
    "luo",   "lv",     "lve",   "m",     "ma",    "mai",    "man",    "mang",  "mao",   "me",
    "mei",   "men",    "meng",  "mi",    "mian",  "miao",   "mie",    "min",   "ming",  "miu",
    "mo",    "mou",    "mu",    "n",     "na",    "nai",    "nan",    "nang",  "nao",   "ne",
    "nei",   "nen",    "neng",  "ng",    "ni",    "nian",   "niang",  "niao",  "nie",   "nin",
    "ning",  "niu",    "nong",  "nou",   "nu",    "nuan",   "nun",    "nuo",   "nv",    "nve",
    "o",     "ou",     "pa",    "pai",   "pan",   "pang",   "pao",    "pei",   "pen",   "peng",
    "pi",    "pian",   "piao",  "pie",   "pin",   "ping",   "po",     "pou",   "pu",    "qi",
    "qia",   "qian",   "qiang", "qiao",  "qie",   "qin",    "qing",   "qiong", "qiu",   "qu",
    "quan",  "que",    "qun",   "ran",   "rang",  "rao",    "re",     "ren",   "reng",  "ri",
    "rong",  "rou",    "ru",    "rua",   "ruan",  "rui",    "run",    "ruo",   "sa",    "sai",
    "san",   "sang",   "sao",   "se",    "sen",   "seng",   "sha",    "shai",  "shan",  "shang",
    "shao",  "she",    "shei",  "shen",  "sheng", "shi",    "shou",   "shu",   "shua",  "shuai",
    "shuan", "shuang", "shui",  "shun",  "shuo",  "si",     "song",   "sou",   "su",    "suan",
    "sui",   "sun",    "suo",   "ta",    "tai",   "tan",    "tang",   "tao",   "te",    "tei",
    "teng",  "ti",     "tian",  "tiao",  "tie",   "ting",   "tong",   "tou",   "tu",    "tuan",
    "tui",   "tun",    "tuo",   "wa",    "wai",   "wan",    "wang",   "wei",   "wen",   "weng",
    "wo",    "wu",     "xi",    "xia",   "xian",  "xiang",  "xiao",   "xie",   "xin",   "xing",
    "xiong", "xiu",    "xu",    "xuan",  "xue",   "xun",    "ya",     "yan",   "yang",  "yao",
    "ye",    "yi",     "yin",   "ying",  "yo",    "yong",   "you",    "yu",    "yuan",  "yue",
    "yun",   "za",     "zai",   "zan",   "zang",  "zao",    "ze",     "zei",   "zen",   "zeng",
    "zha",   "zhai",   "zhan",  "zhang", "zhao",  "zhe",    "zhei",   "zhen",  "zheng", "zhi",
    "zhong", "zhou",   "zhu",   "zhua",  "zhuai", "zhuan",  "zhuang", "zhui",  "zhun",  "zhuo",
    "zi",    "zong",   "zou",   "zu",    "zuan",  "zui",    "zun",    "zuo",
};

// Spellings that people write for a syllable of the inventory: ü after j, q, x and y written
// as v or ü, and üe after l and n written ue.
struct Alias {
  std::string_view written;
  std::string_view syllable;
};
// Searched linearly, and only after a direct lookup in kSyllables misses.
constexpr std::array<Alias, 18> kAliases = {{
    {"jv", "ju"},
    {"jvan", "juan"},
    {"jve", "jue"},
    {"jvn", "jun"},
    {"lue", "lve"},
    {"nue", "nve"},
    {"qv", "qu"},
    {"qvan", "quan"},
    {"qve", "que"},
    {"qvn", "qun"},
    {"xv", "xu"},
    {"xvan", "xuan"},
    {"xve", "xue"},
    {"xvn", "xun"},
    {"yv", "yu"},
    {"yvan", "yuan"},
    {"yve", "yue"},
    {"yvn", "yun"},
}};

// The longest syllable spelling with erhua: "zhuangr".
constexpr std::size_t kLongestPiece = 7;

// Returns the view held in kSyllables rather than `letters`, so the result outlives the input
// buffer. An alias resolves through a second lookup of its target: "jvan" gives "juan".
std::optional<std::string_view> FindBase(std::string_view letters) {
  const auto it = std::lower_bound(kSyllables.begin(), kSyllables.end(), letters);
  if (it != kSyllables.end() && *it == letters) {
    return *it;
  }
  // Every alias holds a "v" or ends in "ue".
  if (letters.find('v') == std::string_view::npos && !letters.ends_with("ue")) {
    return std::nullopt;
  }
  for (const Alias& alias : kAliases) {
    if (alias.written == letters) {
      return FindBase(alias.syllable);
    }
  }
  return std::nullopt;
}

// A letter of written pinyin: a-z in lower case, "v" for ü, with the tone its mark gives (0 for
// none).
struct Letter {
  char letter = 0;
  int mark = 0;
};

// Letters with tone marks: the mark's tone and the letter under it.
struct MarkedLetter {
  // The precomposed code point.
  char32_t code;
  char letter;
  int tone;
};
// Lower- and upper-case precomposed letters, searched linearly by ReadCharacter. ü without a mark
// is listed with tone 0, so it only turns into v.
constexpr std::array<MarkedLetter, 58> kMarkedLetters = {{
    {0x00E0, 'a', 4},
    {0x00E1, 'a', 2},
    {0x00E8, 'e', 4},
    {0x00E9, 'e', 2},
    {0x00EC, 'i', 4},
    {0x00ED, 'i', 2},
    {0x00F2, 'o', 4},
    {0x00F3, 'o', 2},
    {0x00F9, 'u', 4},
    {0x00FA, 'u', 2},
    {0x00FC, 'v', 0},
    {0x0101, 'a', 1},
    {0x0113, 'e', 1},
    {0x011B, 'e', 3},
    {0x012B, 'i', 1},
    {0x0144, 'n', 2},
    {0x0148, 'n', 3},
    {0x014D, 'o', 1},
    {0x016B, 'u', 1},
    {0x01CE, 'a', 3},
    {0x01D0, 'i', 3},
    {0x01D2, 'o', 3},
    {0x01D4, 'u', 3},
    {0x01D6, 'v', 1},
    {0x01D8, 'v', 2},
    {0x01DA, 'v', 3},
    {0x01DC, 'v', 4},
    {0x01F9, 'n', 4},
    {0x1E3F, 'm', 2},
    // Capitals.
    {0x00C0, 'a', 4},
    {0x00C1, 'a', 2},
    {0x00C8, 'e', 4},
    {0x00C9, 'e', 2},
    {0x00CC, 'i', 4},
    {0x00CD, 'i', 2},
    {0x00D2, 'o', 4},
    {0x00D3, 'o', 2},
    {0x00D9, 'u', 4},
    {0x00DA, 'u', 2},
    {0x00DC, 'v', 0},
    {0x0100, 'a', 1},
    {0x0112, 'e', 1},
    {0x011A, 'e', 3},
    {0x012A, 'i', 1},
    {0x0143, 'n', 2},
    {0x0147, 'n', 3},
    {0x014C, 'o', 1},
    {0x016A, 'u', 1},
    {0x01CD, 'a', 3},
    {0x01CF, 'i', 3},
    {0x01D1, 'o', 3},
    {0x01D3, 'u', 3},
    {0x01D5, 'v', 1},
    {0x01D7, 'v', 2},
    {0x01D9, 'v', 3},
    {0x01DB, 'v', 4},
    {0x01F8, 'n', 4},
    {0x1E3E, 'm', 2},
}};

// Combining marks that give a tone to the letter before them.
int CombiningTone(char32_t c) {
  // The diaeresis also returns 0 here; ReadCharacter checks for it separately.
  switch (c) {
    case 0x0304:
      return 1;  // macron
    case 0x0301:
      return 2;  // acute
    case 0x030C:
      return 3;  // caron
    case 0x0300:
      return 4;  // grave
    default:
      return 0;
  }
}

// Separators end a letter run without giving a tone, so "xi'an" is two syllables where "xian" is
// one.
bool IsSeparator(char32_t c) {
  return c == ' ' || c == '\'' || c == 0x2019 || c == '-' || text::IsSpaceLike(c) ||
         text::IsLineBreak(c);
}

// Used by EndRun so that a syllable beginning with a, o or e never starts inside a run. Such a
// syllable needs a separator or digit before it: "tian'an" reads, while "tianan" is rejected.
bool StartsWithVowel(char c) {
  return c == 'a' || c == 'o' || c == 'e';
}

// Writes nothing when no place for the reason was given.
void SetWhy(std::string* why, std::string message) {
  if (why != nullptr) {
    *why = std::move(message);
  }
}

// Only the letters; the tone marks are dropped.
std::string Spelled(const std::vector<Letter>& letters) {
  std::string out;
  for (const Letter& letter : letters) {
    out.push_back(letter.letter);
  }
  return out;
}

// The syllable that `letters` spell, erhua included; nullopt when they spell none.
std::optional<PinyinSyllable> PieceSyllable(std::string_view letters) {
  // The tone 5 here is a placeholder that EndRun overwrites.
  if (const auto base = FindBase(letters)) {
    return PinyinSyllable{*base, 5, false};
  }
  // A trailing r is erhua only when the letters before it form a syllable that takes it: "huar"
  // gives hua with erhua. "er" itself is found as a base above.
  if (letters.size() > 1 && letters.back() == 'r') {
    const auto base = FindBase(letters.substr(0, letters.size() - 1));
    if (base && TakesErhua(*base)) {
      return PinyinSyllable{*base, 5, true};
    }
  }
  return std::nullopt;
}

// Reads written pinyin into syllables, one letter run at a time.
class PinyinReader {
 public:
  // `why` may be null. If set, it must outlive the reader and receives the reason for the first
  // failure.
  explicit PinyinReader(std::string* why) : why_(why) {}

  // Nothing is reset here, which is why ReadPinyin builds a new reader for each text.
  std::optional<std::vector<PinyinSyllable>> Read(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      const CodePoint cp = ReadUtf8(text, pos);
      if (!cp.valid) {
        // The offset is that of the invalid byte, counted in bytes from the start of `text`.
        return Fail("a byte that is not UTF-8 at offset " + std::to_string(pos));
      }
      pos += cp.length;
      if (!ReadCharacter(cp.value, text.substr(pos - cp.length, cp.length))) {
        return std::nullopt;
      }
    }
    // The final run is ended by the end of the text and takes no digit.
    if (!EndRun(kNoDigit)) {
      return std::nullopt;
    }
    // Empty text, or text of separators only, gives no syllable.
    if (syllables_.empty()) {
      return Fail("no syllable");
    }
    return std::move(syllables_);
  }

 private:
  bool ReadCharacter(char32_t c, std::string_view bytes) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // Setting bit 0x20 lowers an ASCII capital and leaves lower case unchanged.
      run_.push_back({static_cast<char>(c | 0x20), 0});
      return true;
    }
    if (c >= '0' && c <= '9') {
      // The digit's range is checked in EndRun: 0 and 6 to 9 fail there, as does a digit with no
      // letters before it.
      return EndRun(static_cast<int>(c - '0'));
    }
    if (IsSeparator(c)) {
      const bool ended = EndRun(kNoDigit);
      // Cleared after EndRun runs, so a lone r after a space ("dian3 r") is not taken as erhua and
      // fails as a syllable.
      joined_ = false;
      return ended;
    }
    if (c == ':') {
      // "u:" is ü.
      if (run_.empty() || run_.back().letter != 'u') {
        return FailBool("a \":\" that does not follow u");
      }
      run_.back().letter = 'v';
      return true;
    }
    // A diaeresis turns a preceding u into v. A tone mark attaches to the preceding letter, at
    // most once per letter, so u followed by combining marks reads like the precomposed form.
    if (const int tone = CombiningTone(c); tone != 0 || c == 0x0308) {
      if (run_.empty()) {
        return FailBool("a combining mark without a letter before it");
      }
      Letter& letter = run_.back();
      if (c == 0x0308) {
        if (letter.letter != 'u') {
          return FailBool("a diaeresis on a letter other than u");
        }
        letter.letter = 'v';
      } else if (letter.mark != 0) {
        return FailBool("two tone marks on one letter");
      } else {
        letter.mark = tone;
      }
      return true;
    }
    // For precomposed letters, both the letter and its tone come from the table.
    for (const MarkedLetter& marked : kMarkedLetters) {
      if (marked.code == c) {
        run_.push_back({marked.letter, marked.tone});
        return true;
      }
    }
    return FailBool(Quoted(bytes) + " has no place in pinyin");
  }

  // Ends the letter run at a digit (0-9) or, with kNoDigit, at a separator or the end: cuts it
  // into syllables and gives the last of them the digit's tone.
  bool EndRun(int digit) {
    // after_digit_ describes the previous run only, so it is read and cleared before any return.
    const bool after_digit = after_digit_;
    after_digit_ = false;
    if (run_.empty()) {
      // A digit with no letters before it is an error ("3" alone, or the second 3 of "ma33"). Two
      // separators in a row are not.
      if (digit != kNoDigit) {
        return FailBool("a tone digit " + std::to_string(digit) + " without a syllable before it");
      }
      return true;
    }
    std::vector<Letter> run;
    run.swap(run_);
    const std::string letters = Spelled(run);
    // syllables_ is not empty here, because after_digit_ and joined_ are only set by a run that
    // produced syllables.
    if (digit == kNoDigit && letters == "r" && after_digit && joined_) {
      // "dian3r": erhua written after the tone digit.
      PinyinSyllable& last = syllables_.back();
      if (last.erhua) {
        return FailBool("erhua twice on " + Quoted(last.base));
      }
      if (!TakesErhua(last.base)) {
        return FailBool(Quoted(last.base) + " does not take erhua");
      }
      last.erhua = true;
      return true;
    }
    // kNoDigit (-1) passes this check, and the run then ends with no tone from a digit.
    if (digit == 0 || digit > 5) {
      return FailBool("tone " + std::to_string(digit) + " in " +
                      Quoted(letters + std::to_string(digit)) + ": tones are 1 to 5");
    }
    const std::size_t n = run.size();
    // longest[i]: the length of the longest syllable at i after which the rest of the run can
    // still be cut into syllables; 0 when none can.
    std::vector<std::uint8_t> longest(n + 1, 0);
    // reachable[i] means letters i to n can be cut into syllables; the empty tail at n always can.
    std::vector<bool> reachable(n + 1, false);
    reachable[n] = true;
    // Filled from the end, so reachable[i + length] is already known when i is tried, and the
    // longest fitting piece wins. In "zhongguo", guo fits at 5, so zhong, which needs
    // reachable[5], is taken at 0.
    for (std::size_t i = n; i-- > 0;) {
      // Position 0 is exempt, so a run may begin with a vowel ("an").
      if (i > 0 && StartsWithVowel(letters[i])) {
        continue;
      }
      for (std::size_t length = std::min(kLongestPiece, n - i); length > 0; --length) {
        if (reachable[i + length] &&
            PieceSyllable(std::string_view(letters).substr(i, length)).has_value()) {
          longest[i] = static_cast<std::uint8_t>(length);
          reachable[i] = true;
          break;
        }
      }
    }
    if (!reachable[0]) {
      return FailBool(Quoted(digit != kNoDigit ? letters + std::to_string(digit) : letters) +
                      " is not Mandarin pinyin");
    }
    // Every reachable position before n has a nonzero longest, so this walk lands exactly on n and
    // the lookup below always succeeds.
    for (std::size_t i = 0; i < n; i += longest[i]) {
      PinyinSyllable syllable = *PieceSyllable(std::string_view(letters).substr(i, longest[i]));
      int mark = 0;
      for (std::size_t k = i; k < i + longest[i]; ++k) {
        // Marks on several letters of one piece are allowed when they agree.
        if (run[k].mark != 0 && mark != 0 && run[k].mark != mark) {
          return FailBool("two tone marks on " + Quoted(letters.substr(i, longest[i])));
        }
        mark = run[k].mark != 0 ? run[k].mark : mark;
      }
      const bool last = i + longest[i] == n;
      // A digit gives its tone to the last piece only: "zhongguo2" yields zhong with tone 5 and
      // guo with tone 2.
      if (last && digit != kNoDigit) {
        // A mark that matches the digit ("mā1") is accepted; one that differs fails.
        if (mark != 0 && mark != digit) {
          return FailBool(Quoted(letters.substr(i, longest[i])) + " has tone mark " +
                          std::to_string(mark) + " and tone digit " + std::to_string(digit));
        }
        mark = digit;
      }
      syllable.tone = mark != 0 ? mark : 5;
      syllables_.push_back(syllable);
    }
    // Together these let a following lone r run become erhua on the last syllable pushed.
    after_digit_ = digit != kNoDigit;
    joined_ = true;
    return true;
  }

  bool FailBool(std::string message) {
    SetWhy(why_, std::move(message));
    return false;
  }
  // Returns std::nullopt_t so Read can return it as its empty optional.
  std::nullopt_t Fail(std::string message) {
    SetWhy(why_, std::move(message));
    return std::nullopt;
  }

  static constexpr int kNoDigit = -1;

  std::string* why_;
  std::vector<Letter> run_;
  std::vector<PinyinSyllable> syllables_;
  bool after_digit_ = false;  // the last run ended with a tone digit
  bool joined_ = false;       // nothing separates the current run from the last syllable
};

}  // namespace

// hua with erhua and tone 1 gives "huar1", which ParsePinyinSyllable reads back.
std::string PinyinSyllable::Spelling() const {
  std::string out(base);
  if (erhua) {
    out.push_back('r');
  }
  out.push_back(static_cast<char>('0' + tone));
  return out;
}

std::span<const std::string_view> PinyinSyllables() {
  return kSyllables;
}

// Aliases pass too, since FindBase resolves them: "jv" takes erhua just as ju does.
bool TakesErhua(std::string_view base) {
  // e with erhua would be spelled er, which is 儿 itself.
  return base != "e" && base != "er" && base != "m" && base != "n" && base != "ng" &&
         base != "hm" && base != "hng" && FindBase(base).has_value();
}

std::optional<PinyinSyllable> ParsePinyinSyllable(std::string_view spelling) {
  // Needs at least one letter and a final digit from 1 to 5.
  if (spelling.size() < 2 || spelling.back() < '1' || spelling.back() > '5') {
    return std::nullopt;
  }
  std::string_view letters = spelling.substr(0, spelling.size() - 1);
  bool erhua = false;
  // A trailing r is erhua except in "er" itself, so "er2" gives the base er.
  if (letters.size() > 1 && letters.back() == 'r' && letters != "er") {
    erhua = true;
    letters.remove_suffix(1);
  }
  // Only the inventory's own spellings are accepted here: unlike ReadPinyin, there are no aliases,
  // marks or capitals.
  const auto it = std::lower_bound(kSyllables.begin(), kSyllables.end(), letters);
  if (it == kSyllables.end() || *it != letters || (erhua && !TakesErhua(*it))) {
    return std::nullopt;
  }
  return PinyinSyllable{*it, spelling.back() - '0', erhua};
}

// A fresh reader for each call. On failure, `why`, when not null, holds the reason.
std::optional<std::vector<PinyinSyllable>> ReadPinyin(std::string_view text, std::string* why) {
  return PinyinReader(why).Read(text);
}

}  // namespace msc::chinese
