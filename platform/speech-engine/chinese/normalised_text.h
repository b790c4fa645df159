// A line of text after normalisation: spans that cover the line in order, without gaps, each
// saying how one stretch of the input is read. Digits, symbols and units become the Chinese
// characters that are said for them; Latin words go to the English voice; punctuation and spaces
// are not spoken but mark pauses.
#pragma once

#include <cstddef>
#include <string>

namespace msc::chinese {

enum class SpanKind {
  kHan,        // Chinese characters read as written; `text` is the input itself
  kRewritten,  // digits, symbols or units; `text` holds the Chinese characters said for them
  kEnglish,    // Latin words, read by the English voice; `text` is what that voice reads
  kSilent,     // punctuation, spaces and anything without a reading; `text` is the input itself
};

struct NormalisedSpan {
  std::size_t start = 0;  // the span's first code point in the line
  std::size_t end = 0;    // one past its last code point
  SpanKind kind = SpanKind::kSilent;
  std::string text;  // UTF-8
  // Rewritten digits said one by one (a year, a phone number, a code, a room number): their
  // 一 keeps its own tone instead of changing before the next syllable.
  bool digit_by_digit = false;
  bool operator==(const NormalisedSpan&) const = default;
};

}  // namespace msc::chinese
