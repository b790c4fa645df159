// A line of text as the normalisers read it: decoded into code points, with a folded copy in
// which full-width forms of ASCII are plain ASCII, so that "１２：３０" matches what "12:30"
// matches; and the list of spans that they write, which merges neighbouring spans of Chinese
// characters and of silence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/normalised_text.h"

namespace msc::english {

using chinese::NormalisedSpan;
using chinese::SpanKind;

struct LineText {
  std::u32string original;  // the line's code points; a byte that starts no character is U+FFFD
  std::u32string folded;  // one for one with `original`: full-width ASCII forms, ￥ and ￡ folded

  std::size_t size() const { return original.size(); }
  // The folded character at `pos`, or 0 past the end: lookups near the end need no bounds checks.
  char32_t At(std::size_t pos) const { return pos < folded.size() ? folded[pos] : 0; }
  // The original character at `pos`, or 0 past the end.
  char32_t OriginalAt(std::size_t pos) const { return pos < original.size() ? original[pos] : 0; }
  // The original text of [begin, end) in UTF-8.
  std::string Utf8(std::size_t begin, std::size_t end) const;
};

LineText DecodeLine(std::string_view utf8);

// The full-width form of an ASCII character as that character; anything else unchanged.
char32_t FoldWidth(char32_t c);

void AppendUtf8(std::string& out, std::u32string_view text);

// Spans written in line order. Neighbouring kHan spans merge, and so do neighbouring kSilent
// spans; a rewritten or English span without text is written as silence, so that every span has
// something to say or is plainly silent.
class SpanList {
 public:
  explicit SpanList(const LineText& line) : line_(line) {}

  void AddHan(std::size_t start, std::size_t end) { AddPlain(start, end, SpanKind::kHan); }
  void AddSilent(std::size_t start, std::size_t end) { AddPlain(start, end, SpanKind::kSilent); }
  void AddRewritten(std::size_t start, std::size_t end, std::string text,
                    bool digit_by_digit = false);
  void AddEnglish(std::size_t start, std::size_t end, std::string text);

  // Where the next span starts: the end of the last one.
  std::size_t end() const { return spans_.empty() ? 0 : spans_.back().end; }
  const LineText& line() const { return line_; }
  std::vector<NormalisedSpan> Take() && { return std::move(spans_); }

 private:
  void AddPlain(std::size_t start, std::size_t end, SpanKind kind);

  const LineText& line_;
  std::vector<NormalisedSpan> spans_;
};

}  // namespace msc::english
