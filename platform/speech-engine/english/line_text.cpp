/*
 * Decodes a UTF-8 line into code points plus a width-folded copy, and builds the span list from
 * code-point ranges of that line. DecodeLine fills `original` first and then folds it one for one,
 * so a position indexes both strings alike. SpanList holds a reference to the line and copies each
 * plain span's original text from it, so the line must outlive the list.
 */
#include "english/line_text.h"

#include "text/unicode.h"

namespace msc::english {

// Full-width ASCII forms sit at a fixed distance above ASCII: U+FF11 minus 0xFEE0 is U+0031, the
// digit 1.
char32_t FoldWidth(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) {
    return c - 0xFEE0;
  }
  switch (c) {
    case 0xFFE5:  // full-width yen sign
      return 0xA5;
    case 0xFFE1:  // full-width pound sign
      return 0xA3;
    case 0xFE62:  // small plus sign
      return '+';
    case 0xFE63:  // small hyphen-minus
      return '-';
    default:
      return c;
  }
}

LineText DecodeLine(std::string_view utf8) {
  LineText line;
  line.original.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::ReadUtf8(utf8, pos);
    // An invalid sequence still yields one code point, so positions after it keep their alignment
    // with `folded`.
    line.original.push_back(cp.valid ? cp.value : text::kReplacementCharacter);
    pos += cp.length;
  }
  line.folded.reserve(line.original.size());
  for (const char32_t c : line.original) {
    line.folded.push_back(FoldWidth(c));
  }
  return line;
}

void AppendUtf8(std::string& out, std::u32string_view text) {
  for (const char32_t c : text) {
    text::AppendUtf8(out, c);
  }
}

std::string LineText::Utf8(std::size_t begin, std::size_t end) const {
  std::string out;
  AppendUtf8(out, std::u32string_view(original).substr(begin, end - begin));
  return out;
}

void SpanList::AddPlain(std::size_t start, std::size_t end, SpanKind kind) {
  if (start >= end) {
    return;
  }
  // A plain span of the same kind that starts where the last one ends extends it: kHan [0,2) then
  // kHan [2,5) leaves one span [0,5) with both texts joined.
  if (!spans_.empty() && spans_.back().kind == kind && spans_.back().end == start) {
    spans_.back().end = end;
    AppendUtf8(spans_.back().text, std::u32string_view(line_.original).substr(start, end - start));
    return;
  }
  spans_.push_back({start, end, kind, line_.Utf8(start, end), false});
}

void SpanList::AddRewritten(std::size_t start, std::size_t end, std::string text,
                            bool digit_by_digit) {
  if (start >= end) {
    return;
  }
  // Empty text is written as silence over the same range, so the range stays covered.
  if (text.empty()) {
    AddSilent(start, end);
    return;
  }
  spans_.push_back({start, end, SpanKind::kRewritten, std::move(text), digit_by_digit});
}

void SpanList::AddEnglish(std::size_t start, std::size_t end, std::string text) {
  if (start >= end) {
    return;
  }
  if (text.empty()) {
    AddSilent(start, end);
    return;
  }
  spans_.push_back({start, end, SpanKind::kEnglish, std::move(text), false});
}

}  // namespace msc::english
