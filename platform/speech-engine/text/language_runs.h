// Cutting text into stretches that one voice can read, each in one language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/voices.h"

namespace msc {

// A stretch of text in one language.
struct LanguageRun {
  std::string text;
  Language language;
  bool operator==(const LanguageRun&) const = default;
};

// Cuts text into runs that one voice can read. For a Mandarin or Cantonese voice, runs of Latin
// words ("Python", "banana", "Windows", "Hello, world") become English runs; for an English voice,
// runs of Chinese characters become Mandarin runs. Everything else stays in the voice's language.
//
// A Latin run begins at a Latin letter and takes in digits after letters ("Python3"), apostrophes
// and hyphens between letters ("don't", "e-mail"), spaces and , . ! ? : ; between words, and
// those marks right after its last word ("Hello, world!"); not the spaces after it. Digits on
// their own stay in the voice's language. A Chinese run takes in the full-width punctuation among
// and after its characters and the numbers touching them ("3个", "第3", "「北京」"), but not the
// digits that end a Latin word ("MP3"). Runs are cut only between characters (an invalid byte
// counts as one) and, laid end to end, give the text back.
std::vector<LanguageRun> SplitLanguageRuns(std::string_view utf8, Language voice_language);

}  // namespace msc
