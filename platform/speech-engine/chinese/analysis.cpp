/*
 * Turns the pieces of a line into characters, a maximum-probability word split with tags, and a
 * dictionary reading for each character, then picks Mandarin readings for polyphones. Analyse
 * fills every vector of an Analysis once, and the other functions only read it. Apart from
 * PolyphoneCandidates, they expect i below chars.size(). MandarinReading tries curated words
 * first, then RuleReading, then scores each of PolyphoneCandidates by summing the lexicon's model
 * weights over the keys that PolyphoneFeatures produces. Each key hashes the exact bytes of a
 * feature string, so changing any feature string changes the keys the weights are looked up by.
 */
#include "chinese/analysis.h"

#include <algorithm>
#include <cmath>

#include "text/unicode.h"

namespace msc::chinese {

namespace {

// Tag for a word that has no tagged segmentation entry, including every character outside the
// dictionary.
constexpr std::string_view kUnknownTag = "x";

// Folds bytes into a running 64-bit hash in FNV-1a order, xor of each byte and then a multiply, so
// calls can be chained to hash several strings as one stream.
std::uint64_t Fnv(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// A feature key: the character it belongs to (empty for features shared by every character),
// the feature, and the reading it votes for.
std::uint64_t FeatureKey(std::string_view character, std::string_view feature,
                         std::string_view reading) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  h = Fnv(h, character);
  // The separator byte between fields keeps ("ab", "c") and ("a", "bc") from hashing the same byte
  // stream.
  h = Fnv(h, "\x1f");
  h = Fnv(h, feature);
  h = Fnv(h, "\x1f");
  return Fnv(h, reading);
}

// How a neighbouring character appears in a feature: Chinese characters and clause marks as
// themselves, digits, Latin letters and everything else by their class, so that text the
// normaliser rewrote and the raw text of the training sentences look alike.
std::string NeighbourText(const Analysis& a, std::ptrdiff_t i) {
  // Positions before the first or after the last character read as "^", so features at the line's
  // edges still have a value.
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(a.chars.size())) {
    return "^";
  }
  const char32_t c = a.chars[static_cast<std::size_t>(i)];
  if (text::IsHan(c)) {
    return std::string(a.CharText(static_cast<std::size_t>(i)));
  }
  if (text::IsDigitOfAnyWidth(c)) {
    return "0";
  }
  if (text::IsLatinLetter(c)) {
    return "a";
  }
  // Sentence ends in either width fold to 。 and clause breaks to ，, so 。 and . give the same
  // feature.
  switch (c) {
    case U'。':
    case U'！':
    case U'？':
    case U'.':
    case U'!':
    case U'?':
      return "。";
    case U'，':
    case U'、':
    case U'；':
    case U'：':
    case U',':
    case U';':
    case U':':
      return "，";
    default:
      return "#";
  }
}

// Past the end counts as a clause mark, so 了 at the very end of the line still closes a clause;
// closing quotes and brackets also count.
bool ClauseMark(const Analysis& a, std::size_t i) {
  if (i >= a.chars.size()) {
    return true;
  }
  const char32_t c = a.chars[i];
  return text::IsSentenceOrClausePunctuation(c) || c == U'”' || c == U'」' || c == U'）';
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The usual reading of character i alone.
std::uint16_t CharacterReading(const Lexicon& lexicon, const Analysis& a, std::size_t i,
                               Language language) {
  // Looks the character up as a one-character entry and takes the first reading listed for the
  // chosen language; no entry or an empty list gives kNoSyllable.
  const std::ptrdiff_t entry = lexicon.Find(a.CharText(i));
  if (entry < 0) {
    return kNoSyllable;
  }
  const LexiconEntry e = lexicon.Entry(static_cast<std::size_t>(entry));
  const auto list = lexicon.Reading(language == Language::kCantonese ? e.cantonese : e.mandarin);
  return list.empty() ? kNoSyllable : list.front();
}

// Word neighbours outside the line read as "^", as character neighbours do.
std::string_view WordTextAt(const Analysis& a, std::ptrdiff_t word) {
  if (word < 0 || word >= static_cast<std::ptrdiff_t>(a.words.size())) {
    return "^";
  }
  return a.WordText(a.words[static_cast<std::size_t>(word)]);
}

std::string_view TagAt(const Analysis& a, std::ptrdiff_t word) {
  if (word < 0 || word >= static_cast<std::ptrdiff_t>(a.words.size())) {
    return "^";
  }
  return a.words[static_cast<std::size_t>(word)].tag;
}

}  // namespace

Analysis Analyse(const Lexicon& lexicon, const std::vector<std::string_view>& pieces,
                 Language language) {
  Analysis a;
  // Index in chars where each piece starts; the segmentation below runs inside these bounds only.
  std::vector<std::size_t> piece_starts;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    piece_starts.push_back(a.chars.size());
    const std::string_view piece = pieces[p];
    for (std::size_t pos = 0; pos < piece.size();) {
      const text::CodePoint cp = text::ReadUtf8(piece, pos);
      // Invalid bytes become the replacement character in chars while utf8 keeps the original
      // bytes, so CharText still returns them.
      a.chars.push_back(cp.valid ? cp.value : text::kReplacementCharacter);
      a.byte_offsets.push_back(a.utf8.size());
      a.utf8.append(piece.substr(pos, cp.length));
      a.piece_of_char.push_back(p);
      pos += cp.length;
    }
  }
  // The extra final offset lets CharText and WordText read byte_offsets[i + 1] for the last
  // character.
  a.byte_offsets.push_back(a.utf8.size());
  const std::size_t n = a.chars.size();
  a.word_of_char.assign(n, 0);
  a.dictionary.assign(n, kNoSyllable);

