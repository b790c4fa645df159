/*
 * Turns one line into spoken tokens. The normaliser's spans are read as Chinese words through the
 * lexicon, and English spans are split into space-separated words. The two sequences are merged by
 * start offset. For Mandarin, tone changes run over the words of all Chinese tokens as one
 * sequence before the merge. After the merge, each token's pause_after is raised from the silent
 * spans that lie between it and the next token. All offsets count code points, and LineForReading
 * keeps one code point for each input character so that this holds for raw input too.
 */
#include "reading/reader.h"

#include <algorithm>
#include <string>

#include "chinese/chinese_reader.h"
#include "chinese/normaliser.h"
#include "chinese/tone_changes.h"
#include "text/unicode.h"

namespace msc::reading {
namespace {

using chinese::NormalisedSpan;
using chinese::SpanKind;

// Each element is one decoded unit; an invalid sequence becomes U+FFFD and still advances by the
// length ReadUtf8 reports, so the loop always moves forward.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::CodePoint cp = text::ReadUtf8(utf8, pos);
    out.push_back(cp.valid ? cp.value : text::kReplacementCharacter);
    pos += cp.length;
  }
  return out;
}

// Splits on the space character only. Runs of spaces give no empty words, so "  New  York " gives
// {"New", "York"}; tabs stay inside words.
std::vector<std::string> Words(std::string_view english) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < english.size()) {
    const std::size_t begin = english.find_first_not_of(' ', pos);
    if (begin == std::string_view::npos) {
      break;
    }
    // For the last word find returns npos; clamping it to size keeps end - begin the word's
    // length.
    const std::size_t end = std::min(english.find(' ', begin), english.size());
    words.emplace_back(english.substr(begin, end - begin));
    pos = end;
  }
  return words;
}

// Replaces the spoken syllables of Mandarin tokens with those after the tone changes. The words
// of all tokens are one sequence; a stretch of tone changes ends at a pause, before an English
// token and at the end.
void ApplyToneChanges(std::vector<chinese::ReadToken>& chinese_tokens,
                      const std::vector<bool>& english_follows) {
  // Flattens the words of every token into one list, since tone changes look across token
  // boundaries; each word carries its token's digit_by_digit and rewritten flags.
  std::vector<chinese::WordForTones> words;
  for (std::size_t t = 0; t < chinese_tokens.size(); ++t) {
    const chinese::ReadToken& token = chinese_tokens[t];
    for (const chinese::ReadWord& word : token.words) {
      chinese::WordForTones w;
      w.text = CodePoints(word.text);
      w.tag = word.tag;
      w.syllables = word.reading;
      w.digit_by_digit = token.digit_by_digit;
      w.rewritten = token.rewritten;
      words.push_back(std::move(w));
    }
    // The boundary flag goes on the token's last word. A token with no words adds nothing and
    // leaves the flag of the previous token's last word as it was.
    if (!words.empty() && !token.words.empty()) {
      words.back().phrase_ends_after = token.token.pause_after != Pause::kNone ||
                                       english_follows[t] || t + 1 == chinese_tokens.size();
    }
  }
  // One syllable list comes back per word, in the same order; the loop below hands them back to
  // tokens by counting words, so it depends on that count matching.
  const std::vector<std::vector<std::string>> spoken = chinese::SpokenSyllables(words);
  std::size_t next = 0;
  for (chinese::ReadToken& token : chinese_tokens) {
    token.token.spoken.clear();
    // spoken was cleared first, so a Mandarin token ends with only the tone-changed syllables of
    // its own words; next < spoken.size() stops if fewer lists came back.
    for (std::size_t k = 0; k < token.words.size() && next < spoken.size(); ++k, ++next) {
      token.token.spoken.insert(token.token.spoken.end(), spoken[next].begin(), spoken[next].end());
    }
  }
}

}  // namespace

