// Numbers in running text and what is written around them: signs, currency symbols and codes,
// percent signs, units, dates, times, phone numbers, fractions, ranges and arithmetic. The parser
// only finds their structure; the Chinese and the English reader each say it in their own words.
//
// Every scan stops at the first character that cannot continue what it reads, and the longest
// lookahead past a digit run is a few characters, so reading a line is linear in its length.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "english/line_text.h"

namespace msc::english {

// Digits written as a number: "1,234.50" has integer "1234" and fraction "50".
struct NumberText {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string integer;   // ASCII digits, thousands separators left out
  std::string fraction;  // the digits after the decimal point
  bool has_point = false;
  bool grouped = false;  // written with thousands separators
};

enum class UnitKind {
  kPlain,        // kg, km/h, ml, …
  kTemperature,  // °C, ℃, °F, ℉
  kDegree,       // ° on its own
  kDataSize,     // GB, MB, KB, TB: read as letters in Chinese text, so left to the English voice
};

struct Unit {
  std::u32string_view symbol;  // as written, in folded form
  UnitKind kind;
  // The Chinese words, before and after the number ("華氏" … "度" in Cantonese).
  std::string_view mandarin_before, mandarin_after;
  std::string_view cantonese_before, cantonese_after;
  std::string_view english_one, english_many;
  bool attached_only;  // a single letter: only right after the digits ("5m", never "5 m")
};

struct Currency {
  std::u32string_view symbol;            // "$", "US$", "USD", … in folded form
  bool prefix;                           // written before the number; codes come after it
  std::string_view mandarin, cantonese;  // said after the number
  // Read as 元, 角 and 分 ("一百二十八元五角") rather than with a decimal point.
  bool mandarin_yuan, cantonese_yuan;
  std::string_view english_one, english_many;
  // The hundredth part (cents, pence); empty when amounts are read with "point".
  std::string_view minor_one, minor_many;
};

// A number with what is written around it: "-5°C", "$20.50", "45%", "1st", "3 kg".
struct Quantity {
  char32_t sign = 0;                   // '+', '-' (any minus) or U+00B1 ±; 0 when unsigned
  const Currency* currency = nullptr;  // before or after the number
  NumberText number;
  char32_t percent = 0;  // '%', U+2030 ‰ or U+2031 ‱
  const Unit* unit = nullptr;
  bool ordinal = false;  // "1st", "2nd", "3rd", "4th" (English only)
  bool decade = false;   // "1990s", "80s" (English only)
};

// A part of a date, a time or a phone number, with its place in the line.
struct NumberPart {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string digits;
};

enum class ItemKind {
  kQuantity,
  kFraction,  // quantity.number / denominator
  kDate,      // year, month and day parts; the absent ones empty
  kTime,      // hour, minute and second (the seconds may be absent)
  kPhone,     // digit groups, each read one by one
  kDotted,    // three or more numbers joined by dots: a version or an address
  kGlued,     // digits glued to letters ("5G", "3D"): one word (English only)
};

struct NumberItem {
  ItemKind kind = ItemKind::kQuantity;
  std::size_t start = 0;
  std::size_t end = 0;
  Quantity quantity;       // kQuantity, and the numerator of kFraction
  NumberText denominator;  // kFraction
  // kDate: year, month, day; kTime: hour, minute, second; kPhone, kDotted: the groups, each
  // covering its digits (and a phone number's leading "+").
  std::vector<NumberPart> parts;
  bool international = false;  // kPhone written with "+" and a country code
  // kDate written day and month without their order being clear ("05/06/2026"): the first part
  // is the one that came first, and the reader decides.
  bool day_month_unclear = false;
  // kTime followed by "am" or "pm" (English only): 'a' or 'p'. "5pm" is a time with an hour only.
  char meridiem = 0;
};

enum class JoinerKind {
  kRange,  // - – — ~ between numbers that are not arithmetic
  kMinus,  // - in arithmetic, and U+2212
  kPlus,
  kTimes,   // × * x
  kDivide,  // ÷
  kEquals,
  kApprox,    // ≈
  kNotEqual,  // ≠
  kLess,
  kGreater,
  kLessEqual,
  kGreaterEqual,
  kPower,      // ^
  kRatio,      // : where it is not a time
  kPlusMinus,  // ± before a number
};

struct Joiner {
  JoinerKind kind;
  std::size_t start;  // the mark itself; spaces around it are not part of it
  std::size_t end;
};

// Numbers joined by ranges, arithmetic or ratios: "3-5", "1+1=2", "1:0", "10%-20%".
struct NumberChain {
  std::vector<NumberItem> items;   // at least one
  std::vector<Joiner> joiners;     // joiners[i] stands between items[i] and items[i + 1]
  std::optional<Joiner> leading;   // "≈100", "<5", "=2"
  std::optional<Joiner> trailing;  // "1+1=" with nothing after
  std::size_t start = 0;
  std::size_t end = 0;
};

struct ParseOptions {
  bool chinese = false;   // Chinese text: "12/12" may be a date, 11 digits may be a mobile number,
                          // "比分3:21" is a score; glued letters are left alone
  std::size_t limit = 0;  // nothing at or after this position is read
};

// The chain of numbers that starts at `pos`, or nullopt when none does (`pos` holds no digit, or
// a sign, currency symbol or operator without a number after it).
std::optional<NumberChain> ReadNumberChain(const LineText& line, std::size_t pos,
                                           const ParseOptions& options);

// The number at `pos` (an ASCII digit in the folded text): digits, "," between groups of three
// (an ASCII comma in the original text), and "." with digits after it.
NumberText ReadNumber(const LineText& line, std::size_t pos, std::size_t limit);

// Tables, for the readers and for SSML say-as.
const Unit* FindUnit(std::u32string_view symbol);
const Currency* FindCurrency(std::u32string_view symbol);

bool IsAsciiDigit32(char32_t c);
bool IsAsciiLetter32(char32_t c);
// True for the month and day of a real calendar date (day 31 in any month, 29 in February).
bool IsMonthDay(int month, int day);
// The value of up to 9 digits; larger values are capped, which is enough for range checks.
int SmallValue(std::string_view digits);

}  // namespace msc::english
