// Reading eSpeak NG's phoneme text (Synthesizer::Phonemes): in its Mandarin and Cantonese
// phonemes every syllable carries exactly one tone number.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace msc {

// The runs of digits in the phoneme text, in order: one tone number per syllable.
inline std::vector<std::string> ToneNumbers(const std::string& phonemes) {
  std::vector<std::string> tones;
  bool in_number = false;
  for (const char c : phonemes) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !in_number) {
      tones.emplace_back();
    }
    if (digit) {
      tones.back() += c;
    }
    in_number = digit;
  }
  return tones;
}

// The phoneme text without its tone numbers.
inline std::string WithoutTones(std::string phonemes) {
  std::erase_if(phonemes, [](char c) { return c >= '0' && c <= '9'; });
  return phonemes;
}

}  // namespace msc
