// Readings of the Chinese characters of a normalised line: words from segmentation, each with
// its part-of-speech tag and its citation syllables (Mandarin pinyin or Cantonese jyutping),
// polyphonic characters decided from their context.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/lexicon.h"
#include "chinese/normalised_text.h"
#include "core/voices.h"
#include "reading/tokens.h"

namespace msc::chinese {

// One word of the segmentation, for the tone stage.
struct ReadWord {
  std::string text;                  // UTF-8
  std::string tag;                   // jieba's tag set; "x" for a character outside the dictionary
  std::vector<std::string> reading;  // citation syllables, one per character
  bool operator==(const ReadWord&) const = default;
};

// A token with the words it is made of: one word for a kHan span's word, all the words of the
// rewritten text for a kRewritten span.
struct ReadToken {
  reading::Token token;  // `spoken` is a copy of `reading`
  std::vector<ReadWord> words;
  bool digit_by_digit = false;  // the span's flag
  bool rewritten = false;       // the words said for digits or symbols (a kRewritten span)
};

// The pause that punctuation calls for: a sentence mark (。！？ . ! ?) a sentence pause, a clause
// mark (，、；： , ; :) a phrase pause, anything else none.
reading::Pause PauseOf(std::string_view silent_text);

// Tokens for the kHan and kRewritten spans of one line, in order. kEnglish and kSilent spans give
// none, but a kSilent span with a clause mark (，、；：) or a sentence mark (。！？, and their
// ASCII forms) sets the pause after the token just before it, when nothing else came between. A
// character without any reading (outside every dictionary) gives no token. `line_utf8` is
// the line the spans were cut from; the spans' texts are what is read.
std::vector<ReadToken> ReadChineseWords(const Lexicon& lexicon, std::string_view line_utf8,
                                        std::span<const NormalisedSpan> spans, Language language);

// The same tokens without their words.
std::vector<reading::Token> ReadChinese(const Lexicon& lexicon, std::string_view line_utf8,
                                        std::span<const NormalisedSpan> spans, Language language);

}  // namespace msc::chinese
