// The steps between a line's text and its readings: the characters, the words of the
// maximum-probability segmentation with their tags, each character's dictionary reading, and the
// polyphone model that decides the characters the dictionary leaves open. The lexicon compiler
// learns the model through the same functions, so that training and reading see the same
// features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/lexicon.h"
#include "core/voices.h"

namespace msc::chinese {

// Longest word the segmentation looks for, in characters: bounds the work per character.
inline constexpr std::size_t kMaxWordChars = 16;
inline constexpr std::uint16_t kNoSyllable = 0xFFFF;

struct AnalysedWord {
  std::size_t begin = 0;      // first character (index into Analysis::chars)
  std::size_t end = 0;        // one past the last
  std::ptrdiff_t entry = -1;  // the lexicon entry of the whole word, or -1
  std::string_view tag;       // jieba's tag; "x" for characters outside the dictionary
};

struct Analysis {
  std::u32string chars;
  std::string utf8;                        // the same characters
  std::vector<std::size_t> byte_offsets;   // of each character in utf8, and utf8.size() last
  std::vector<std::size_t> piece_of_char;  // which piece (see Analyse) each character came from
  std::vector<AnalysedWord> words;
  std::vector<std::size_t> word_of_char;
  // Each character's reading from the dictionary alone (the word's reading, else the
  // character's usual one), kNoSyllable when it has none.
  std::vector<std::uint16_t> dictionary;

  std::string_view CharText(std::size_t i) const {
    return std::string_view(utf8).substr(byte_offsets[i], byte_offsets[i + 1] - byte_offsets[i]);
  }
  std::string_view WordText(const AnalysedWord& w) const {
    return std::string_view(utf8).substr(byte_offsets[w.begin],
                                         byte_offsets[w.end] - byte_offsets[w.begin]);
  }
};

// Analyses the pieces of a line laid end to end (each valid UTF-8): words never cross from one
// piece into the next, but the polyphone features look across pieces as far as they reach.
Analysis Analyse(const Lexicon& lexicon, const std::vector<std::string_view>& pieces,
                 Language language);

// The readings the model chooses among for character i: the usual one first. Empty when the
// model does not read this character.
std::vector<std::uint16_t> PolyphoneCandidates(const Lexicon& lexicon, const Analysis& analysis,
                                               std::size_t i);

// The hashed feature keys that fire for reading `candidate` of character i.
void PolyphoneFeatures(const Lexicon& lexicon, const Analysis& analysis, std::size_t i,
                       std::uint16_t candidate, std::vector<std::uint64_t>* keys);

// A plain rule's reading for character i (了 closing a clause, 得 after a verb, 地 before a
// verb, …), or kNoSyllable when no rule speaks.
std::uint16_t RuleReading(const Lexicon& lexicon, const Analysis& analysis, std::size_t i);

// Character i's Mandarin reading: a rule's, else the model's choice when the model reads the
// character, else the dictionary's. With `use_model` false: the dictionary's alone.
std::uint16_t MandarinReading(const Lexicon& lexicon, const Analysis& analysis, std::size_t i,
                              bool use_model = true);

}  // namespace msc::chinese
