/*
 * Keeps the toneless Cantonese syllable inventory as a sorted table and builds all jyutping
 * handling on it. Syllables are recognised by binary search in that table and split into initial
 * and final by trying a list of initials in order. Free text is read in one pass that gathers
 * letters until a tone digit closes a syllable. Every base handed out points into the static
 * table, so it outlives the text it was read from, and failures give their reason through an
 * optional string.
 */
#include "chinese/jyutping.h"

#include <algorithm>
#include <array>

#include "text/unicode.h"

namespace msc::chinese {
namespace {

using text::CodePoint;
using text::Quoted;
using text::ReadUtf8;

// The syllables of Rime's jyut6ping3.chars.dict.yaml and jyut6ping3.words.dict.yaml (Debian
// package rime-data-jyut6ping3, CC-BY-4.0), without their tones.
constexpr std::array<std::string_view, 727> kSyllables = {
    "a",      "aa",    "aai",   "aak",    "aam",   "aan",   "aang",  "aap",   "aat",   "aau",
    "ai",     "ak",    "am",    "an",     "ang",   "ap",    "at",    "au",    "baa",   "baai",
    "baak",   "baan",  "baang", "baat",   "baau",  "bai",   "bak",   "bam",   "ban",   "bang",
    "bat",    "bau",   "be",    "bei",    "bek",   "beng",  "bet",   "bi",    "bik",   "bin",
    "bing",   "bit",   "biu",   "bo",     "bok",   "bon",   "bong",  "bou",   "bui",   "buk",
    "bun",    "bung",  "but",   "caa",    "caai",  "caak",  "caam",  "caan",  "caang", "caap",
    "caat",   "caau",  "cai",   "cak",    "cam",   "can",   "cang",  "cap",   "cat",   "cau",
    "ce",     "cek",   "ceng",  "ceoi",   "ceon",  "ceot",  "cet",   "ci",    "cik",   "cim",
    "cin",    "cing",  "cip",   "cit",    "ciu",   "co",    "coek",  "coeng", "coet",  "coi",
    "cok",    "cong",  "cou",   "cuk",    "cung",  "cyu",   "cyun",  "cyut",  "daa",   "daai",
    "daak",   "daam",  "daan",  "daang",  "daap",  "daat",  "dai",   "dak",   "dam",   "dan",
    "dang",   "dap",   "dat",   "dau",    "de",    "dei",   "dek",   "deng",  "deoi",  "deon",
    "deot",   "dep",   "det",   "deu",    "di",    "dik",   "dim",   "din",   "ding",  "dip",
    "dit",    "diu",   "do",    "doe",    "doek",  "doeng", "doi",   "dok",   "dong",  "dou",
    "duk",    "dung",  "dyun",  "dyut",   "e",     "ei",    "faa",   "faai",  "faak",  "faan",
    "faat",   "fai",   "fan",   "fang",   "fat",   "fau",   "fe",    "fei",   "fi",    "fik",
    "fing",   "fit",   "fiu",   "fo",     "fok",   "fong",  "fu",    "fui",   "fuk",   "fun",
    "fung",   "fut",   "ga",    "gaa",    "gaai",  "gaak",  "gaam",  "gaan",  "gaang", "gaap",
    "gaat",   "gaau",  "gai",   "gak",    "gam",   "gan",   "gang",  "gap",   "gat",   "gau",
    "ge",     "gei",   "geng",  "geoi",   "gep",   "gi",    "gik",   "gim",   "gin",   "ging",
    "gip",    "git",   "giu",   "go",     "goe",   "goek",  "goeng", "goi",   "gok",   "gon",
    "gong",   "got",   "gou",   "gu",     "gui",   "guk",   "gun",   "gung",  "gut",   "gwaa",
    "gwaai",  "gwaak", "gwaan", "gwaang", "gwaat", "gwai",  "gwak",  "gwan",  "gwang", "gwat",
    "gwe",    "gwei",  "gwek",  "gwi",    "gwik",  "gwing", "gwit",  "gwo",   "gwok",  "gwong",
    "gyun",   "gyut",  "haa",   "haai",   "haak",  "haam",  "haan",  "haang", "haap",  "haau",
    "hai",    "hak",   "ham",   "han",    "hang",  "hap",   "hat",   "hau",   "he",    "hei",
    "hek",    "heng",  "heoi",  "hi",     "hik",   "him",   "hin",   "hing",  "hip",   "hit",
    "hiu",    "hm",    "hng",   "ho",     "hoe",   "hoeng", "hoi",   "hok",   "hon",   "hong",
    "hot",    "hou",   "huk",   "hung",   "hyun",  "hyut",  "ik",    "jaa",   "jaai",  "jaak",
    "jaang",  "jaap",  "jaau",  "jai",    "jam",   "jan",   "jap",   "jat",   "jau",   "je",
    "jen",    "jeng",  "jeoi",  "jeon",   "ji",    "jik",   "jim",   "jin",   "jing",  "jip",
    "jit",    "jiu",   "jo",    "joek",   "joeng", "jou",   "juk",   "jung",  "jyu",   "jyun",
    "jyut",   "kaa",   "kaai",  "kaak",   "kaam",  "kaan",  "kaang", "kaat",  "kaau",  "kai",
    "kak",    "kam",   "kan",   "kang",   "kap",   "kat",   "kau",   "ke",    "kei",   "kek",
    "kem",    "keng",  "keoi",  "kep",    "ket",   "keu",   "ki",    "kik",   "kim",   "kin",
    "king",   "kip",   "kit",   "kiu",    "ko",    "koe",   "koek",  "koeng", "koi",   "kok",
    "kong",   "ku",    "kui",   "kuk",    "kung",  "kut",   "kwaa",  "kwaai", "kwaak", "kwaang",
    "kwai",   "kwan",  "kwang", "kwik",   "kwok",  "kwong", "kyun",  "kyut",  "la",    "laa",
    "laai",   "laak",  "laam",  "laan",   "laang", "laap",  "laat",  "laau",  "lai",   "lak",
    "lam",    "lan",   "lang",  "lap",    "lat",   "lau",   "le",    "lei",   "lek",   "lem",
    "leng",   "leoi",  "leon",  "leot",   "leu",   "li",    "lik",   "lim",   "lin",   "ling",
    "lip",    "lit",   "liu",   "lo",     "loe",   "loek",  "loeng", "loi",   "lok",   "long",
    "lou",    "lu",    "luk",   "lung",   "lyun",  "lyut",  "m",     "ma",    "maa",   "maai",
    "maak",   "maan",  "maang", "maat",   "maau",  "mai",   "mak",   "mam",   "man",   "mang",
    "mat",    "mau",   "me",    "mei",    "meng",  "met",   "meu",   "mi",    "mik",   "min",
    "ming",   "mit",   "miu",   "mo",     "mok",   "mon",   "mong",  "mou",   "mu",    "mui",
    "muk",    "mun",   "mung",  "mut",    "naa",   "naai",  "naam",  "naan",  "naap",  "naat",
    "naau",   "nai",   "nak",   "nam",    "nan",   "nang",  "nap",   "nat",   "nau",   "ne",
    "nei",    "neng",  "neoi",  "neot",   "ng",    "ngaa",  "ngaai", "ngaak", "ngaam", "ngaan",
    "ngaang", "ngaap", "ngaat", "ngaau",  "ngai",  "ngak",  "ngam",  "ngan",  "ngang", "ngap",
    "ngat",   "ngau",  "nge",   "ngek",   "nget",  "ngit",  "ngo",   "ngoi",  "ngok",  "ngon",
    "ngong",  "ngot",  "ngou",  "ni",     "nik",   "nim",   "nin",   "ning",  "nip",   "nit",
    "niu",    "no",    "noek",  "noeng",  "noi",   "nok",   "nong",  "nou",   "nuk",   "nung",
    "nyun",   "o",     "oet",   "oi",     "ok",    "on",    "ong",   "ou",    "paa",   "paai",
    "paak",   "paan",  "paang", "paat",   "paau",  "pai",   "pan",   "pang",  "pat",   "pau",
    "pe",     "pei",   "pek",   "peng",   "pet",   "pik",   "pin",   "ping",  "pit",   "piu",
    "po",     "poi",   "pok",   "pong",   "pou",   "pui",   "puk",   "pun",   "pung",  "put",
    "saa",    "saai",  "saak",  "saam",   "saan",  "saang", "saap",  "saat",  "saau",  "sai",
    "sak",    "sam",   "san",   "sang",   "sap",   "sat",   "sau",   "se",    "sei",   "sek",
    "seng",   "seoi",  "seon",  "seot",   "si",    "sik",   "sim",   "sin",   "sing",  "sip",
    "sit",    "siu",   "so",    "soe",    "soek",  "soeng", "soi",   "sok",   "song",  "sou",
    "suk",    "sung",  "syu",   "syun",   "syut",  "taa",   "taai",  "taam",  "taan",  "taap",
    "taat",   "tai",   "tam",   "tan",    "tang",  "tap",   "tau",   "tek",   "teng",  "teoi",
    "teon",   "teot",  "tet",   "ti",     "tik",   "tim",   "tin",   "ting",  "tip",   "tit",
    "tiu",    "to",    "toe",   "toi",    "tok",   "tong",  "tou",   "tuk",   "tung",  "tyun",
    "tyut",   "uk",    "ung",   "waa",    "waai",  "waak",  "waan",  "waang", "waat",  "wai",
    "wak",    "wan",   "wang",  "wat",    "wau",   "we",    "wet",   "wi",    "wik",   "wing",
    "wo",     "wok",   "wong",  "wu",     "wui",   "wun",   "wut",   "za",    "zaa",   "zaai",
    "zaak",   "zaam",  "zaan",  "zaang",  "zaap",  "zaat",  "zaau",  "zai",   "zak",   "zam",
    "zan",    "zang",  "zap",   "zat",    "zau",   "ze",    "zek",   "zem",   "zeng",  "zeoi",
    "zeon",   "zeot",  "zep",   "zet",    "zeu",   "zi",    "zik",   "zim",   "zin",   "zing",
    "zip",    "zit",   "ziu",   "zo",     "zoe",   "zoek",  "zoeng", "zoet",  "zoi",   "zok",
    "zong",   "zou",   "zuk",   "zung",   "zyu",   "zyun",  "zyut",
};

// Initials, two-letter ones first so that "gw" is not read as "g".
constexpr std::array<std::string_view, 19> kInitials = {
    "gw", "kw", "ng", "b", "p", "m", "f", "d", "t", "n",
    "l",  "g",  "k",  "h", "w", "z", "c", "s", "j",
};

// y counts as a vowel because finals such as "yu" and "yun" begin with it, so "jyu" splits as j +
// yu.
bool IsVowelLetter(char c) {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

// Exact binary search in kSyllables; the returned view points into the table, not into `letters`,
// which matters because ReadJyutping clears and reuses its `letters` buffer after each syllable.
std::optional<std::string_view> FindBase(std::string_view letters) {
  const auto it = std::lower_bound(kSyllables.begin(), kSyllables.end(), letters);
  if (it != kSyllables.end() && *it == letters) {
    return *it;
  }
  return std::nullopt;
}

// 0x2019 is the right single quotation mark, accepted like the ASCII apostrophe.
bool IsSeparator(char32_t c) {
  return c == ' ' || c == '\'' || c == 0x2019 || c == '-' || text::IsSpaceLike(c) ||
         text::IsLineBreak(c);
}

// Callers that only need the nullopt may pass null for `why`.
void SetWhy(std::string* why, std::string message) {
  if (why != nullptr) {
    *why = std::move(message);
  }
}

}  // namespace

// Appends the tone as one ASCII digit, so {"gwong", 2} gives "gwong2"; this holds for tones 0 to
// 9, and the parsers here only make 1 to 6.
std::string JyutpingSyllable::Spelling() const {
  std::string out(base);
  out.push_back(static_cast<char>('0' + tone));
  return out;
}

// The span refers to the static table in its sorted order.
std::span<const std::string_view> JyutpingSyllables() {
  return kSyllables;
}

JyutpingParts SplitJyutping(std::string_view base) {
  // The syllabic nasals have no initial.
  if (base == "m" || base == "ng") {
    return {{}, base};
  }
  // h is the initial and the nasal the final: "hng" gives h + ng.
  if (base == "hm" || base == "hng") {
    return {base.substr(0, 1), base.substr(1)};
  }
  // The first listed initial that is a proper prefix followed by a vowel letter wins, so "gwong"
  // gives gw + ong rather than g + wong, and "ngaa" gives ng + aa.
  for (const std::string_view initial : kInitials) {
    if (base.size() > initial.size() && base.starts_with(initial) &&
        IsVowelLetter(base[initial.size()])) {
      return {initial, base.substr(initial.size())};
    }
  }
  // No listed initial fits, as in "aa" or "ou": the whole syllable is the final.
  return {{}, base};
}

// Strict form only: the lower-case inventory spelling plus one digit 1 to 6. "nei5" gives base
// "nei" and tone 5, while "Nei5", "nei" or "nei7" give nullopt, because FindBase matches bytes
// exactly.
std::optional<JyutpingSyllable> ParseJyutpingSyllable(std::string_view spelling) {
  if (spelling.size() < 2 || spelling.back() < '1' || spelling.back() > '6') {
    return std::nullopt;
  }
  const auto base = FindBase(spelling.substr(0, spelling.size() - 1));
  if (!base) {
    return std::nullopt;
  }
  return JyutpingSyllable{*base, spelling.back() - '0'};
}

// One pass over code points: letters gather in lower case, a digit closes the syllable gathered so
// far, a separator is allowed only with nothing pending, and any other character fails. Example:
// "Gwong2-dung1" gathers "gwong", closes it with tone 2, passes the hyphen, then closes "dung"
// with tone 1.
std::optional<std::vector<JyutpingSyllable>> ReadJyutping(std::string_view text, std::string* why) {
  std::vector<JyutpingSyllable> syllables;
  std::string letters;
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = ReadUtf8(text, pos);
    // The offset is reported before `pos` advances, so it is where the bad sequence starts.
    if (!cp.valid) {
      SetWhy(why, "a byte that is not UTF-8 at offset " + std::to_string(pos));
      return std::nullopt;
    }
    const char32_t c = cp.value;
    pos += cp.length;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // OR with 0x20 lower-cases an ASCII letter and leaves a lower-case one unchanged.
      letters.push_back(static_cast<char>(c | 0x20));
    } else if (c >= '0' && c <= '9') {
      if (letters.empty()) {
        SetWhy(why, "a tone digit " + std::string(1, static_cast<char>(c)) +
                        " without a syllable before it");
        return std::nullopt;
      }
      // 0, 7, 8 and 9 are digits but not tones; the message shows the letters with the digit, as
      // "nei7".
      if (c == '0' || c > '6') {
        SetWhy(why, "tone " + std::string(1, static_cast<char>(c)) + " in " +
                        Quoted(letters + static_cast<char>(c)) + ": tones are 1 to 6");
        return std::nullopt;
      }
      // Letters that spell no inventory syllable fail as soon as their tone digit arrives, as
      // "xyz1".
      const auto base = FindBase(letters);
      if (!base) {
        SetWhy(why, Quoted(letters) + " is not a Cantonese syllable");
        return std::nullopt;
      }
      syllables.push_back({*base, static_cast<int>(c - '0')});
      letters.clear();
    } else if (IsSeparator(c)) {
      if (!letters.empty()) {
        SetWhy(why, Quoted(letters) + " has no tone digit");
        return std::nullopt;
      }
    } else {
      // `pos` has already advanced, so the quoted text is the offending character's own bytes.
      SetWhy(why, Quoted(text.substr(pos - cp.length, cp.length)) + " has no place in jyutping");
      return std::nullopt;
    }
  }
  // Text that ends in letters, as "nei5 hou", fails here on "hou".
  if (!letters.empty()) {
    SetWhy(why, Quoted(letters) + " has no tone digit");
    return std::nullopt;
  }
  // Empty text, or text of separators only.
  if (syllables.empty()) {
    SetWhy(why, "no syllable");
    return std::nullopt;
  }
  return syllables;
}

}  // namespace msc::chinese
