#include "chinese/normaliser.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "chinese/number_reading.h"
#include "chinese/number_words.h"
#include "english/english_normaliser.h"
#include "english/number_parse.h"
#include "text/language_runs.h"
#include "text/unicode.h"

namespace msc::chinese {
namespace {

using english::LineText;
using english::SpanList;

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += text::ReadUtf8(utf8, pos).length) {
    ++count;
  }
  return count;
}

bool IsLatin(char32_t c) {
  return c != 0 && text::IsLatinLetter(c);
}

bool IsLatinOrDigit(char32_t c) {
  return IsLatin(c) || english::IsAsciiDigit32(c);
}

// Characters that may start a number: digits, signs, currency symbols and comparisons.
bool MayStartNumber(char32_t c) {
  constexpr std::u32string_view kStarts =
      U"+-\u2212\u00B1\u00A5$\u20AC\u00A3\u20A9\u20B9\u20BD"
      U"=<>\u2248\u2260\u2264\u2265\u2266\u2267";
  return english::IsAsciiDigit32(c) || kStarts.find(c) != std::u32string_view::npos;
}

class LineReader {
 public:
  LineReader(const LineText& line, Language chinese, SpanList& out)
      : line_(line), chinese_(chinese), out_(out) {}

  // Chinese text from `pos` to `end`; a number may run on past `end` to take in a unit or a
  // currency code written in Latin letters ("5kg", "100USD"). Returns where reading stopped.
  std::size_t ReadChinese(std::size_t pos, std::size_t end) {
    while (pos < end) {
      const char32_t original = line_.original[pos];
      const char32_t c = line_.folded[pos];
      if (text::IsHan(original)) {
        std::size_t han_end = pos + 1;
        while (han_end < end && text::IsHan(line_.original[han_end])) {
          ++han_end;
        }
        out_.AddHan(pos, han_end);
        pos = han_end;
      } else if (const std::size_t number_end = ReadNumbers(pos); number_end > pos) {
        pos = number_end;
      } else if (IsLatin(c)) {
        // Full-width letters: Latin words all the same.
        std::size_t word_end = pos + 1;
        while (word_end < end && IsLatinOrDigit(line_.folded[word_end])) {
          ++word_end;
        }
        english::AppendEnglishSpans(line_, pos, word_end, out_);
        pos = word_end;
      } else {
        ReadSymbol(pos);
        ++pos;
      }
    }
    return pos;
  }

  // Latin words in Chinese text, for the English voice; flight and model codes (CA1234) are said
  // letter by letter in English and digit by digit in Chinese, and money written with letters
  // ("US$20") in Chinese.
  std::size_t ReadLatin(std::size_t pos, std::size_t end) {
    std::size_t english_from = pos;
    std::size_t at = pos;
    while (at < end) {
      const bool word_start =
          IsLatin(line_.folded[at]) && (at == 0 || !IsLatinOrDigit(line_.folded[at - 1]));
      if (!word_start) {
        ++at;
        continue;
      }
      std::size_t done = ReadCode(at, end, english_from);
      if (done == at) {
        done = ReadNumbers(at, english_from, /*only_currency=*/true);
      }
      if (done > at) {
        english_from = done;
        at = done;
        continue;
      }
      ++at;
    }
    if (english_from < end) {
      english::AppendEnglishSpans(line_, english_from, end, out_);
    }
    return std::max(end, english_from);
  }

 private:
  // A chain of numbers at `pos`; with `flush_from`, the English text from there to `pos` is
  // written first.
  std::size_t ReadNumbers(std::size_t pos, std::size_t flush_from = SIZE_MAX,
                          bool only_currency = false) {
    if (!only_currency && !MayStartNumber(line_.folded[pos])) {
      return pos;
    }
    const std::optional<english::NumberChain> chain = english::ReadNumberChain(
        line_, pos, english::ParseOptions{.chinese = true, .limit = line_.size()});
    if (!chain) {
      return pos;
    }
    if (flush_from < pos) {
      english::AppendEnglishSpans(line_, flush_from, pos, out_);
    }
    AppendChineseNumbers(line_, *chain, chinese_, out_);
    return chain->end;
  }

  // "CA1234", "G1234", "A380": up to three capitals and three digits or more.
  std::size_t ReadCode(std::size_t pos, std::size_t end, std::size_t flush_from) {
    std::size_t letters_end = pos;
    while (letters_end < end && line_.folded[letters_end] >= 'A' &&
           line_.folded[letters_end] <= 'Z') {
      ++letters_end;
    }
    std::size_t digits_end = letters_end;
    while (digits_end < line_.size() && english::IsAsciiDigit32(line_.folded[digits_end])) {
      ++digits_end;
    }
    if (letters_end - pos > 3 || digits_end - letters_end < 3 ||
        (digits_end < line_.size() && IsLatin(line_.folded[digits_end]))) {
      return pos;
    }
    if (flush_from < pos) {
      english::AppendEnglishSpans(line_, flush_from, pos, out_);
    }
    out_.AddEnglish(
        pos, letters_end,
        english::SpelledLetters(std::u32string_view(line_.folded).substr(pos, letters_end - pos)));
    std::string digits;
    for (std::size_t i = letters_end; i < digits_end; ++i) {
      digits.push_back(static_cast<char>(line_.folded[i]));
    }
    out_.AddRewritten(letters_end, digits_end, ChineseDigits(digits, chinese_, true), true);
    return digits_end;
  }

  // A character that is neither Chinese, nor a number, nor a letter: "@" and "&" between Latin
  // words are said in English ("abc@qq.com"), a currency sign without a number is its currency's
  // name (€ 欧元); everything else is silent.
  void ReadSymbol(std::size_t pos) {
    const char32_t c = line_.folded[pos];
    if (const english::Currency* currency = english::FindCurrency(std::u32string(1, c));
        currency != nullptr && currency->prefix) {
      out_.AddRewritten(
          pos, pos + 1,
          std::string(chinese_ == Language::kCantonese ? currency->cantonese : currency->mandarin),
          false);
      return;
    }
    const bool between_words = pos > 0 && IsLatinOrDigit(line_.folded[pos - 1]) &&
                               pos + 1 < line_.size() && IsLatinOrDigit(line_.folded[pos + 1]);
    if (between_words && (c == '@' || c == '&')) {
      out_.AddEnglish(pos, pos + 1, c == '@' ? "at" : "and");
      return;
    }
    out_.AddSilent(pos, pos + 1);
  }

  const LineText& line_;
  Language chinese_;
  SpanList& out_;
};

}  // namespace

std::vector<NormalisedSpan> NormaliseLine(std::string_view utf8_line, Language voice_language) {
  const LineText line = english::DecodeLine(utf8_line);
  SpanList out(line);
  const Language chinese =
      voice_language == Language::kEnglish ? Language::kMandarin : voice_language;
  LineReader reader(line, chinese, out);
  std::size_t pos = 0;
  std::size_t run_start = 0;
  for (const LanguageRun& run : SplitLanguageRuns(utf8_line, voice_language)) {
    const std::size_t run_end = run_start + CodePointCount(run.text);
    if (run_end > pos) {
      const std::size_t from = std::max(run_start, pos);
      if (run.language != Language::kEnglish) {
        pos = reader.ReadChinese(from, run_end);
      } else if (voice_language == Language::kEnglish) {
        english::AppendEnglishSpans(line, from, run_end, out);
        pos = run_end;
      } else {
        pos = reader.ReadLatin(from, run_end);
      }
    }
    run_start = run_end;
  }
  return std::move(out).Take();
}

}  // namespace msc::chinese