  // The maximum-probability path over the words the dictionary has at each character, found
  // from the end of each piece backwards. A character no word covers counts as a word of
  // frequency 1, as jieba does.
  const double log_total = lexicon.LogTotalFrequency();
  // best[i] is the log probability of the best split of characters i up to the piece's end, and
  // best[end] stays 0; next[i] is where the first word of that split ends, and next_entry[i] is
  // its lexicon entry or -1.
  std::vector<double> best(n + 1, 0.0);
  std::vector<std::size_t> next(n + 1, 0);
  std::vector<std::ptrdiff_t> next_entry(n + 1, -1);
  // A sentinel end, so piece p spans piece_starts[p] up to piece_starts[p + 1].
  piece_starts.push_back(n);
  for (std::size_t p = 0; p + 1 < piece_starts.size(); ++p) {
    const std::size_t begin = piece_starts[p];
    const std::size_t end = piece_starts[p + 1];
    for (std::size_t i = end; i-- > begin;) {
      // Default is character i alone, scored as frequency 1, that is log 1 minus log_total.
      best[i] = -log_total + best[i + 1];
      next[i] = i + 1;
      next_entry[i] = -1;
      Lexicon::Range range = lexicon.EntriesStartingWith(a.chars[i]);
      // Tries words i..j of growing length. E.g. with log_total 10, a two-character word of log
      // frequency 4 scores 4 - 10 + best[i+2]; two single characters would score -10 - 10 +
      // best[i+2], so the word wins.
      for (std::size_t j = i + 1; j <= end && j - i <= kMaxWordChars; ++j) {
        const std::string_view prefix = std::string_view(a.utf8).substr(
            a.byte_offsets[i], a.byte_offsets[j] - a.byte_offsets[i]);
        // Narrows the entries to those starting with characters i..j; once none do, no longer word
        // can match, hence the break.
        range = lexicon.PrefixRange(prefix, range);
        if (range.empty()) {
          break;
        }
        const LexiconEntry e = lexicon.Entry(range.first);
        // The exact word is taken from range.first. An entry longer than the prefix, or one not
        // marked for segmentation, is skipped, but the search goes on to longer prefixes.
        if (e.text.size() != prefix.size() || !e.segmentation_word) {
          continue;
        }
        const double score = e.log_frequency - log_total + best[j];
        // Equal scores go to the longer word, as in jieba.
        if (score >= best[i]) {
          best[i] = score;
          next[i] = j;
          next_entry[i] = static_cast<std::ptrdiff_t>(range.first);
        }
      }
    }
    // Follows next from the piece's start to read off the words, so every character falls in
    // exactly one word.
    for (std::size_t i = begin; i < end; i = next[i]) {
      AnalysedWord w;
      w.begin = i;
      w.end = next[i];
      w.entry = next_entry[i];
      if (w.entry < 0) {
        // A single character the search found no word for can still have an entry of its own,
        // which then supplies its tag and reading.
        w.entry = lexicon.Find(a.WordText(w));
      }
      // An entry not marked for segmentation, or one without a tag, leaves the word tagged "x".
      w.tag = kUnknownTag;
      if (w.entry >= 0) {
        const LexiconEntry e = lexicon.Entry(static_cast<std::size_t>(w.entry));
        if (e.segmentation_word && !e.tag.empty()) {
          w.tag = e.tag;
        }
      }
      a.words.push_back(w);
    }
  }

