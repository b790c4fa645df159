/*
 * Turns the content of a say-as element into spoken text in Mandarin, Cantonese or English.
 * NormaliseSayAs decodes the text into a LineText, trims the spaces around it and hands the rest
 * to SayAsReader. The reader picks one Read… method from the lowered interpret-as value; that
 * method checks the content and then writes spans into the shared SpanList, either as English
 * words or as rewritten Chinese text. Text holding Han characters (unless read character by
 * character) and content a reader rejects both fall back to NormaliseLine, and the result keeps
 * the reason.
 */
#include "chinese/say_as.h"

#include <algorithm>
#include <optional>

#include "chinese/normaliser.h"
#include "chinese/number_reading.h"
#include "chinese/number_words.h"
#include "english/english_normaliser.h"
#include "english/number_parse.h"
#include "english/number_words.h"
#include "text/unicode.h"

namespace msc::chinese {
namespace {

using english::LineText;
using english::NumberChain;
using english::NumberItem;
using english::SpanList;

// Lowers ASCII only; the bytes of multi-byte UTF-8 sequences lie outside A-Z and are left alone.
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return out;
}

// Strips only spaces and tabs, not other Unicode spaces.
std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Reads the content [begin, end) of a say-as element; each Read… returns false when the content
// does not fit, with `problem_` set.
class SayAsReader {
 public:
  SayAsReader(const LineText& line, std::size_t begin, std::size_t end, Language language,
              SpanList& out)
      : line_(line), begin_(begin), end_(end), language_(language), out_(out) {}

  const std::string& problem() const { return problem_; }

  // `how` arrives already lowered and trimmed from NormaliseSayAs. "cardinal" and "number" read
  // alike, "unit" also demands a unit, and the four per-character names share one reading.
  bool Read(std::string_view how, std::string_view format) {
    if (how == "cardinal" || how == "number") {
      return ReadCardinal(/*needs_unit=*/false);
    }
    if (how == "unit") {
      return ReadCardinal(/*needs_unit=*/true);
    }
    if (how == "ordinal") {
      return ReadOrdinal();
    }
    if (how == "digits") {
      return ReadCharacters(/*phone=*/false, /*digits_only=*/true);
    }
    if (how == "characters" || how == "spell-out" || how == "letters" || how == "verbatim") {
      return ReadCharacters(/*phone=*/false, /*digits_only=*/false);
    }
    if (how == "telephone") {
      return ReadCharacters(/*phone=*/true, /*digits_only=*/true);
    }
    if (how == "date") {
      return ReadDate(format);
    }
    if (how == "time") {
      return ReadTime();
    }
    if (how == "currency") {
      return ReadCurrency(format);
    }
    if (how == "fraction") {
      return ReadFraction();
    }
    return Fail("interpret-as " + text::Quoted(how) + " is not one this engine reads");
  }

 private:
  bool English() const { return language_ == Language::kEnglish; }
  // Maps English to Mandarin, so the Chinese helpers always receive a Chinese language.
  Language Chinese() const { return English() ? Language::kMandarin : language_; }

  bool Fail(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }

  std::string Content() const { return line_.Utf8(begin_, end_); }

  // Covers the whole content range with one span.
  void Say(std::string text) {
    if (English()) {
      out_.AddEnglish(begin_, end_, std::move(text));
    } else {
      out_.AddRewritten(begin_, end_, std::move(text));
    }
  }

  // The one number item that makes up the whole content.
  std::optional<NumberItem> WholeItem() const {
    // Parses from begin_ with the parser stopped at end_. The result is rejected unless the chain
    // reaches exactly end_, holds a single item and has no leading or trailing part.
    const std::optional<NumberChain> chain = english::ReadNumberChain(
        line_, begin_, english::ParseOptions{.chinese = !English(), .limit = end_});
    if (!chain || chain->end != end_ || chain->items.size() != 1 || chain->leading ||
        chain->trailing) {
      return std::nullopt;
    }
    return chain->items[0];
  }

  bool ReadCardinal(bool needs_unit) {
    std::optional<NumberItem> item = WholeItem();
    // A quantity flagged ordinal is refused as a cardinal; ReadOrdinal does not check that flag
    // and accepts it.
    if (!item || item->kind != english::ItemKind::kQuantity || item->quantity.ordinal ||
        (needs_unit && item->quantity.unit == nullptr)) {
      return Fail(text::Quoted(Content()) +
                  (needs_unit ? " is not a number with a unit" : " is not a number"));
    }
    Say(English() ? english::EnglishQuantityWords(item->quantity)
                  : ChineseQuantityText(item->quantity, Chinese()));
    return true;
  }