// Invalid bytes become an encoded U+FFFD, invisible characters become one space, and everything
// else is copied byte for byte. Each input character therefore yields exactly one code point. A
// U+FFFD already in the input is kept even if IsInvisible counts it.
std::string LineForReading(std::string_view raw) {
  std::string line;
  line.reserve(raw.size());
  for (std::size_t pos = 0; pos < raw.size();) {
    const text::CodePoint cp = text::ReadUtf8(raw, pos);
    if (!cp.valid) {
      text::AppendUtf8(line, text::kReplacementCharacter);
    } else if (text::IsInvisible(cp.value) && cp.value != text::kReplacementCharacter) {
      line.push_back(' ');
    } else {
      line.append(raw.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return line;
}

// Every voice language but Cantonese, English included, reads Chinese characters in Mandarin.
Language ChineseLanguageFor(Language voice_language) {
  return voice_language == Language::kCantonese ? Language::kCantonese : Language::kMandarin;
}

std::vector<Token> ReadSpans(const chinese::Lexicon& lexicon, std::string_view text,
                             std::span<const NormalisedSpan> spans, Language chinese_language) {
  std::vector<chinese::ReadToken> chinese_tokens =
      chinese::ReadChineseWords(lexicon, text, spans, chinese_language);

  // Tokens of English words, in the order of their spans.
  std::vector<Token> english_tokens;
  for (const NormalisedSpan& span : spans) {
    if (span.kind != SpanKind::kEnglish) {
      continue;
    }
    Token token;
    token.start = span.start;
    token.end = span.end;
    token.language = Language::kEnglish;
    // A span that holds only spaces gives no words and so no token.
    token.reading = Words(span.text);
    if (token.reading.empty()) {
      continue;
    }
    // English gets no tone changes, so its spoken words are a copy of its reading.
    token.spoken = token.reading;
    english_tokens.push_back(std::move(token));
  }

  // Whether an English token stands between each Chinese token and the next.
  std::vector<bool> english_follows(chinese_tokens.size(), false);
  {
    // e only moves forward across all t, which relies on both token lists being sorted by start.
    std::size_t e = 0;
    for (std::size_t t = 0; t < chinese_tokens.size(); ++t) {
      const std::size_t end = chinese_tokens[t].token.end;
      // The last Chinese token has no next start, so any English token after its end counts as
      // following it.
      const std::size_t next_start = t + 1 < chinese_tokens.size()
                                         ? chinese_tokens[t + 1].token.start
                                         : static_cast<std::size_t>(-1);
      while (e < english_tokens.size() && english_tokens[e].start < end) {
        ++e;
      }
      // Example: Chinese tokens at [0,2) and [7,9) with English at [2,7). For t = 0, e stays 0 and
      // 2 < 7, so the flag is true; for t = 1, e passes the English token and the flag is false.
      english_follows[t] = e < english_tokens.size() && english_tokens[e].start < next_start;
    }
  }
  // Cantonese tokens keep the spoken syllables the Chinese reader gave them.
  if (chinese_language == Language::kMandarin) {
    ApplyToneChanges(chinese_tokens, english_follows);
  }

  std::vector<Token> tokens;
  tokens.reserve(chinese_tokens.size() + english_tokens.size());
  std::size_t c = 0;
  std::size_t e = 0;
  while (c < chinese_tokens.size() || e < english_tokens.size()) {
    // The test is strict, so on equal starts the English token is taken first.
    const bool take_chinese =
        e == english_tokens.size() ||
        (c < chinese_tokens.size() && chinese_tokens[c].token.start < english_tokens[e].start);
    // The Chinese tokens are moved out here and not used again.
    tokens.push_back(take_chinese ? std::move(chinese_tokens[c++].token)
                                  : std::move(english_tokens[e++]));
  }

  // Pauses from the punctuation between each token and the next (or the end of the text).
  std::size_t s = 0;
  // s only moves forward, skipping spans that end inside or before the current token. The inner
  // loop then looks at spans up to the next token's start, or to the end for the last token.
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const std::size_t until =
        t + 1 < tokens.size() ? tokens[t + 1].start : static_cast<std::size_t>(-1);
    while (s < spans.size() && spans[s].end <= tokens[t].end) {
      ++s;
    }
    for (std::size_t k = s; k < spans.size() && spans[k].start < until; ++k) {
      if (spans[k].kind == SpanKind::kSilent && spans[k].start >= tokens[t].end) {
        // Only silent spans at or after the token's end count, and std::max keeps the larger Pause
        // value when several marks stand in the gap.
        tokens[t].pause_after = std::max(tokens[t].pause_after, chinese::PauseOf(spans[k].text));
      }
    }
  }
  return tokens;
}

std::vector<Token> ReadLine(const chinese::Lexicon& lexicon, std::string_view line,
                            Language voice_language) {
  // The normaliser gets the voice's own language, while the reader gets the Chinese reading
  // language derived from it.
  const std::vector<NormalisedSpan> spans = chinese::NormaliseLine(line, voice_language);
  return ReadSpans(lexicon, line, spans, ChineseLanguageFor(voice_language));
}

}  // namespace msc::reading
