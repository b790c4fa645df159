/*
 * Turns the normalised spans of one line into reading tokens. The span texts are analysed together
 * once. Each span then takes the analysed words whose first character falls inside it and looks up
 * one syllable per character: the dictionary syllable for Cantonese, otherwise the Mandarin
 * reading chosen from context. A Han span gives one token per word, and a rewritten span gives one
 * combined token. Silent spans only raise the pause of the previous token, English spans break
 * that link, and ReadChinese runs the same walk and drops the words.
 */
#include "chinese/chinese_reader.h"

#include "chinese/analysis.h"
#include "text/unicode.h"

namespace msc::chinese {

// Returns at the first sentence mark; a clause mark only raises the result to kPhrase and the scan
// goes on, so "，。" gives kSentence, "，" gives kPhrase and empty text gives kNone.
reading::Pause PauseOf(std::string_view silent) {
  reading::Pause pause = reading::Pause::kNone;
  for (std::size_t pos = 0; pos < silent.size();) {
    const text::CodePoint cp = text::ReadUtf8(silent, pos);
    pos += cp.length;
    switch (cp.value) {
      case U'。':
      case U'！':
      case U'？':
      case U'.':
      case U'!':
      case U'?':
      case U'｡':
        return reading::Pause::kSentence;
      case U'，':
      case U'、':
      case U'；':
      case U'：':
      case U',':
      case U';':
      case U':':
      case U'､':
        pause = reading::Pause::kPhrase;
        break;
      default:
        break;
    }
  }
  return pause;
}

std::vector<ReadToken> ReadChineseWords(const Lexicon& lexicon, std::string_view /*line_utf8*/,
                                        std::span<const NormalisedSpan> spans, Language language) {
  // The whole line is analysed at once, so that the polyphone features see the punctuation and
  // the words around each span; words stay inside their span.
  std::vector<std::string_view> pieces;
  pieces.reserve(spans.size());
  for (const NormalisedSpan& span : spans) {
    pieces.push_back(span.text);
  }
  const Analysis a = Analyse(lexicon, pieces, language);

  std::vector<ReadToken> tokens;
  bool last_was_ours = false;
  std::size_t word = 0;
  for (std::size_t s = 0; s < spans.size(); ++s) {
    const NormalisedSpan& span = spans[s];
    // The words of this span, in order.
    std::vector<ReadWord> words;
    std::vector<std::size_t> word_offsets;  // of each word, in code points within the span
    std::size_t offset = 0;
    // `word` carries over from span to span: the analysis words come in line order, and this loop
    // takes those whose first character belongs to piece s, so a span with no words leaves it
    // unchanged.
    for (; word < a.words.size() && a.piece_of_char[a.words[word].begin] == s; ++word) {
      const AnalysedWord& w = a.words[word];
      ReadWord out;
      out.text = std::string(a.WordText(w));
      out.tag = std::string(w.tag);
      // One character without a syllable spelling marks the whole word incomplete.
      bool complete = true;
      for (std::size_t i = w.begin; i < w.end; ++i) {
        const std::uint16_t syllable =
            language == Language::kCantonese ? a.dictionary[i] : MandarinReading(lexicon, a, i);
        const std::string_view text =
            syllable == kNoSyllable ? std::string_view() : lexicon.SyllableText(syllable);
        complete = complete && !text.empty();
        out.reading.emplace_back(text);
      }
      // Only words that begin with a Han character are kept; an incomplete Han word keeps its
      // place as an empty ReadWord so that it yields no token later.
      const bool han = text::IsHan(a.chars[w.begin]);
      if (complete && han) {
        words.push_back(std::move(out));
        word_offsets.push_back(offset);
      } else if (!complete && han) {
        words.emplace_back();  // placeholder: a word without a reading gives no token
        word_offsets.push_back(offset);
      }
      // Offsets count the code points of every word, kept or not, so a later token's start stays
      // aligned with the span after skipped non-Han words.
      offset += w.end - w.begin;
    }
    if (span.kind == SpanKind::kSilent) {
      const reading::Pause pause = PauseOf(span.text);
      // A stronger pause replaces the previous token's only when that token came from this reader
      // with no English span in between.
      if (last_was_ours && pause > tokens.back().token.pause_after) {
        tokens.back().token.pause_after = pause;
      }
      continue;
    }
    if (span.kind == SpanKind::kEnglish) {
      last_was_ours = false;
      continue;
    }
    // Any voice other than Cantonese, English included, gets Mandarin tokens.
    const Language token_language =
        language == Language::kCantonese ? Language::kCantonese : Language::kMandarin;
    // A rewritten span yields at most one token covering the span's whole stretch, its reading
    // being the joined readings of its complete words; if none is complete, no token is added and
    // last_was_ours keeps its value.
    if (span.kind == SpanKind::kRewritten) {
      ReadToken t;
      t.token.start = span.start;
      t.token.end = span.end;
      t.token.language = token_language;
      t.digit_by_digit = span.digit_by_digit;
      t.rewritten = span.kind == SpanKind::kRewritten;
      for (ReadWord& w : words) {
        if (!w.reading.empty()) {
          t.token.reading.insert(t.token.reading.end(), w.reading.begin(), w.reading.end());
          t.words.push_back(std::move(w));
        }
      }
      if (!t.token.reading.empty()) {
        t.token.spoken = t.token.reading;
        tokens.push_back(std::move(t));
        last_was_ours = true;
      }
      continue;
    }
    for (std::size_t k = 0; k < words.size(); ++k) {
      // A span whose text is longer than the stretch of the line it claims keeps its tokens
      // inside that stretch.
      if (words[k].reading.empty() ||
          span.start + word_offsets[k] + words[k].reading.size() > span.end) {
        continue;
      }
      ReadToken t;
      t.token.start = span.start + word_offsets[k];
      t.token.end = t.token.start + words[k].reading.size();
      t.token.language = token_language;
      t.token.reading = words[k].reading;
      t.token.spoken = words[k].reading;
      t.words.push_back(std::move(words[k]));
      tokens.push_back(std::move(t));
      last_was_ours = true;
    }
  }
  return tokens;
}

std::vector<reading::Token> ReadChinese(const Lexicon& lexicon, std::string_view line_utf8,
                                        std::span<const NormalisedSpan> spans, Language language) {
  std::vector<reading::Token> out;
  for (ReadToken& t : ReadChineseWords(lexicon, line_utf8, spans, language)) {
    out.push_back(std::move(t.token));
  }
  return out;
}

}  // namespace msc::chinese