  bool ReadOrdinal() {
    std::optional<NumberItem> item = WholeItem();
    if (!item || item->kind != english::ItemKind::kQuantity) {
      return Fail(text::Quoted(Content()) + " is not a whole number");
    }
    const english::Quantity& q = item->quantity;
    // Only a bare integer may be an ordinal: any sign (plus as well as minus), currency, percent,
    // unit, decimal point or decade fails.
    if (q.sign != 0 || q.currency != nullptr || q.percent != 0 || q.unit != nullptr ||
        q.number.has_point || q.decade) {
      return Fail(text::Quoted(Content()) + " is not a whole number");
    }
    if (English()) {
      Say(english::OrdinalWords(q.number.integer));
    } else {
      // The language's ordinal prefix goes before the cardinal, and liang_before_units is turned
      // off for it.
      Say(std::string(WordsFor(Chinese()).ordinal) +
          ChineseCardinal(q.number.integer, Chinese(), {.liang_before_units = false}));
    }
    return true;
  }

  // One character at a time. For telephone numbers only digits, "+" and separators may appear.
  bool ReadCharacters(bool phone, bool digits_only) {
    // Telephone content may hold digits, "+", "-", "(", ")", ".", "/" and spaces. Anything else
    // fails before any span is written.
    if (phone) {
      for (std::size_t i = begin_; i < end_; ++i) {
        const char32_t c = line_.folded[i];
        if (!english::IsAsciiDigit32(c) && c != '+' && c != '-' && c != '(' && c != ')' &&
            c != '.' && c != ' ' && c != '/' && !text::IsSpaceLike(c)) {
          return Fail(text::Quoted(Content()) + " is not a phone number");
        }
      }
    }
    // Plain digit strings allow only digits, space, hyphen, comma and point.
    if (digits_only && !phone) {
      for (std::size_t i = begin_; i < end_; ++i) {
        const char32_t c = line_.folded[i];
        if (!english::IsAsciiDigit32(c) && c != ' ' && c != '-' && c != ',' && c != '.') {
          return Fail(text::Quoted(Content()) + " is not a string of digits");
        }
      }
    }
    std::size_t pos = begin_;
    // Each position lands in exactly one span. Digit runs are read together and "+" is said only
    // in telephone mode. Han characters are passed on, a Latin letter is spelled with its trailing
    // combining marks, and anything else, including "+" outside telephone mode, is silent.
    while (pos < end_) {
      const char32_t c = line_.folded[pos];
      if (english::IsAsciiDigit32(c)) {
        std::size_t digits_end = pos;
        std::string digits;
        while (digits_end < end_ && english::IsAsciiDigit32(line_.folded[digits_end])) {
          digits.push_back(static_cast<char>(line_.folded[digits_end]));
          ++digits_end;
        }
        if (English()) {
          out_.AddEnglish(pos, digits_end, english::DigitWords(digits, phone));
        } else {
          out_.AddRewritten(pos, digits_end, ChineseDigits(digits, Chinese(), phone), true);
        }
        pos = digits_end;
      } else if (c == '+' && phone) {
        if (English()) {
          out_.AddEnglish(pos, pos + 1, "plus");
        } else {
          out_.AddRewritten(pos, pos + 1, std::string(WordsFor(Chinese()).plus));
        }
        ++pos;
      } else if (text::IsHan(line_.original[pos])) {
        out_.AddHan(pos, pos + 1);
        ++pos;
      } else if (text::IsLatinLetter(c)) {
        // The letter with the accents written after it in decomposed text (e and U+0301).
        const std::u32string_view letter = std::u32string_view(line_.folded).substr(pos, 1);
        std::size_t letter_end = pos + 1;
        std::string said = english::SpelledLetters(letter);
        // The combining marks are appended raw to the spelled letter and joined into its span, so
        // they get no span of their own.
        while (letter_end < end_ && text::IsCombiningMark(line_.folded[letter_end])) {
          text::AppendUtf8(said, line_.folded[letter_end]);
          ++letter_end;
        }
        out_.AddEnglish(pos, letter_end, std::move(said));
        pos = letter_end;
      } else {
        out_.AddSilent(pos, pos + 1);
        ++pos;
      }
    }
    return true;
  }

  // The runs of digits in the content, in order.
  std::vector<std::string> DigitGroups() const {
    // Any non-digit ends a run: "12:30" gives "12" and "30", and "1,000" gives "1" and "000".
    std::vector<std::string> groups;
    bool in_group = false;
    for (std::size_t i = begin_; i < end_; ++i) {
      const char32_t c = line_.folded[i];
      if (english::IsAsciiDigit32(c)) {
        if (!in_group) {
          groups.emplace_back();
        }
        groups.back().push_back(static_cast<char>(c));
        in_group = true;
      } else {
        in_group = false;
      }
    }
    return groups;
  }