  // Spreads each word's reading over its characters; word_of_char links each character back to its
  // word.
  for (std::size_t wi = 0; wi < a.words.size(); ++wi) {
    const AnalysedWord& w = a.words[wi];
    std::span<const std::uint16_t> reading;
    if (w.entry >= 0) {
      const LexiconEntry e = lexicon.Entry(static_cast<std::size_t>(w.entry));
      reading = lexicon.Reading(language == Language::kCantonese ? e.cantonese : e.mandarin);
    }
    const std::size_t size = w.end - w.begin;
    for (std::size_t i = w.begin; i < w.end; ++i) {
      a.word_of_char[i] = wi;
      // E.g. a three-character word whose entry lists only two syllables falls to the last branch,
      // and each of its characters gets its own usual reading instead.
      if (size == 1 && !reading.empty()) {
        a.dictionary[i] = reading.front();
      } else if (size > 1 && reading.size() == size) {
        a.dictionary[i] = reading[i - w.begin];
      } else {
        a.dictionary[i] = CharacterReading(lexicon, a, i, language);
      }
    }
  }
  return a;
}

std::vector<std::uint16_t> PolyphoneCandidates(const Lexicon& lexicon, const Analysis& a,
                                               std::size_t i) {
  // Only characters whose entry is flagged for the polyphone model get candidates; a character
  // past the end, or one outside the lexicon, gets none.
  std::vector<std::uint16_t> out;
  if (i >= a.chars.size()) {
    return out;
  }
  const std::ptrdiff_t entry = lexicon.Find(a.CharText(i));
  if (entry < 0) {
    return out;
  }
  const LexiconEntry e = lexicon.Entry(static_cast<std::size_t>(entry));
  if (!e.polyphone_model) {
    return out;
  }
  // The Mandarin readings are used whatever language the analysis was made for. Duplicates and
  // syllables without text are dropped, and the first reading kept counts as the usual one.
  for (const std::uint16_t s : lexicon.Reading(e.mandarin)) {
    if (!lexicon.SyllableText(s).empty() && std::find(out.begin(), out.end(), s) == out.end()) {
      out.push_back(s);
    }
  }
  // The dictionary reading of the character's word joins the candidates last when the entry's list
  // lacks it, so the model can still choose it.
  const std::uint16_t d = a.dictionary[i];
  if (d != kNoSyllable && !lexicon.SyllableText(d).empty() &&
      std::find(out.begin(), out.end(), d) == out.end()) {
    out.push_back(d);
  }
  return out;
}

