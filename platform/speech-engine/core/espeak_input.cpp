#include "core/espeak_input.h"

#include <algorithm>
#include <array>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "text/unicode.h"

namespace msc {
namespace {

using reading::Pause;
using reading::Token;

// How eSpeak NG's cmn voice says each Mandarin syllable: the consonants and glides before the
// vowel, the vowel that carries the tone, and the nasal after it. Taken from eSpeak NG 1.51's own
// reading of the pinyin syllables, except for qiong and qun, which it reads unlike jiong, xiong,
// jun and xun, chang, whose fourth tone alone it gives another vowel, and the interjections
// m, n, hm and hng, to which it gives no vowel and so no tone.
struct MandarinRow {
  std::string_view syllable;
  std::string_view onset;
  std::string_view vowel;
  std::string_view coda;
};

constexpr std::array<MandarinRow, 418> kMandarin = {{
    {"a", "", "A", ""},           {"ai", "", "ai", ""},
    {"an", "", "a", "n"},         {"ang", "", "A", "N"},
    {"ao", "", "Au", ""},         {"ba", "p", "A", ""},
    {"bai", "p", "ai", ""},       {"ban", "p", "a", "n"},
    {"bang", "p", "a", "N"},      {"bao", "p", "Au", ""},
    {"bei", "p", "ei", ""},       {"ben", "p", "@", "n"},
    {"beng", "p", "@", "N"},      {"bi", "p", "i", ""},
    {"bian", "p", "iE", "n"},     {"biao", "pj", "Au", ""},
    {"bie", "p", "iE", ""},       {"bin", "p", "i", "n"},
    {"bing", "p", "i", "N"},      {"bo", "p", "o", ""},
    {"bu", "p", "u", ""},         {"ca", "tsh", "A", ""},
    {"cai", "tsh", "ai", ""},     {"can", "tsh", "a", "n"},
    {"cang", "tsh", "a", "N"},    {"cao", "tsh", "Au", ""},
    {"ce", "tsh", "o-", ""},      {"cei", "tsh", "ei", ""},
    {"cen", "tsh", "@", "n"},     {"ceng", "tsh", "@", "N"},
    {"cha", "ts.h", "A", ""},     {"chai", "ts.h", "ai", ""},
    {"chan", "ts.h", "a", "n"},   {"chang", "ts.h", "A", "N"},
    {"chao", "ts.h", "Au", ""},   {"che", "ts.h", "o-", ""},
    {"chen", "ts.h", "@", "n"},   {"cheng", "ts.h", "@", "N"},
    {"chi", "ts.h", "i.", ""},    {"chong", "ts.h", "ong", ""},
    {"chou", "ts.h", "ou", ""},   {"chu", "ts.h", "u", ""},
    {"chua", "ts.hw", "A", ""},   {"chuai", "ts.h", "uai", ""},
    {"chuan", "ts.h", "ua", "n"}, {"chuang", "ts.hw", "A", "N"},
    {"chui", "ts.h", "uei", ""},  {"chun", "ts.h", "u@", "n"},
    {"chuo", "ts.h", "uo", ""},   {"ci", "tsh", "i[", ""},
    {"cong", "tsh", "ong", ""},   {"cou", "tsh", "ou", ""},
    {"cu", "tsh", "u", ""},       {"cuan", "tsh", "ua", "n"},
    {"cui", "tsh", "uei", ""},    {"cun", "tsh", "u@", "n"},
    {"cuo", "tsh", "uo", ""},     {"da", "t", "A", ""},
    {"dai", "t", "ai", ""},       {"dan", "t", "a", "n"},
    {"dang", "t", "a", "N"},      {"dao", "t", "Au", ""},
    {"de", "t", "@", ""},         {"dei", "t", "ei", ""},
    {"den", "t", "@", "n"},       {"deng", "t", "@", "N"},
    {"di", "t", "i", ""},         {"dia", "t", "iA", ""},
    {"dian", "t", "iE", "n"},     {"diao", "tj", "Au", ""},
    {"die", "t", "iE", ""},       {"ding", "t", "i", "N"},
    {"diu", "t", "iou", ""},      {"dong", "t", "ong", ""},
    {"dou", "t", "ou", ""},       {"du", "t", "u", ""},
    {"duan", "t", "ua", "n"},     {"dui", "t", "uei", ""},
    {"dun", "t", "u@", "n"},      {"duo", "t", "uo", ""},
    {"e", "", "o-", ""},          {"ei", "", "ei", ""},
    {"en", "", "@", "n"},         {"eng", "", "@", "N"},
    {"er", "", "@r", ""},         {"fa", "f", "A", ""},
    {"fan", "f", "a", "n"},       {"fang", "f", "a", "N"},
    {"fei", "f", "ei", ""},       {"fen", "f", "@", "n"},
    {"feng", "f", "@", "N"},      {"fo", "f", "o", ""},
    {"fou", "f", "ou", ""},       {"fu", "f", "u", ""},
    {"ga", "k", "A", ""},         {"gai", "k", "ai", ""},
    {"gan", "k", "a", "n"},       {"gang", "k", "a", "N"},
    {"gao", "k", "Au", ""},       {"ge", "k", "o-", ""},
    {"gei", "k", "ei", ""},       {"gen", "k", "@", "n"},
    {"geng", "k", "@", "N"},      {"gong", "k", "ong", ""},
    {"gou", "k", "ou", ""},       {"gu", "k", "u", ""},
    {"gua", "kw", "A", ""},       {"guai", "k", "uai", ""},
    {"guan", "kw", "a", "n"},     {"guang", "kw", "a", "N"},
    {"gui", "k", "uei", ""},      {"gun", "k", "u@", "n"},
    {"guo", "k", "uo", ""},       {"ha", "X", "A", ""},
    {"hai", "X", "ai", ""},       {"han", "X", "a", "n"},
    {"hang", "X", "a", "N"},      {"hao", "X", "Au", ""},
    {"he", "X", "o-", ""},        {"hei", "X", "ei", ""},
    {"hen", "X", "@", "n"},       {"heng", "X", "@", "N"},
    {"hm", "X", "m-", ""},        {"hng", "X", "N-", ""},
    {"hong", "X", "ong", ""},     {"hou", "X", "ou", ""},
    {"hu", "X", "u", ""},         {"hua", "Xw", "A", ""},
    {"huai", "X", "uai", ""},     {"huan", "X", "ua", "n"},
    {"huang", "Xw", "A", "N"},    {"hui", "X", "uei", ""},
    {"hun", "Xw", "u@", "n"},     {"huo", "X", "uo", ""},
    {"ji", "tS;", "i", ""},       {"jia", "tS;", "iA", ""},
    {"jian", "tS;", "iE", "n"},   {"jiang", "tS;", "iA", "N"},
    {"jiao", "tS;j", "Au", ""},   {"jie", "tS;", "iE", ""},
    {"jin", "tS;", "i", "n"},     {"jing", "tS;", "i", "N"},
    {"jiong", "tS;", "y", "N"},   {"jiu", "tS;", "iou", ""},
    {"ju", "tS;", "y", ""},       {"juan", "tS;", "y&", "n"},
    {"jue", "tS;", "yE", ""},     {"jun", "tS;", "y@", "n"},
    {"ka", "kh", "A", ""},        {"kai", "kh", "ai", ""},
    {"kan", "kh", "a", "n"},      {"kang", "kh", "A", "N"},
    {"kao", "kh", "Au", ""},      {"ke", "kh", "o-", ""},
    {"kei", "kh", "ei", ""},      {"ken", "kh", "@", "n"},
    {"keng", "kh", "@", "N"},     {"kong", "kh", "ong", ""},
    {"kou", "kh", "ou", ""},      {"ku", "kh", "u", ""},
    {"kua", "khw", "A", ""},      {"kuai", "kh", "uai", ""},
    {"kuan", "khw", "a", "n"},    {"kuang", "khw", "a", "N"},
    {"kui", "kh", "uei", ""},     {"kun", "khw", "u@", "n"},
    {"kuo", "kh", "uo", ""},      {"la", "l", "A", ""},
    {"lai", "l", "ai", ""},       {"lan", "l", "a", "n"},
    {"lang", "l", "a", "N"},      {"lao", "l", "Au", ""},
    {"le", "l", "@", ""},         {"lei", "l", "ei", ""},
    {"leng", "l", "@", "N"},      {"li", "l", "i", ""},
    {"lia", "l", "iA", ""},       {"lian", "l", "iE", "n"},
    {"liang", "l", "iA", "N"},    {"liao", "lj", "Au", ""},
    {"lie", "l", "iE", ""},       {"lin", "l", "i", "n"},
    {"ling", "l", "i", "N"},      {"liu", "l", "iou", ""},
    {"lo", "l", "o", ""},         {"long", "l", "ong", ""},
    {"lou", "l", "ou", ""},       {"lu", "l", "u", ""},
    {"luan", "l", "ua", "n"},     {"lun", "l", "u@", "n"},
    {"luo", "l", "uo", ""},       {"lv", "l", "y", ""},
    {"lve", "l", "yE", ""},       {"m", "", "m-", ""},
    {"ma", "m", "A", ""},         {"mai", "m", "ai", ""},
    {"man", "m", "a", "n"},       {"mang", "m", "a", "N"},
    {"mao", "m", "Au", ""},       {"me", "m", "o-", ""},
    {"mei", "m", "ei", ""},       {"men", "m", "@", "n"},
    {"meng", "m", "@", "N"},      {"mi", "m", "i", ""},
    {"mian", "m", "iE", "n"},     {"miao", "mj", "Au", ""},
    {"mie", "m", "iE", ""},       {"min", "m", "i", "n"},
    {"ming", "m", "i", "N"},      {"miu", "m", "iou", ""},
    {"mo", "m", "o", ""},         {"mou", "m", "ou", ""},
    {"mu", "m", "u", ""},         {"n", "", "n-", ""},
    {"na", "n", "A", ""},         {"nai", "n", "ai", ""},
    {"nan", "n", "a", "n"},       {"nang", "n", "a", "N"},
    {"nao", "n", "Au", ""},       {"ne", "n", "@", ""},
    {"nei", "n", "ei", ""},       {"nen", "n", "@", "n"},
    {"neng", "n", "@", "N"},      {"ng", "", "N-", ""},
    {"ni", "n", "i", ""},         {"nian", "n", "iE", "n"},
    {"niang", "n", "iA", "N"},    {"niao", "nj", "Au", ""},
    {"nie", "n", "iE", ""},       {"nin", "n", "i", "n"},
    {"ning", "n", "i", "N"},      {"niu", "n", "iou", ""},
    {"nong", "n", "ong", ""},     {"nou", "n", "ou", ""},
    {"nu", "n", "u", ""},         {"nuan", "n", "ua", "n"},
    {"nun", "n", "u@", "n"},      {"nuo", "n", "uo", ""},
    {"nv", "n", "y", ""},         {"nve", "n", "yE", ""},
    {"o", "", "o", ""},           {"ou", "", "ou", ""},
    {"pa", "ph", "A", ""},        {"pai", "ph", "ai", ""},
    {"pan", "ph", "a", "n"},      {"pang", "ph", "a", "N"},
    {"pao", "ph", "Au", ""},      {"pei", "ph", "ei", ""},
    {"pen", "ph", "@", "n"},      {"peng", "ph", "@", "N"},
    {"pi", "ph", "i", ""},        {"pian", "ph", "iE", "n"},
    {"piao", "phj", "Au", ""},    {"pie", "ph", "iE", ""},
    {"pin", "ph", "i", "n"},      {"ping", "ph", "i", "N"},
    {"po", "ph", "o", ""},        {"pou", "ph", "ou", ""},
    {"pu", "ph", "u", ""},        {"qi", "tS;h", "i", ""},
    {"qia", "tS;h", "iA", ""},    {"qian", "tS;h", "iE", "n"},
    {"qiang", "tS;h", "iA", "N"}, {"qiao", "tS;hj", "Au", ""},
    {"qie", "tS;h", "iE", ""},    {"qin", "tS;h", "i", "n"},
    {"qing", "tS;h", "i", "N"},   {"qiong", "tS;h", "y", "N"},
    {"qiu", "tS;h", "iou", ""},   {"qu", "tS;h", "y", ""},
    {"quan", "tS;h", "y&", "n"},  {"que", "tS;h", "yE", ""},
    {"qun", "tS;h", "y@", "n"},   {"ran", "z.", "a", "n"},
    {"rang", "z.", "a", "N"},     {"rao", "z.", "Au", ""},
    {"re", "z.", "o-", ""},       {"ren", "z.", "@", "n"},
    {"reng", "z.", "@", "N"},     {"ri", "z.", "i.", ""},
    {"rong", "z.", "ong", ""},    {"rou", "z.", "ou", ""},
    {"ru", "z.", "u", ""},        {"rua", "z.w", "A", ""},
    {"ruan", "z.", "ua", "n"},    {"rui", "z.", "uei", ""},
    {"run", "z.", "u@", "n"},     {"ruo", "z.", "uo", ""},
    {"sa", "s", "A", ""},         {"sai", "s", "ai", ""},
    {"san", "s", "a", "n"},       {"sang", "s", "a", "N"},
    {"sao", "s", "Au", ""},       {"se", "s", "o-", ""},
    {"sen", "s", "@", "n"},       {"seng", "s", "@", "N"},
    {"sha", "s.", "A", ""},       {"shai", "s.", "ai", ""},
    {"shan", "s.", "a", "n"},     {"shang", "s.", "a", "N"},
    {"shao", "s.", "Au", ""},     {"she", "s.", "o-", ""},
    {"shei", "s.", "ei", ""},     {"shen", "s.", "@", "n"},
    {"sheng", "s.", "@", "N"},    {"shi", "s.", "i.", ""},
    {"shou", "s.", "ou", ""},     {"shu", "s.", "u", ""},
    {"shua", "s.w", "A", ""},     {"shuai", "s.", "uai", ""},
    {"shuan", "s.", "ua", "n"},   {"shuang", "s.w", "A", "N"},
    {"shui", "s.w", "ei", ""},    {"shun", "s.w", "o-", "n"},
    {"shuo", "s.w", "o", ""},     {"si", "s", "i[", ""},
    {"song", "s", "ong", ""},     {"sou", "s", "ou", ""},
    {"su", "s", "u", ""},         {"suan", "s", "ua", "n"},
    {"sui", "s", "uei", ""},      {"sun", "s", "u@", "n"},
    {"suo", "s", "uo", ""},       {"ta", "th", "A", ""},
    {"tai", "th", "ai", ""},      {"tan", "th", "a", "n"},
    {"tang", "th", "a", "N"},     {"tao", "th", "Au", ""},
    {"te", "th", "@", ""},        {"tei", "th", "ei", ""},
    {"teng", "th", "@", "N"},     {"ti", "th", "i", ""},
    {"tian", "th", "iE", "n"},    {"tiao", "thj", "Au", ""},
    {"tie", "th", "iE", ""},      {"ting", "th", "i", "N"},
    {"tong", "th", "ong", ""},    {"tou", "th", "ou", ""},
    {"tu", "th", "u", ""},        {"tuan", "th", "ua", "n"},
    {"tui", "th", "uei", ""},     {"tun", "thw", "u@", "n"},
    {"tuo", "th", "uo", ""},      {"wa", "w", "A", ""},
    {"wai", "w", "ai", ""},       {"wan", "w", "A", "n"},
    {"wang", "w", "A", "N"},      {"wei", "w", "ei", ""},
    {"wen", "w", "u@", "n"},      {"weng", "w", "u@", "N"},
    {"wo", "w", "o", ""},         {"wu", "w", "u", ""},
    {"xi", "S;", "i", ""},        {"xia", "S;", "iA", ""},
    {"xian", "S;", "iE", "n"},    {"xiang", "S;", "iA", "N"},
    {"xiao", "S;j", "Au", ""},    {"xie", "S;", "iE", ""},
    {"xin", "S;", "i", "n"},      {"xing", "S;", "i", "N"},
    {"xiong", "S;", "y", "N"},    {"xiu", "S;", "iou", ""},
    {"xu", "S;", "y", ""},        {"xuan", "S;", "y&", "n"},
    {"xue", "S;", "yE", ""},      {"xun", "S;", "y@", "n"},
    {"ya", "j", "iA", ""},        {"yan", "j", "iE", "n"},
    {"yang", "j", "iA", "N"},     {"yao", "j", "Au", ""},
    {"ye", "j", "iE", ""},        {"yi", "j", "i", ""},
    {"yin", "j", "i", "n"},       {"ying", "j", "i", "N"},
    {"yo", "j", "io", ""},        {"yong", "", "yu", "N"},
    {"you", "j", "iou", ""},      {"yu", ";", "y", ""},
    {"yuan", "", "y&", "n"},      {"yue", "", "yE", ""},
    {"yun", ";", "y@", "n"},      {"za", "ts", "A", ""},
    {"zai", "ts", "ai", ""},      {"zan", "ts", "a", "n"},
    {"zang", "ts", "a", "N"},     {"zao", "ts", "Au", ""},
    {"ze", "ts", "o-", ""},       {"zei", "ts", "ei", ""},
    {"zen", "ts", "@", "n"},      {"zeng", "ts", "@", "N"},
    {"zha", "ts.", "A", ""},      {"zhai", "ts.", "ai", ""},
    {"zhan", "ts.", "a", "n"},    {"zhang", "ts.", "a", "N"},
    {"zhao", "ts.", "Au", ""},    {"zhe", "ts.", "o-", ""},
    {"zhei", "ts.", "ei", ""},    {"zhen", "ts.", "@", "n"},
    {"zheng", "ts.", "@", "N"},   {"zhi", "ts.", "i.", ""},
    {"zhong", "ts.", "ong", ""},  {"zhou", "ts.", "ou", ""},
    {"zhu", "ts.", "u", ""},      {"zhua", "ts.w", "A", ""},
    {"zhuai", "ts.", "uai", ""},  {"zhuan", "ts.", "ua", "n"},
    {"zhuang", "ts.w", "A", "N"}, {"zhui", "ts.", "uei", ""},
    {"zhun", "ts.", "u@", "n"},   {"zhuo", "ts.", "uo", ""},
    {"zi", "ts", "i[", ""},       {"zong", "ts", "ong", ""},
    {"zou", "ts", "ou", ""},      {"zu", "ts", "u", ""},
    {"zuan", "ts", "ua", "n"},    {"zui", "ts", "uei", ""},
    {"zun", "ts", "u@", "n"},     {"zuo", "ts", "uo", ""},
}};

const MandarinRow* FindMandarin(std::string_view syllable) {
  const auto it = std::lower_bound(
      kMandarin.begin(), kMandarin.end(), syllable,
      [](const MandarinRow& row, std::string_view key) { return row.syllable < key; });
  return it != kMandarin.end() && it->syllable == syllable ? &*it : nullptr;
}

constexpr std::array<std::string_view, 6> kMandarinTones = {"", "55", "35", "214", "51", "11"};

// The vowel of a syllable with erhua, by the vowel and nasal of the syllable without it. The
// everyday pronunciation: a final -n or -i drops before the r (an, ai → a; ian → ia; en, ei → e),
// -ng drops too, and i, ü and the apical vowel of zhi, zi grow a schwa before it (jir [tɕiər],
// yur [yər], zhir [tʂər]). `glide` puts a j before the vowel, for i.
struct ErhuaVowel {
  std::string_view vowel;
  std::string_view coda;  // "" for any
  std::string_view erhua;
  bool glide = false;
};

constexpr std::array<ErhuaVowel, 30> kErhuaVowels = {{
    {"A", "", "A"},   {"a", "", "A"},    {"ai", "", "A"},  {"ua", "", "ua"},     {"uai", "", "ua"},
    {"iA", "", "iA"}, {"iE", "n", "iA"}, {"iE", "", "iE"}, {"y&", "", "y&"},     {"yE", "", "yE"},
    {"ei", "", "@"},  {"uei", "", "u@"}, {"@", "", "@"},   {"u@", "", "u@"},     {"o-", "", "o-"},
    {"o", "", "o"},   {"uo", "", "uo"},  {"io", "", "io"}, {"ou", "", "ou"},     {"iou", "", "iou"},
    {"Au", "", "Au"}, {"u", "", "u"},    {"ong", "", "u"}, {"i", "", "@", true}, {"i.", "", "@"},
    {"i[", "", "@"},  {"y", "N", "y"},   {"y", "", "y@"},  {"y@", "", "y@"},     {"yu", "", "yu"},
}};

const ErhuaVowel* FindErhua(std::string_view vowel, std::string_view coda) {
  for (const ErhuaVowel& row : kErhuaVowels) {
    if (row.vowel == vowel && (row.coda.empty() || row.coda == coda)) {
      return &row;
    }
  }
  return nullptr;
}

// A Mandarin syllable ready to be written: its row, tone and erhua.
struct Syllable {
  const MandarinRow* row = nullptr;
  int tone = 5;
  bool erhua = false;
};

enum class Stress { kNone, kSecondary, kPrimary };

// eSpeak NG's stress in a word of `count` syllables, as its dictionary gives pinyin: primary on
// the last, secondary on the first, third, … up to two before the last. (When it speaks, it takes
// the stress off neutral tones.)
Stress StressOf(std::size_t position, std::size_t count) {
  if (position + 1 == count) {
    return Stress::kPrimary;
  }
  return position % 2 == 0 && position + 2 < count ? Stress::kSecondary : Stress::kNone;
}

// Writes a syllable; `low_third` writes a third tone as eSpeak NG's low 21.
void AppendMandarin(const Syllable& syllable, Stress stress, bool low_third, std::string& out) {
  const MandarinRow& row = *syllable.row;
  std::string_view vowel = row.vowel;
  std::string_view coda = row.coda;
  out.append(row.onset);
  if (syllable.erhua) {
    // Every syllable that takes erhua has a vowel in the table.
    const ErhuaVowel* erhua = FindErhua(row.vowel, row.coda);
    if (erhua != nullptr) {
      if (erhua->glide && !row.onset.ends_with('j')) {
        out.push_back('j');
      }
      vowel = erhua->erhua;
      coda = "r";
    }
  }
  if (stress == Stress::kPrimary) {
    out.push_back('\'');
  } else if (stress == Stress::kSecondary) {
    out.push_back(',');
  }
  out.append(vowel);
  out.append(syllable.tone == 3 && low_third ? "21" : kMandarinTones[syllable.tone]);
  out.append(coda);
}

std::string_view PunctuationAfter(Pause pause) {
  switch (pause) {
    case Pause::kPhrase:
      return ",";
    case Pause::kSentence:
      return ".";
    case Pause::kNone:
      break;
  }
  return "";
}

// eSpeak NG reads a clause into a buffer of 800 bytes and ends the clause early when it fills:
// past about 720 bytes the rest of a [[…]] block would be read as text. A block is kept well
// below that and cut where it would grow beyond.
constexpr std::size_t kMaxBlockBytes = 480;

// Writes phoneme input: for each clause a [[…]] block of words, then the clause's punctuation.
// A clause too long for one block goes on in the next input, which eSpeak NG is given apart, so
// that it starts reading phonemes afresh.
class PhonemeWriter {
 public:
  // Adds a syllable's phonemes, starting a new word or going on with the last one; cuts the
  // block first when the syllable does not fit.
  void Add(std::string_view syllable, bool starts_word) {
    const std::size_t space = block_.empty() || !starts_word ? 0 : 1;
    if (!block_.empty() && block_.size() + space + syllable.size() > kMaxBlockBytes) {
      Cut();
    }
    if (!block_.empty() && starts_word) {
      block_.push_back(' ');
    }
    block_.append(syllable);
  }

