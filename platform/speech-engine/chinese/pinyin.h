// Mandarin syllables in pinyin: the inventory of the syllables Mandarin has, the engine's own
// spelling of a syllable with its tone ("zhong1", "lv4", "dianr3"), and a reader of pinyin as
// people write it, with tone digits or tone marks.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msc::chinese {

// A syllable of the inventory with its tone. The engine spells it as `base`, then "r" when
// erhua merges a following 儿 into it, then the tone digit: "zhong1", "lv4", "ma5", "dianr3".
// "v" stands for ü where pinyin writes ü (lv, nve); after j, q, x and y it is written "u" as
// pinyin does (ju, xue, yuan).
struct PinyinSyllable {
  std::string_view base;  // a syllable of PinyinSyllables(), pointing into it
  int tone = 5;           // 1 to 4, or 5 for the neutral tone
  bool erhua = false;

  std::string Spelling() const;
  bool operator==(const PinyinSyllable&) const = default;
};

// Every Mandarin syllable without its tone, in alphabetical order: the syllables of the standard
// table, the colloquial ones that dictionaries keep (zhei, shei, den, tei, …) and the
// interjections m, n, ng, hm and hng.
std::span<const std::string_view> PinyinSyllables();

// True when `base` (without "r" or tone) may take erhua: every syllable but er itself, e (whose
// erhua would be spelled er) and the interjections without a vowel (m, n, ng, hm, hng).
bool TakesErhua(std::string_view base);

// Reads one syllable in the engine's spelling (lower-case, tone digit 1-5 at the end, "r" before
// it for erhua). nullopt for anything else: no tone, another spelling of ü, upper case, a
// syllable Mandarin does not have.
std::optional<PinyinSyllable> ParsePinyinSyllable(std::string_view spelling);

// Reads pinyin as a person writes it, in any bytes: syllables apart or written together as words
// ("chong2 qing4", "chong2qing4", "Chóngqìng", "xi'an"), tone digits 1-5 after a syllable or tone
// marks on its vowel (precomposed or combining), ü written ü, v or u: ("lü4", "lv4", "lu:4"),
// upper or lower case, erhua as "dianr3", "dian3r" or "diǎnr". Spaces, apostrophes and hyphens
// separate syllables. Letters written together are cut the way pinyin's spelling rules allow: a
// syllable that begins with a, o or e follows another only after an apostrophe, so "xian" is one
// syllable and "xi'an" two; of several cuts the one with the longest first syllable wins.
//
// A syllable with neither a tone digit nor a tone mark has the neutral tone, as pinyin writes it
// ("ma1ma" is ma1 ma5, "zhong" is zhong5).
//
// Returns nullopt, and says why in `why`, for text without a syllable, a letter run that is not
// Mandarin ("xq9"), a tone other than 1-5 ("zhi7"), two tones on one syllable, erhua on a
// syllable that cannot take it, or a character that has no place in pinyin. Linear in the length
// of the text.
std::optional<std::vector<PinyinSyllable>> ReadPinyin(std::string_view text,
                                                      std::string* why = nullptr);

}  // namespace msc::chinese
