// Numbers in English words, as an English voice should be given them. Every function takes ASCII
// digits (no sign, no separators) and works on the digits as text, so no length overflows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msc::english {

// The longest whole number read as a quantity: up to 999 quintillion. Longer ones are read digit
// by digit.
inline constexpr std::size_t kMaxCardinalDigits = 21;

// "1234" → "one thousand two hundred thirty-four". No "and" after "hundred": eSpeak NG pauses
// before a written "and". Leading zeros are ignored; no digits or only zeros give "zero". More than
// kMaxCardinalDigits digits are read one by one.
std::string CardinalWords(std::string_view digits);
// "21" → "twenty-first", "100" → "one hundredth".
std::string OrdinalWords(std::string_view digits);
// A year of four digits as it is said: "1999" → "nineteen ninety-nine", "1905" → "nineteen oh
// five", "1900" → "nineteen hundred", "2005" → "two thousand five", "2026" → "twenty twenty-six".
std::string YearWords(std::string_view digits);
// Digits one by one: "4567" → "four five six seven"; 0 as "oh" when `zero_as_oh` (phone numbers).
std::string DigitWords(std::string_view digits, bool zero_as_oh = false);
// "3", "14" → "three point one four"; the digits after the point are read one by one.
std::string DecimalWords(std::string_view integer, std::string_view fraction);
// The plural of the last word of number words: "nineteen ninety" → "nineteen nineties".
std::string PluralWords(std::string_view words);

// True when `digits` is "1" with any leading zeros: the quantity that takes a singular noun.
bool IsOne(std::string_view digits);

}  // namespace msc::english