  // Ends the block and the input here, in the middle of a clause.
  void Cut() {
    if (block_.empty()) {
      return;
    }
    WriteBlock();
    inputs_.push_back(std::move(input_));
    input_.clear();
  }

  // Ends the clause with the pause after its last token; a clause with nothing to say writes
  // nothing, but a sentence end it carries is not lost.
  void EndClause(Pause pause) {
    if (block_.empty()) {
      if (pause == Pause::kSentence && input_.ends_with(',')) {
        input_.back() = '.';
      }
      return;
    }
    WriteBlock();
    input_ += PunctuationAfter(pause);
  }

  std::vector<std::string> Finish() && {
    if (!input_.empty()) {
      inputs_.push_back(std::move(input_));
    }
    return std::move(inputs_);
  }

 private:
  void WriteBlock() {
    if (!input_.empty()) {
      input_.push_back(' ');
    }
    input_ += "[[";
    input_ += block_;
    input_ += "]]";
    block_.clear();
  }

  std::string block_;
  std::string input_;
  std::vector<std::string> inputs_;
};

std::vector<Syllable> MandarinSyllables(const Token& token) {
  std::vector<Syllable> syllables;
  for (const std::string& spelling : token.spoken) {
    const auto parsed = chinese::ParsePinyinSyllable(spelling);
    if (!parsed) {
      continue;
    }
    const MandarinRow* row = FindMandarin(parsed->base);
    if (row != nullptr) {
      syllables.push_back({row, parsed->tone, parsed->erhua});
    }
  }
  return syllables;
}

// A syllable of a clause with its place in its word.
struct Placed {
  Syllable syllable;
  Stress stress = Stress::kNone;
  bool starts_word = false;
};

// Writes a Mandarin clause. A third tone before another syllable of the clause is written 21
// when that syllable is a third tone too, or stands after a cut, where eSpeak NG does not see it
// and would leave the tone whole.
void WriteMandarinClause(const std::vector<Placed>& clause, Pause pause, PhonemeWriter& writer) {
  // Where the blocks are cut, reckoned with the longest spelling of each syllable.
  std::vector<bool> cut_before(clause.size() + 1, false);
  std::size_t size = 0;
  for (std::size_t i = 0; i < clause.size(); ++i) {
    std::string longest;
    AppendMandarin(clause[i].syllable, clause[i].stress, false, longest);
    const std::size_t bytes = longest.size() + (size > 0 ? 1 : 0);
    if (size > 0 && size + bytes > kMaxBlockBytes) {
      cut_before[i] = true;
      size = 0;
    }
    size += longest.size() + (size > 0 ? 1 : 0);
  }
  for (std::size_t i = 0; i < clause.size(); ++i) {
    if (cut_before[i]) {
      writer.Cut();
    }
    const bool low_third =
        i + 1 < clause.size() && (clause[i + 1].syllable.tone == 3 || cut_before[i + 1]);
    std::string text;
    AppendMandarin(clause[i].syllable, clause[i].stress, low_third, text);
    writer.Add(text, clause[i].starts_word);
  }
  writer.EndClause(pause);
}

std::vector<std::string> RenderMandarin(std::span<const Token> tokens) {
  PhonemeWriter writer;
  std::vector<Placed> clause;
  for (const Token& token : tokens) {
    const std::vector<Syllable> syllables = MandarinSyllables(token);
    for (std::size_t s = 0; s < syllables.size(); ++s) {
      clause.push_back({syllables[s], StressOf(s, syllables.size()), s == 0});
    }
    if (token.pause_after != Pause::kNone) {
      WriteMandarinClause(clause, token.pause_after, writer);
      clause.clear();
    }
  }
  WriteMandarinClause(clause, Pause::kNone, writer);
  return std::move(writer).Finish();
}

// How eSpeak NG's yue voice says a jyutping initial: as jyutping writes it, but ng is N.
std::string_view CantoneseInitial(std::string_view initial) {
  return initial == "ng" ? "N" : initial;
}

// The vowels of eSpeak NG's yue voice: plain vowels, and vowels with a glide or -ng that count
// as one phoneme. A final is one of them, or one of the plain vowels followed by m, n, p, t or k.
constexpr std::array<std::string_view, 28> kCantoneseVowels = {
    "a", "aa",  "aai", "aang", "aau", "ai", "ang",  "au", "e",   "ei", "eng", "eo", "eoi", "eu",
    "i", "ing", "iu",  "ng",   "o",   "oe", "oeng", "oi", "ong", "ou", "u",   "ui", "ung", "yu",
};

bool IsCantoneseVowel(std::string_view vowel) {
  return std::find(kCantoneseVowels.begin(), kCantoneseVowels.end(), vowel) !=
         kCantoneseVowels.end();
}

std::optional<std::string> CantonesePhonemes(const chinese::JyutpingSyllable& syllable) {
  const chinese::JyutpingParts parts = chinese::SplitJyutping(syllable.base);
  std::string_view vowel = parts.final;
  std::string_view coda;
  if (vowel == "m") {
    vowel = "m-";  // the syllabic nasal of 唔
  } else if (!IsCantoneseVowel(vowel)) {
    coda = vowel.substr(vowel.size() - 1);
    vowel.remove_suffix(1);
    if (!IsCantoneseVowel(vowel) || coda.find_first_of("mnptk") == std::string_view::npos) {
      return std::nullopt;
    }
  }
  std::string out(CantoneseInitial(parts.initial));
  out.push_back('\'');
  out.append(vowel);
  out.push_back(static_cast<char>('0' + syllable.tone));
  out.append(coda);
  return out;
}

std::vector<std::string> RenderCantonese(std::span<const Token> tokens) {
  PhonemeWriter writer;
  for (const Token& token : tokens) {
    for (const std::string& spelling : token.spoken) {
      const auto syllable = chinese::ParseJyutpingSyllable(spelling);
      if (syllable) {
        if (const auto phonemes = CantonesePhonemes(*syllable)) {
          writer.Add(*phonemes, true);
        }
      }
    }
    if (token.pause_after != Pause::kNone) {
      writer.EndClause(token.pause_after);
    }
  }
  writer.EndClause(Pause::kNone);
  return std::move(writer).Finish();
}

std::string RenderEnglish(std::span<const Token> tokens) {
  std::string out;
  for (const Token& token : tokens) {
    for (const std::string& word : token.spoken) {
      const std::string clean = EspeakPlainText(word);
      if (clean.find_first_not_of(' ') == std::string::npos) {
        continue;
      }
      if (!out.empty() && out.back() != ' ') {
        out.push_back(' ');
      }
      out += clean;
    }
    if (!out.empty() && token.pause_after != Pause::kNone) {
      out += PunctuationAfter(token.pause_after);
    }
  }
  return out;
}

}  // namespace

std::vector<EspeakInput> RenderTokens(std::span<const Token> tokens) {
  std::vector<EspeakInput> inputs;
  for (std::size_t begin = 0; begin < tokens.size();) {
    const Language language = tokens[begin].language;
    std::size_t end = begin + 1;
    while (end < tokens.size() && tokens[end].language == language) {
      ++end;
    }
    const auto run = tokens.subspan(begin, end - begin);
    begin = end;
    std::vector<std::string> texts;
    switch (language) {
      case Language::kMandarin:
        texts = RenderMandarin(run);
        break;
      case Language::kCantonese:
        texts = RenderCantonese(run);
        break;
      case Language::kEnglish:
        if (std::string text = RenderEnglish(run); !text.empty()) {
          texts.push_back(std::move(text));
        }
        break;
    }
    for (std::string& text : texts) {
      inputs.push_back({language, std::move(text), language != Language::kEnglish, false});
    }
    if (!texts.empty()) {
      inputs.back().pause_after = run.back().pause_after != Pause::kNone;
    }
  }
  return inputs;
}

std::optional<std::string> SyllablePhonemes(std::string_view spelling, Language language) {
  if (language == Language::kCantonese) {
    const auto syllable = chinese::ParseJyutpingSyllable(spelling);
    return syllable ? CantonesePhonemes(*syllable) : std::nullopt;
  }
  if (language == Language::kMandarin) {
    const auto syllable = chinese::ParsePinyinSyllable(spelling);
    const MandarinRow* row = syllable ? FindMandarin(syllable->base) : nullptr;
    if (row == nullptr) {
      return std::nullopt;
    }
    std::string out;
    AppendMandarin({row, syllable->tone, syllable->erhua}, StressOf(0, 1), false, out);
    return out;
  }
  return std::nullopt;
}

std::string EspeakPlainText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::ReadUtf8(utf8, pos);
    const std::string_view bytes = utf8.substr(pos, cp.length);
    pos += cp.length;
    if (!cp.valid) {
      continue;
    }
    const char32_t c = cp.value;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out.push_back(' ');
    } else if (c == 0x0530 || c == 0x0557 || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000) {
      continue;
    } else if (c == '[' && !out.empty() && out.back() == '[') {
      out += " [";
    } else {
      out.append(bytes);
    }
  }
  return out;
}

}  // namespace msc
