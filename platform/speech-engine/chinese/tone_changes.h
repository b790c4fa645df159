// From the citation syllables of a Mandarin sentence to the syllables that are spoken: third-tone
// sandhi, the tones of 一 and 不, neutral tones beyond those the dictionary gives, and erhua.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msc::chinese {

// One word of a sentence as the lexicon gives it.
struct WordForTones {
  std::u32string text;   // the word's characters
  std::string_view tag;  // its part-of-speech tag in jieba's tag set; empty for an unknown word
  // Citation pinyin, one per character: letters, "v" for ü, then a tone digit 1-5 (5 neutral).
  // A syllable that does not have this shape is passed through untouched, and when there are not
  // exactly as many syllables as characters the rules that look at characters leave the word be.
  std::vector<std::string> syllables;
  bool digit_by_digit = false;     // digits said one by one (a year, a phone number): 一 stays yi1
  bool phrase_ends_after = false;  // a clause mark or the end of the sentence follows
};

// The spoken syllables of each word of one sentence, in order: exactly one list per word given,
// each as long as the word's citation list, or shorter where erhua merged 儿 into the syllable
// before it ("dian3" and "er5" become "dianr3": the syllable, "r", then its tone digit).
//
// Third-tone sandhi applies within a clause, innermost structure first: inside a word, then
// between monosyllabic words paired from the left, then where a lone monosyllable leans on its
// neighbour, then between the rest. Neutral syllables and particles lean on the word before them.
// Time and memory are linear in the number of syllables; nothing recurses.
std::vector<std::vector<std::string>> SpokenSyllables(std::span<const WordForTones> sentence);

}  // namespace msc::chinese
