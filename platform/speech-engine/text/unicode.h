// Reading and writing UTF-8 one character at a time, and the character classes that the text
// front end cuts and cleans text by. Private to the text library.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace msc::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;  // bytes it takes; 1 for a byte that starts no valid sequence
  bool valid = false;
};

// The character that starts at `pos` (< text.size()). Only shortest forms of scalar values are
// valid: overlong forms, surrogates and values above U+10FFFF are not, and neither is a sequence
// cut short by the end of the text. An invalid byte is returned on its own (length 1, valid
// false), so that callers always make progress and never read past the end.
CodePoint ReadUtf8(std::string_view text, std::size_t pos);

// True when every byte of `text` belongs to a valid sequence.
bool IsValidUtf8(std::string_view text);

void AppendUtf8(std::string& out, char32_t value);

// The character classes, each a pure function of the code point.

bool IsAsciiDigit(char32_t c);
// ASCII letters and the Latin letters with diacritics (Latin-1 Supplement letters, Latin
// Extended-A and -B, Latin Extended Additional).
bool IsLatinLetter(char32_t c);
// Combining diacritical marks: they belong to the letter before them in decomposed text.
bool IsCombiningMark(char32_t c);
// Chinese characters: CJK Unified Ideographs with every extension, Compatibility Ideographs and
// the ideographic zero.
bool IsHan(char32_t c);
// Punctuation of Chinese text: the CJK Symbols and Punctuation block, full-width and half-width
// forms of punctuation, vertical and compatibility forms, and the dashes, ellipsis, quotation
// marks and middle dot that Chinese text shares with Western text.
bool IsCjkPunctuation(char32_t c);
// Digits in ASCII or full width.
bool IsDigitOfAnyWidth(char32_t c);
// Punctuation in Unicode's sense (general category P): never spoken on its own.
bool IsPunctuation(char32_t c);
// Marks that end a sentence or a clause: 。！？，；：、 . ! ? , ; : and their full-width and
// half-width forms, and the ellipsis.
bool IsSentenceOrClausePunctuation(char32_t c);
// Characters that read as a space: tab and the space separators (no-break, ideographic, …).
bool IsSpaceLike(char32_t c);
// Line separators: LF, CR, VT, FF, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
bool IsLineBreak(char32_t c);
// Characters a synthesizer must never see: C0 and C1 controls (line breaks and tab included;
// callers that keep those test them first), DEL, format characters that do not print (zero-width
// spaces and joiners, direction marks and embeddings, the byte-order mark, soft hyphen, tags),
// variation selectors, noncharacters and U+FFFD.
bool IsInvisible(char32_t c);

// Cuts `text` to at most `max_bytes` without splitting a character and, when it cuts, marks the
// cut with "…": a caller's value or name, however long, in an error message.
std::string Shortened(std::string_view text, std::size_t max_bytes = 40);
// The same in double quotes.
std::string Quoted(std::string_view text, std::size_t max_bytes = 40);

}  // namespace msc::text
