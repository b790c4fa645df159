// What the engine says for text, as tokens: the normaliser's spans read with the Chinese
// lexicon, tone changes applied to Mandarin, and Latin words left to the English voice. The
// session speaks these tokens; the reading tool prints them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/lexicon.h"
#include "chinese/normalised_text.h"
#include "core/voices.h"
#include "reading/tokens.h"

namespace msc::reading {

// The tokens of `spans`, which cover `text` (offsets in its code points): one token per word of
// Chinese characters read as written, one per rewritten span and one per span of English words.
// Chinese is read in `chinese_language` (kMandarin or kCantonese); Mandarin tokens get the tone
// changes of their sentence in `spoken` (a clause mark, an English stretch or the end of the text
// ends a stretch of tone changes), Cantonese ones are spoken as read. Each token's pause_after
// follows from the punctuation between it and the next token.
std::vector<Token> ReadSpans(const chinese::Lexicon& lexicon, std::string_view text,
                             std::span<const chinese::NormalisedSpan> spans,
                             Language chinese_language);

// The tokens of one line read by a voice that speaks `voice_language`: the line normalised for
// that voice, then read as ReadSpans reads it (Chinese in Cantonese for a Cantonese voice, in
// Mandarin otherwise). `line` is valid UTF-8 without control characters.
std::vector<Token> ReadLine(const chinese::Lexicon& lexicon, std::string_view line,
                            Language voice_language);

// A line of outside bytes as ReadLine takes it: each byte that is not part of valid UTF-8 becomes
// U+FFFD and each control or invisible character a space, one code point for one, so that token
// offsets count the code points of the line as it was given.
std::string LineForReading(std::string_view raw);

// The language that Chinese characters are read in by a voice of `voice_language`.
Language ChineseLanguageFor(Language voice_language);

}  // namespace msc::reading