void PolyphoneFeatures(const Lexicon& lexicon, const Analysis& a, std::size_t i,
                       std::uint16_t candidate, std::vector<std::uint64_t>* keys) {
  const std::string_view ch = a.CharText(i);
  const std::string_view reading = lexicon.SyllableText(candidate);
  const auto at = static_cast<std::ptrdiff_t>(i);
  const std::size_t wi = a.word_of_char[i];
  const AnalysedWord& w = a.words[wi];
  const auto word = static_cast<std::ptrdiff_t>(wi);
  const std::string_view dictionary =
      a.dictionary[i] == kNoSyllable ? "-" : lexicon.SyllableText(a.dictionary[i]);
  const std::size_t size = w.end - w.begin;
  // Position in the word is s when alone, b when first, e when last and m inside. The size is
  // capped at 4, so the middle of a six-character word gives "pm4".
  const char position = size == 1 ? 's' : i == w.begin ? 'b' : i + 1 == w.end ? 'e' : 'm';

  const std::string l1 = NeighbourText(a, at - 1);
  const std::string l2 = NeighbourText(a, at - 2);
  const std::string r1 = NeighbourText(a, at + 1);
  const std::string r2 = NeighbourText(a, at + 2);
  // Each feature string starts with its own prefix, so the same text in different slots gives
  // different keys.
  const std::string features[] = {
      "b",
      "d" + std::string(dictionary),
      "p" + std::string(1, position) + std::to_string(std::min<std::size_t>(size, 4)),
      "w" + std::string(a.WordText(w)),
      "t" + std::string(w.tag),
      "pt" + std::string(TagAt(a, word - 1)),
      "nt" + std::string(TagAt(a, word + 1)),
      "pw" + std::string(WordTextAt(a, word - 1)),
      "nw" + std::string(WordTextAt(a, word + 1)),
      "l1" + l1,
      "r1" + r1,
      "l2" + l2,
      "r2" + r2,
      "l2l1" + l2 + l1,
      "r1r2" + r1 + r2,
      "l1r1" + l1 + r1,
      "tnt" + std::string(w.tag) + "|" + std::string(TagAt(a, word + 1)),
      "ptt" + std::string(TagAt(a, word - 1)) + "|" + std::string(w.tag),
  };
  for (const std::string& f : features) {
    // Each key combines the character, the feature and the candidate reading, so each weight
    // belongs to one character and one of its readings.
    keys->push_back(FeatureKey(ch, f, reading));
  }
  // Shared by every character: how far the dictionary's reading and the usual one are trusted.
  if (candidate == a.dictionary[i]) {
    // The empty character makes these keys the same for every character; a single-character word
    // has an agreement key of its own.
    keys->push_back(FeatureKey({}, size == 1 ? "agree1" : "agree", {}));
  }
  // A candidate equal to the first candidate is the usual reading.
  const std::vector<std::uint16_t> candidates = PolyphoneCandidates(lexicon, a, i);
  if (!candidates.empty() && candidate == candidates.front()) {
    keys->push_back(FeatureKey({}, "usual", {}));
  }
}

