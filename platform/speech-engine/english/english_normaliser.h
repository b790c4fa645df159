// English text as eSpeak NG's English voice should be given it: numbers, money, dates, times,
// phone numbers, units, ordinals, Roman numerals and abbreviations written out as the words said,
// and capital-letter abbreviations spelled. eSpeak NG alone says "$20.50" as "dollar twenty point
// five zero" and "Baker St." as "Baker saint".
//
// Forms read, and the choices made:
// - n/n/yyyy is read day first ("12/11/2026" is the twelfth of November), as the English engine's
//   voices are British; when only one order makes a date ("12/25/2026") that order is taken.
// - Years: four digits from 1100 to 2099 on their own ("nineteen ninety-nine", "two thousand
//   five", "twenty twenty-six"); with separators or units they are quantities.
// - Numbers are said without "and" after "hundred", because eSpeak NG pauses before a written
//   "and"; money keeps it ("twenty dollars and fifty cents").
// - Abbreviations in capitals are spelled ("G.D.P", which eSpeak NG says as letters in one word)
//   unless they are said as words (NASA, NATO, …) or stand among other words in capitals.
// - Roman numerals are read after a title word ("Chapter IV" → "Chapter four", "World War II")
//   and after a name ("Henry VIII" → "Henry the Eighth"); "I" only after a title word or a
//   regnal name, so the pronoun stays a pronoun.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "english/line_text.h"
#include "english/number_parse.h"

namespace msc::english {

// Writes the spans of the code points [begin, end) of `line` for an English voice: kEnglish spans
// with the words said, kSilent spans for spaces, punctuation and symbols without words. Only
// [begin, end) is read; the spans cover it in order.
void AppendEnglishSpans(const LineText& line, std::size_t begin, std::size_t end, SpanList& out);

// A whole text read by an English voice, as if it held no Chinese.
std::vector<NormalisedSpan> NormaliseEnglish(std::string_view utf8);

// Readings of parsed numbers, shared with SSML say-as.
std::string EnglishQuantityWords(const Quantity& quantity);
std::string EnglishDateWords(std::string_view year, std::string_view month, std::string_view day);
std::string EnglishTimeWords(std::string_view hour, std::string_view minute,
                             std::string_view second, char meridiem);
std::string EnglishPhoneWords(const NumberItem& phone);
std::string EnglishFractionWords(const NumberText& numerator, const NumberText& denominator);
// The letters of a word spelled for eSpeak NG: "GDP" → "G.D.P"; other characters are left out.
std::string SpelledLetters(std::u32string_view letters);

}  // namespace msc::english
