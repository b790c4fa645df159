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
  // Said for digits or symbols: a number that ends in 一 and is followed by more of them, not by
  // a measure word or noun written in characters, is a number alone (1:0, 1 < 2): 一 stays yi1.
  bool rewritten = false;
};

// The spoken syllables of each word of one sentence, in order: exactly one list per word given,
// each as long as the word's citation list, or one shorter where erhua merged 儿 into the syllable
// before it ("dian3" and "er5" become "dianr3": the syllable's letters, "r", then its tone digit).
//
// - Neutral tones: those of the dictionary; the particles 的 地 了 着 们 么 吗 呢 吧 啊…, 得 after
//   a verb or adjective, 过 after a verb (去过, 看 过; not 经过, 过去, 要 过 马路), 上 and 里 after
//   a noun; 子 as a noun suffix (桌子; not 孔子, 原子, 电子); reduplicated kinship terms and verbs
//   (妈妈, 看看); a short list of common words (东西, 时候, 知道, 石头, 起来…).
// - Erhua: a final 儿 of a longer word merges (一点儿, 哪儿, 小孩儿); 儿 keeps its syllable where
//   it means a child or a person (儿子, 女儿, 婴儿, 孤儿), in names, and alone.
// - 一: yi1 in numbers and digits, as an ordinal, at the end of a word or a phrase; before 百 千
//   万 亿 and elsewhere yi2 before a fourth tone and yi4 before the others, judging a neutral next
//   syllable by its own tone (一个 yi2 ge5); yi5 between a verb and its copy (看一看).
// - 不: bu5 in A-不-A questions (是不是) and potential complements (看不见, 对不起); otherwise bu2
//   before a fourth tone, bu4 before the others and at the end.
// - Third-tone sandhi (3-3 becomes 2-3) applies within a clause, innermost structure first:
//   inside a word (feet of two syllables from the left; a three-syllable word is [AB]C, or A[BC]
//   after a modifier such as 小 or in a name), then where a neutral monosyllable leans on the
//   word before it, then between monosyllabic words paired from the left (我很|好 wo2 hen2 hao3),
//   then where a lone monosyllabic word leans on its neighbour (小|老虎 xiao3 lao2 hu3), then
//   between any other neighbours. A neutral syllable stops it, except one that came from a third
//   tone (想想 xiang2 xiang5, 小姐 xiao2 jie5); not in kinship terms (姐姐 jie3 jie5) or before
//   the suffix 子 (椅子 yi3 zi5). Digits said one by one take it like any word (五五 wu2 wu3).
//
// Time and memory are linear in the number of syllables; nothing recurses.
std::vector<std::vector<std::string>> SpokenSyllables(std::span<const WordForTones> sentence);

}  // namespace msc::chinese