// Expects i < chars.size() and an Analysis built by Analyse, so that word_of_char and words are
// filled.
std::uint16_t RuleReading(const Lexicon& lexicon, const Analysis& a, std::size_t i) {
  const std::size_t wi = a.word_of_char[i];
  const AnalysedWord& w = a.words[wi];
  const std::string_view ch = a.CharText(i);
  // Syllable index of a reading's text, or kNoSyllable when the lexicon lacks that syllable, in
  // which case the rule gives no reading.
  const auto syllable = [&](std::string_view text) {
    const int s = lexicon.FindSyllable(text);
    return s < 0 ? kNoSyllable : static_cast<std::uint16_t>(s);
  };
  // Needs a three-character word with 得 in the middle whose dictionary reading is de2, no 不 as its
  // first character, and no lexicon entry for its first character followed by 得.
  if (w.end - w.begin == 3 && i == w.begin + 1 && ch == "得" && a.chars[w.begin] != U'不' &&
      a.dictionary[i] == syllable("de2") &&
      lexicon.Find(std::string(a.CharText(w.begin)) + "得") < 0) {
    // 跑得快, 听得见: a verb, 得 and its complement as one dictionary word, which the dictionary
    // reads de2. Not where the first two characters are a word of their own (所得税, 获得者)
    // nor after 不 (不得不).
    return syllable("de5");
  }
  // Every rule below applies only to a character that is a word on its own.
  if (w.end - w.begin != 1) {
    return kNoSyllable;
  }
  // Neighbour tags are "^" at the line's edges.
  const std::string_view prev_tag = wi > 0 ? a.words[wi - 1].tag : std::string_view("^");
  const std::string_view next_tag =
      wi + 1 < a.words.size() ? a.words[wi + 1].tag : std::string_view("^");
  const bool prev_han = i > 0 && text::IsHan(a.chars[i - 1]);
  // 了 after a Chinese character and before a clause mark or the line's end is read as the
  // particle.
  if (ch == "了" && prev_han && ClauseMark(a, i + 1)) {
    return syllable("le5");
  }
  // Verbs on their own whose character reading is that of a noun in compounds: 教我 jiao1 (教师
  // jiao4), 弹吉他 tan2 (子弹 dan4), 传得很远 chuan2 (自传 zhuan4).
  if (ch == "教" || ch == "弹" || ch == "传") {
    return syllable(ch == "教" ? "jiao1" : ch == "弹" ? "tan2" : "chuan2");
  }
  if (ch == "长" && WordTextAt(a, static_cast<std::ptrdiff_t>(wi) + 1) == "得") {
    return syllable("zhang3");  // 长得很高, 长得像妈妈: how someone has grown
  }
  // The 得 tests run in order: must (dei3), then a complement before a degree adverb, then a
  // complement after a verb or an adjective; the first test that matches decides.
  if (ch == "得" && prev_han) {
    const std::string_view next_word = WordTextAt(a, static_cast<std::ptrdiff_t>(wi) + 1);
    const bool degree_next = next_word == "很" || next_word == "太" || next_word == "非常" ||
                             next_word == "真" || next_word == "挺" || next_word == "十分" ||
                             next_word == "特别" || next_word == "更" || next_word == "越来越";
    // 我得走了, 你得马上走, 我得很小心: a person must do something, or be so.
    if ((prev_tag == "r" || prev_tag == "nr") &&
        (StartsWith(next_tag, "v") || next_tag == "d" || degree_next) && next_word != "了" &&
        next_word != "着" && next_word != "过") {
      return syllable("dei3");
    }
    // 传得很远, 长得太快: 得 before an adverb of degree leads a complement, whatever the tag of
    // the word before it.
    if (degree_next) {
      return syllable("de5");
    }
    // 跑得快, 好得很: the complement after a verb or an adjective.
    if (StartsWith(prev_tag, "v") || StartsWith(prev_tag, "a")) {
      return syllable("de5");
    }
  }
  if (ch == "地" && prev_han && StartsWith(next_tag, "v")) {
    // 慢慢地走, 认真地看: an adverbial before a verb.
    const AnalysedWord& p = a.words[wi - 1];
    // doubled is a two-character word made of one repeated character, such as 慢慢.
    const bool doubled = p.end - p.begin == 2 && a.chars[p.begin] == a.chars[p.begin + 1];
    if (doubled || StartsWith(prev_tag, "a") || prev_tag == "d" || prev_tag == "z" ||
        prev_tag == "i" || prev_tag == "l") {
      return syllable("de5");
    }
  }
  return kNoSyllable;
}

std::uint16_t MandarinReading(const Lexicon& lexicon, const Analysis& a, std::size_t i,
                              bool use_model) {
  // Without the model the dictionary reading stands, kNoSyllable included.
  if (!use_model) {
    return a.dictionary[i];
  }
  const AnalysedWord& w = a.words[a.word_of_char[i]];
  // A curated word of several characters keeps its dictionary reading before any rule or model is
  // tried.
  if (w.end - w.begin > 1 && w.entry >= 0 &&
      lexicon.Entry(static_cast<std::size_t>(w.entry)).curated) {
    return a.dictionary[i];
  }
  const std::uint16_t rule = RuleReading(lexicon, a, i);
  if (rule != kNoSyllable) {
    return rule;
  }
  const std::vector<std::uint16_t> candidates = PolyphoneCandidates(lexicon, a, i);
  // With one candidate or none, or with no model in the lexicon, the dictionary reading is kept;
  // only when it is missing does the first candidate fill in.
  if (candidates.size() < 2 || !lexicon.HasModel()) {
    return a.dictionary[i] != kNoSyllable || candidates.empty() ? a.dictionary[i]
                                                                : candidates.front();
  }
  std::vector<std::uint64_t> keys;
  std::uint16_t chosen = candidates.front();
  // Starting from minus infinity, the first candidate always sets best. Later candidates must
  // score strictly higher, so ties keep the earlier, usual reading.
  double best = -INFINITY;
  for (const std::uint16_t c : candidates) {
    keys.clear();
    PolyphoneFeatures(lexicon, a, i, c, &keys);
    double score = 0;
    // A candidate's score is the plain sum of ModelWeight over all its keys.
    for (const std::uint64_t k : keys) {
      score += lexicon.ModelWeight(k);
    }
    if (score > best) {
      best = score;
      chosen = c;
    }
  }
  return chosen;
}

}  // namespace msc::chinese
