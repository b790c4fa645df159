// What the engine says for a line of text: tokens in the order of the text, each a word or a
// rewritten stretch (a number, a date, a unit, a symbol) in one language, with its syllables
// before and after tone changes. The reading tool prints them; the synthesizer is given the
// spoken forms.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/voices.h"

namespace msc::reading {

// The pause that follows a token: none inside a phrase, a short one at a clause mark or phrase
// boundary, a longer one at the end of a sentence.
enum class Pause { kNone, kPhrase, kSentence };

struct Token {
  std::size_t start = 0;  // the token's first code point in the line
  std::size_t end = 0;    // one past its last code point
  Language language = Language::kMandarin;
  // Mandarin: pinyin syllables with tone digits 1-5 ("v" for ü), in citation form (dictionary
  // tones, before tone changes); for Chinese characters read as written, exactly one per
  // character. Cantonese: jyutping syllables with tones 1-6. English: the words said.
  std::vector<std::string> reading;
  // What the synthesizer is given: the syllables after tone changes, neutral tones and erhua
  // (which merges 儿 into the syllable before it, so there may be fewer than in `reading`);
  // for English, the words said.
  std::vector<std::string> spoken;
  Pause pause_after = Pause::kNone;
  bool operator==(const Token&) const = default;
};

}  // namespace msc::reading