  bool HasLetters() const {
    for (std::size_t i = begin_; i < end_; ++i) {
      if (text::IsLatinLetter(line_.folded[i])) {
        return true;
      }
    }
    return false;
  }

  // Splits one digit run by the order, four digits for y and two for m or d. "20261212" with "ymd"
  // gives "2026", "12" and "12". A run of any other length comes back whole and then fails the
  // group count in ReadDate.
  static std::vector<std::string> PackedDate(const std::string& digits, std::string_view order) {
    std::size_t length = 0;
    for (const char part : order) {
      length += part == 'y' ? 4 : 2;
    }
    if (digits.size() != length) {
      return {digits};
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (const char part : order) {
      const std::size_t width = part == 'y' ? 4 : 2;
      parts.push_back(digits.substr(at, width));
      at += width;
    }
    return parts;
  }

  bool ReadDate(std::string_view format) {
    // An empty format means year, month, day.
    std::string order = Lowered(Trimmed(format));
    if (order.empty()) {
      order = "ymd";
    }
    const bool known = order == "ymd" || order == "mdy" || order == "dmy" || order == "ym" ||
                       order == "my" || order == "md" || order == "dm" || order == "y" ||
                       order == "m" || order == "d";
    if (!known) {
      return Fail("date format " + text::Quoted(format) +
                  " is not ymd, mdy, dmy, ym, my, md, dm, "
                  "y, m or d");
    }
    std::vector<std::string> groups = DigitGroups();
    if (groups.size() == 1 && order.size() > 1) {
      groups = PackedDate(groups[0], order);  // "20261212": four digits of year, two of the rest
    }
    // Letters anywhere fail, so month names are not read; the group count must match the format.
    if (groups.size() != order.size() || HasLetters()) {
      return Fail(text::Quoted(Content()) + " is not a date in the format " + order);
    }
    std::string year, month, day;
    for (std::size_t i = 0; i < order.size(); ++i) {
      (order[i] == 'y' ? year : order[i] == 'm' ? month : day) = groups[i];
    }
    // A missing month or day counts as 1 only for the validity check; the empty strings are what
    // goes on to the date words.
    const int m = month.empty() ? 1 : english::SmallValue(month);
    const int d = day.empty() ? 1 : english::SmallValue(day);
    // The year may have up to four digits and the month and day up to two each, and the month-day
    // pair must pass IsMonthDay.
    if (year.size() > 4 || month.size() > 2 || day.size() > 2 || !english::IsMonthDay(m, d)) {
      return Fail(text::Quoted(Content()) + " is not a date in the format " + order);
    }
    Say(English() ? english::EnglishDateWords(year, month, day)
                  : ChineseDateText(year, month, day, Chinese()));
    return true;
  }

  bool ReadTime() {
    const std::vector<std::string> groups = DigitGroups();
    char meridiem = 0;
    for (std::size_t i = begin_; i < end_; ++i) {
      // OR with 0x20 lowers an ASCII letter. The result is compared only after the letter test
      // below.
      const char32_t c = line_.folded[i] | 0x20;
      if (text::IsLatinLetter(line_.folded[i])) {
        // Only the first "a" or "p" becomes the meridiem. An "m" is allowed anywhere and ignored;
        // any other letter, or a second "a" or "p", fails.
        if ((c == 'a' || c == 'p') && meridiem == 0) {
          meridiem = static_cast<char>(c);
        } else if (c != 'm') {
          return Fail(text::Quoted(Content()) + " is not a time");
        }
      } else if (!english::IsAsciiDigit32(line_.folded[i]) && line_.folded[i] != ':' &&
                 line_.folded[i] != '.' && !text::IsSpaceLike(line_.folded[i])) {
        return Fail(text::Quoted(Content()) + " is not a time");
      }
    }
    // One to three digit groups of at most two digits each: the hour, then an optional minute and
    // second.
    if (groups.empty() || groups.size() > 3 ||
        std::ranges::any_of(groups, [](const std::string& g) { return g.size() > 2; })) {
      return Fail(text::Quoted(Content()) + " is not a time");
    }
    const int hour = english::SmallValue(groups[0]);
    const int minute = groups.size() > 1 ? english::SmallValue(groups[1]) : 0;
    const int second = groups.size() > 2 ? english::SmallValue(groups[2]) : 0;
    // With a meridiem the hour may go up to 12, otherwise up to 24, so "13:00 pm" fails and
    // "24:00" passes. A second of 60 is allowed.
    if (hour > (meridiem != 0 ? 12 : 24) || minute > 59 || second > 60) {
      return Fail(text::Quoted(Content()) + " is not a time");
    }
    const std::string minutes = groups.size() > 1 ? groups[1] : "";
    const std::string seconds = groups.size() > 2 ? groups[2] : "";
    if (English()) {
      Say(english::EnglishTimeWords(groups[0], minutes, seconds, meridiem));
      return true;
    }
    std::string said;
    if (meridiem != 0) {
      // The meridiem word goes before the time. Cantonese has its own words; every other Chinese
      // language uses the Mandarin ones.
      said = language_ == Language::kCantonese ? (meridiem == 'a' ? "上晝" : "下晝")
                                               : (meridiem == 'a' ? "上午" : "下午");
    }
    Say(said + ChineseTimeText(groups[0], minutes, seconds, Chinese()));
    return true;
  }

  bool ReadCurrency(std::string_view format) {
    std::optional<NumberItem> item = WholeItem();
    if (!item || item->kind != english::ItemKind::kQuantity || item->quantity.percent != 0 ||
        item->quantity.unit != nullptr) {
      return Fail(text::Quoted(Content()) + " is not an amount of money");
    }
    english::Quantity q = item->quantity;
    // The format is read as a code only when the content names no currency, upper-cased in ASCII.
    // CNY, RMB or an empty format are looked up as "CNY" for English and as "¥" otherwise.
    if (q.currency == nullptr) {
      std::u32string code;
      for (const char c : Trimmed(format)) {
        code.push_back(static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 32 : c));
      }
      if (code == U"CNY" || code == U"RMB" || code.empty()) {
        code = English() ? U"CNY" : U"¥";
      }
      q.currency = english::FindCurrency(code);
      if (q.currency == nullptr) {
        return Fail("currency " + text::Quoted(format) + " is not one this engine names");
      }
    }
    Say(English() ? english::EnglishQuantityWords(q) : ChineseQuantityText(q, Chinese()));
    return true;
  }

