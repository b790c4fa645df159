/*
 * Turns strings of ASCII digits into English number words by working on the digits as text.
 * CardinalWords splits the digits into groups of three from the right, reads each nonzero group
 * with BelowThousand and follows it with its scale word from kScales. OrdinalWords rewrites only
 * the last word of a cardinal, YearWords reads four digits as two pairs where that is how the year
 * is said, and DecimalWords adds the fraction read one digit at a time by DigitWords. AppendWord
 * joins the pieces with single spaces.
 */
#include "english/number_words.h"

#include <array>

namespace msc::english {
namespace {

// Indexed by value 0..19: BelowHundred uses it for n below 20 and for the units digit, and
// DigitWords indexes it by c - '0', so its input must be ASCII digits only.
constexpr std::array<std::string_view, 20> kUnits = {
    "zero",     "one",     "two",     "three",     "four",     "five",    "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Entries 0 and 1 stay empty because BelowHundred only indexes this table when n is 20 or more.
constexpr std::array<std::string_view, 10> kTens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
// The names of the groups of three digits, from the thousands up (short scale).
constexpr std::array<std::string_view, 6> kScales = {"thousand", "million",     "billion",
                                                     "trillion", "quadrillion", "quintillion"};

// "000" becomes an empty view, which CardinalWords reads as "zero".
std::string_view StripZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
  }
  return digits;
}

// Adds a space only between words, so the first word never gets a leading space.
void AppendWord(std::string& out, std::string_view word) {
  if (!out.empty()) {
    out += ' ';
  }
  out += word;
}

// 1..99 as words.
std::string BelowHundred(int n) {
  if (n < 20) {
    return std::string(kUnits[n]);
  }
  // 47 gives "forty", then "-seven"; 40 stops at "forty".
  std::string out(kTens[n / 10]);
  if (n % 10 != 0) {
    out += '-';
    out += kUnits[n % 10];
  }
  return out;
}

// 1..999 as words.
std::string BelowThousand(int n) {
  std::string out;
  if (n >= 100) {
    // 305 gives "three hundred" and then "five"; 300 stays "three hundred", and 0 would give an
    // empty string, which CardinalWords avoids by skipping zero groups.
    out = std::string(kUnits[n / 100]) + " hundred";
  }
  if (n % 100 != 0) {
    AppendWord(out, BelowHundred(n % 100));
  }
  return out;
}

// Callers pass at most three digits here, so the int cannot overflow.
int Value(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
  }
  return value;
}

// The ordinal of one number word: "one" → "first", "twenty" → "twentieth".
std::string OrdinalOfWord(std::string_view word) {
  struct Irregular {
    std::string_view cardinal, ordinal;
  };
  constexpr Irregular kIrregular[] = {{"one", "first"},     {"two", "second"},   {"three", "third"},
                                      {"five", "fifth"},    {"eight", "eighth"}, {"nine", "ninth"},
                                      {"twelve", "twelfth"}};
  for (const Irregular& entry : kIrregular) {
    if (word == entry.cardinal) {
      return std::string(entry.ordinal);
    }
  }
  // "twenty" becomes "twentieth"; other regular words only gain "th": "four" gives "fourth" and
  // "hundred" gives "hundredth".
  if (word.ends_with('y')) {
    return std::string(word.substr(0, word.size() - 1)) + "ieth";
  }
  return std::string(word) + "th";
}

}  // namespace

bool IsOne(std::string_view digits) {
  return StripZeros(digits) == "1";
}

std::string CardinalWords(std::string_view digits) {
  digits = StripZeros(digits);
  if (digits.empty()) {
    return "zero";
  }
  if (digits.size() > kMaxCardinalDigits) {
    return DigitWords(digits);
  }
  std::string out;
  // The first group holds 1 to 3 digits, the others exactly 3.
  std::size_t group_length = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  std::size_t groups_left = (digits.size() + 2) / 3;
  for (std::size_t pos = 0; pos < digits.size(); pos += group_length, group_length = 3) {
    --groups_left;
    const int value = Value(digits.substr(pos, group_length));
    // A zero group drops both its words and its scale: "1000001000" gives "one billion one
    // thousand".
    if (value == 0) {
      continue;
    }
    AppendWord(out, BelowThousand(value));
    // groups_left - 1 indexes kScales; 21 digits make 7 groups, so the highest index is 5,
    // "quintillion", and kMaxCardinalDigits keeps longer input out of this loop.
    if (groups_left > 0) {
      AppendWord(out, kScales[groups_left - 1]);
    }
  }
  return out;
}

std::string OrdinalWords(std::string_view digits) {
  const std::string cardinal = CardinalWords(digits);
  // Only the last word after a space or hyphen changes: "forty-two" keeps "forty-" and ends in
  // "second", while "one hundred" ends in "hundredth".
  const std::size_t cut = cardinal.find_last_of(" -");
  const std::size_t last = cut == std::string::npos ? 0 : cut + 1;
  return cardinal.substr(0, last) + OrdinalOfWord(std::string_view(cardinal).substr(last));
}

std::string YearWords(std::string_view digits) {
  if (digits.size() != 4) {
    return CardinalWords(digits);
  }
  const int high = Value(digits.substr(0, 2));
  const int low = Value(digits.substr(2, 2));
  // 2000, 2005 and 1000 have a round first pair and a second pair below 10, so they are read as
  // whole numbers; 1066 has low 66 and falls through to the paired reading, giving "ten
  // sixty-six".
  if (high % 10 == 0 && low < 10) {
    // 2000 → two thousand, 2005 → two thousand five, 1000 → one thousand.
    return CardinalWords(digits);
  }
  // A first pair below 10 means a leading zero, as in "0950", which the cardinal reading drops.
  if (high < 10) {
    return CardinalWords(digits);
  }
  std::string out = BelowHundred(high);
  // 1900 gives "nineteen hundred".
  if (low == 0) {
    return out + " hundred";
  }
  // 1905 gives "nineteen oh five".
  if (low < 10) {
    return out + " oh " + std::string(kUnits[low]);
  }
  // 2026 gives "twenty twenty-six" and 2010 gives "twenty ten".
  return out + ' ' + BelowHundred(low);
}

std::string DigitWords(std::string_view digits, bool zero_as_oh) {
  std::string out;
  for (const char c : digits) {
    // Each character is read on its own, so leading zeros are kept: "007" gives "zero zero seven".
    AppendWord(out, c == '0' && zero_as_oh ? "oh" : kUnits[c - '0']);
  }
  return out;
}

std::string DecimalWords(std::string_view integer, std::string_view fraction) {
  std::string out = CardinalWords(integer);
  if (!fraction.empty()) {
    out += " point ";
    out += DigitWords(fraction);
  }
  return out;
}

std::string PluralWords(std::string_view words) {
  // "ninety" becomes "nineties", "six" becomes "sixes", and any other last word just takes "s".
  if (words.ends_with('y')) {
    return std::string(words.substr(0, words.size() - 1)) + "ies";
  }
  if (words.ends_with('x')) {
    return std::string(words) + "es";
  }
  return std::string(words) + "s";
}

}  // namespace msc::english
