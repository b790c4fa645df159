// The CPP polyphone sentences as the lexicon compiler learns from them and the measures test on
// them: each sentence marks one character between two U+2581 marks, its label is that
// character's pinyin. Every fifth line is kept aside, never learnt from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msc::chinese {

struct PolyphoneSample {
  std::string sentence;   // without the marks
  std::size_t index = 0;  // the marked character, in code points
  std::string character;  // its UTF-8
  std::string reading;    // its label with "u:" written "v", as the lexicon writes pinyin
};

// Reads one line of the sentences and its label; false for a line without exactly one marked
// character or with a label that is not a pinyin syllable with a tone digit.
bool ParsePolyphoneSample(std::string_view sentence, std::string_view label,
                          PolyphoneSample* sample);

// Lines 5, 10, 15, … (counted from 1; `line` counts from 0) are kept aside.
inline bool IsHeldOut(std::size_t line) {
  return line % 5 == 4;
}

}  // namespace msc::chinese
