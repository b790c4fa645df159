// What the normaliser's tests share: spans written compactly ("H:房间 | R:三零二#"), and the
// promises every normalisation keeps, checked with a UTF-8 reader of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/normalised_text.h"

namespace msc::chinese {

inline void PrintTo(const NormalisedSpan& span, std::ostream* os) {
  *os << "[" << span.start << ", " << span.end << ") kind " << static_cast<int>(span.kind) << " \""
      << span.text << "\"" << (span.digit_by_digit ? " digit by digit" : "");
}

}  // namespace msc::chinese

namespace msc::chinese::testing {

// The spans that say something, as "kind:text", "#" after digits read one by one, joined by
// " | ": H Chinese characters as written, R rewritten, E English. Silent spans are left out.
inline std::string Describe(const std::vector<NormalisedSpan>& spans) {
  std::string out;
  for (const NormalisedSpan& span : spans) {
    if (span.kind == SpanKind::kSilent) {
      continue;
    }
    if (!out.empty()) {
      out += " | ";
    }
    out += span.kind == SpanKind::kHan ? "H:" : span.kind == SpanKind::kRewritten ? "R:" : "E:";
    out += span.text;
    if (span.digit_by_digit) {
      out += '#';
    }
  }
  return out;
}

inline std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      value = (value << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out.push_back(value);
    i += length;
  }
  return out;
}

// Chinese characters as the normaliser's callers count them: the CJK ideograph blocks and 〇.
inline bool IsChineseCharacter(char32_t c) {
  return c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x323AF);
}

// Spans cover the line in order without gaps, none empty; Chinese characters of the line are in
// kHan spans only, whose text is the line's; silent text is the line's; rewritten text is Chinese
// characters only, and English text holds none.
inline ::testing::AssertionResult KeepsPromises(std::string_view line,
                                                const std::vector<NormalisedSpan>& spans) {
  const std::u32string text = CodePoints(line);
  std::size_t at = 0;
  for (const NormalisedSpan& span : spans) {
    const std::string where = "span [" + std::to_string(span.start) + ", " +
                              std::to_string(span.end) + ") \"" + span.text + "\"";
    if (span.start != at || span.end <= span.start || span.end > text.size()) {
      return ::testing::AssertionFailure() << where << " does not follow on at " << at;
    }
    const std::u32string covered = text.substr(span.start, span.end - span.start);
    const std::u32string said = CodePoints(span.text);
    bool covers_han = false;
    for (const char32_t c : covered) {
      covers_han = covers_han || IsChineseCharacter(c);
    }
    switch (span.kind) {
      case SpanKind::kHan:
      case SpanKind::kSilent:
        if (said != covered) {
          return ::testing::AssertionFailure() << where << " is not the line's own text";
        }
        if (span.kind == SpanKind::kSilent && covers_han) {
          return ::testing::AssertionFailure() << where << " silences Chinese characters";
        }
        break;
      case SpanKind::kRewritten:
      case SpanKind::kEnglish:
        if (covers_han) {
          return ::testing::AssertionFailure() << where << " rewrites Chinese characters";
        }
        if (said.empty()) {
          return ::testing::AssertionFailure() << where << " says nothing";
        }
        for (const char32_t c : said) {
          if (IsChineseCharacter(c) != (span.kind == SpanKind::kRewritten)) {
            return ::testing::AssertionFailure() << where << " mixes scripts";
          }
        }
        break;
    }
    at = span.end;
  }
  if (at != text.size()) {
    return ::testing::AssertionFailure() << "spans end at " << at << " of " << text.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace msc::chinese::testing