  bool ReadFraction() {
    std::optional<NumberItem> item = WholeItem();
    if (!item || item->kind != english::ItemKind::kFraction) {
      return Fail(text::Quoted(Content()) + " is not a fraction");
    }
    // English puts "minus " before the words; Chinese uses the language's negative word instead.
    const std::string sign = item->quantity.sign == '-' ? (English() ? "minus " : "") : "";
    if (English()) {
      Say(sign + english::EnglishFractionWords(item->quantity.number, item->denominator));
    } else {
      Say((item->quantity.sign == '-' ? std::string(WordsFor(Chinese()).negative) : "") +
          ChineseFractionText(item->quantity.number, item->denominator, Chinese()));
    }
    return true;
  }

  const LineText& line_;
  std::size_t begin_;
  std::size_t end_;
  Language language_;
  SpanList& out_;
  std::string problem_;
};

// Tested on the original characters of the whole line, not only on the trimmed content.
bool HoldsHan(const LineText& line) {
  return std::ranges::any_of(line.original, [](char32_t c) { return text::IsHan(c); });
}

}  // namespace

SayAsResult NormaliseSayAs(std::string_view text, std::string_view interpret_as,
                           std::string_view format, Language language) {
  const LineText line = english::DecodeLine(text);
  const std::string how = Lowered(Trimmed(interpret_as));
  const bool per_character = how == "characters" || how == "spell-out" || how == "letters" ||
                             how == "verbatim" || how == "digits";
  SayAsResult result;
  // Text with Han characters is read as plain text unless the reading goes character by character.
  // In that case the reader never runs and no problem is reported.
  if (!HoldsHan(line) || per_character) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && text::IsSpaceLike(line.folded[begin])) {
      ++begin;
    }
    while (end > begin && text::IsSpaceLike(line.folded[end - 1])) {
      --end;
    }
    SpanList spans(line);
    // Leading spaces, and trailing spaces on success, become silent spans, so the spans cover the
    // whole line.
    spans.AddSilent(0, begin);
    if (begin == end) {
      // Content made only of spaces fits, and nothing is said.
      return {std::move(spans).Take(), true, {}};
    }
    SayAsReader reader(line, begin, end, language, spans);
    if (reader.Read(how, format)) {
      spans.AddSilent(end, line.size());
      return {std::move(spans).Take(), true, {}};
    }
    // The spans of a failed reader are dropped with the local SpanList. The whole text goes
    // through NormaliseLine, and the result records why.
    result.fits = false;
    result.problem = "say-as " + reader.problem() + "; read as plain text";
  }
  result.spans = NormaliseLine(text, language);
  return result;
}

}  // namespace msc::chinese
