// Compiles the Chinese lexicon file at build time: jieba's word list (frequencies and tags) for
// segmentation; Mandarin readings from Rime's terra_pinyin dictionary (traditional script, looked
// up through OpenCC's simplified-to-traditional conversion) and from Unihan's character readings
// (Mainland order); Cantonese readings from Rime's jyut6ping3 dictionaries; a short list of our
// own Mainland readings; and the polyphone model, learnt from the CPP sentences that are not kept
// aside. The output is deterministic: the same inputs give the same bytes.
//
// lexicon_compiler --jieba F --terra F --unihan F --jyutping F[,F…] --mainland F
//                  --cpp-sentences F --cpp-labels F --output F
#include <opencc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chinese/analysis.h"
#include "chinese/lexicon.h"
#include "chinese/lexicon_format.h"
#include "chinese/pinyin.h"
#include "chinese/polyphone_split.h"
#include "text/unicode.h"

namespace msc::chinese {
namespace {

using Syllables = std::vector<std::string>;

// Prints the message with the tool's prefix and ends the process with status 1; it never returns,
// so callers can use it where a value would otherwise be needed.
[[noreturn]] void Die(const std::string& message) {
  std::cerr << "lexicon_compiler: " << message << "\n";
  std::exit(1);
}

// Reads in binary mode so no line ending is translated, then strips one trailing carriage return,
// so CRLF and LF files give the same lines; an empty file gives no lines, and a last line without
// a newline is still kept.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Die("cannot read " + path);
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

// Keeps empty fields and always returns at least one element: "a,,b" gives {"a", "", "b"}, ""
// gives {""}, and "x\n" split on '\n' gives {"x", ""}, which Converter::Convert relies on.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // When no separator is left, end is npos, so end - start is huge and substr clamps it to the
    // rest of the text.
    out.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return out;
    }
    start = end + 1;
  }
}

// Each element holds the bytes of one code point, as ReadUtf8 measures its length.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const text::CodePoint cp = text::ReadUtf8(text, pos);
    out.emplace_back(text.substr(pos, cp.length));
    pos += cp.length;
  }
  return out;
}

// An empty text is not a Han word; the scan stops at the first invalid or non-Han code point.
bool AllHan(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (std::size_t pos = 0; pos < text.size();) {
    const text::CodePoint cp = text::ReadUtf8(text, pos);
    if (!cp.valid || !text::IsHan(cp.value)) {
      return false;
    }
    pos += cp.length;
  }
  return true;
}

// A syllable as the file keeps it: lower-case letters and one final tone digit.
bool ValidSyllable(std::string_view s, char max_tone) {
  // From two to seven bytes: at least one letter before the digit, and at most six letters.
  // max_tone is '5' for Mandarin, where 5 is the neutral tone, and '6' for Cantonese; "lv4" passes
  // and "a0" fails.
  if (s.size() < 2 || s.size() > 7 || s.back() < '1' || s.back() > max_tone) {
    return false;
  }
  return std::all_of(s.begin(), s.end() - 1, [](char c) { return c >= 'a' && c <= 'z'; });
}

// A Mandarin reading the engine can say: a syllable of pinyin's inventory with its tone.
bool IsPinyin(std::string_view s) {
  return ValidSyllable(s, '5') && ParsePinyinSyllable(s).has_value();
}

// "liǎo" → "liao3", "le" → "le5", "lǜ" → "lv4".
std::string FromToneMarks(std::string_view marked) {
  // Unmarked syllables get the neutral tone 5; a later mark overwrites an earlier one.
  std::string base;
  int tone = 5;
  for (std::size_t pos = 0; pos < marked.size();) {
    const text::CodePoint cp = text::ReadUtf8(marked, pos);
    pos += cp.length;
    const char32_t c = cp.value;
    // The position of a vowel within its string is its tone minus one: "ǎ" sits at index 2 of
    // "āáǎà", so it gives base 'a' and tone 3.
    static const std::u32string_view kVowels[] = {U"āáǎà", U"ēéěè", U"īíǐì",
                                                  U"ōóǒò", U"ūúǔù", U"ǖǘǚǜ"};
    static const char kBase[] = {'a', 'e', 'i', 'o', 'u', 'v'};
    bool done = false;
    for (int v = 0; v < 6 && !done; ++v) {
      const std::size_t at = kVowels[v].find(c);
      if (at != std::u32string_view::npos) {
        base += kBase[v];
        tone = static_cast<int>(at) + 1;
        done = true;
      }
    }
    if (done) {
      continue;
    }
    switch (c) {
      case U'ü':
        base += 'v';
        break;
      case U'ê':
        base += 'e';
        break;
      case U'ń':
        base += 'n';
        tone = 2;
        break;
      case U'ň':
        base += 'n';
        tone = 3;
        break;
      case U'ǹ':
        base += 'n';
        tone = 4;
        break;
      case U'ḿ':
        base += 'm';
        tone = 2;
        break;
      // Combining marks after a plain letter carry the tone as a separate code point: "m" followed
      // by U+0300 gives "m4".
      case 0x0304:
        tone = 1;
        break;
      case 0x0301:
        tone = 2;
        break;
      case 0x030C:
        tone = 3;
        break;
      case 0x0300:
        tone = 4;
        break;
      default:
        // Any other non-ASCII code point is dropped; ASCII letters are copied as they are.
        if (c < 0x80) {
          base += static_cast<char>(c);
        }
    }
  }
  // "liǎo" builds base "liao" with tone 3, giving "liao3".
  return base + std::to_string(tone);
}

// Holds one OpenCC handle opened with the s2t configuration for the compiler's whole run; OpenCC
// reports a failed open as the handle value -1.
class Converter {
 public:
  Converter() : od_(opencc_open("s2t.json")) {
    if (od_ == reinterpret_cast<opencc_t>(-1)) {
      Die(std::string("OpenCC cannot open s2t.json: ") + opencc_error());
    }
  }
  ~Converter() { opencc_close(od_); }
  // Converts many short texts in one call, one per line, as OpenCC is much faster on one long
  // text than on many short ones.
  std::vector<std::string> Convert(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& t : texts) {
      joined += t;
      joined += '\n';
    }
    // The trailing newline after the last text makes the split below end in one empty string,
    // which pop_back removes.
    char* converted = opencc_convert_utf8(od_, joined.data(), joined.size());
    if (converted == nullptr) {
      Die(std::string("OpenCC conversion failed: ") + opencc_error());
    }
    // Split copies the converted text into strings before the OpenCC buffer is freed.
    std::vector<std::string> out = Split(converted, '\n');
    opencc_convert_utf8_free(converted);
    out.pop_back();
    // The output lines are matched to the inputs by position; a text holding a newline, or a
    // conversion that changes the line count, would shift every later pairing, so the run stops.
    if (out.size() != texts.size()) {
      Die("OpenCC changed the number of lines");
    }
    return out;
  }

 private:
  opencc_t od_;
};

// One segmentation word: the word, its count from the second column, and its part-of-speech tag,
// "x" when the line has none.
struct JiebaWord {
  std::string text;
  double frequency = 0;
  std::string tag;
};

struct WeightedReading {
  std::string syllable;
  double percent = -1;  // -1 when the dictionary gives none
};

// Rime dictionary tables: "text<TAB>syllables[<TAB>weight]" after the "..." line.
struct RimeTable {
  std::map<std::string, std::vector<WeightedReading>> characters;
  std::map<std::string, std::vector<Syllables>> words;
};

// Rows before the "..." line are the header, so a file without that line adds nothing. max_tone
// '5' also turns on the Mandarin-only handling below.
void ReadRime(const std::string& path, char max_tone, RimeTable* table) {
  bool body = false;
  for (const std::string& line : ReadLines(path)) {
    if (!body) {
      body = line == "...";
      continue;
    }
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::vector<std::string> fields = Split(line, '\t');
    // Rows whose text is not all Han are skipped.
    if (fields.size() < 2 || !AllHan(fields[0])) {
      continue;
    }
    Syllables syllables = Split(fields[1], ' ');
    const std::vector<std::string> characters = Characters(fields[0]);
    // Only rows with one syllable per character are kept, so later code can index readings by
    // character position.
    if (syllables.size() != characters.size()) {
      continue;
    }
    const bool mandarin = max_tone == '5';
    if (mandarin) {
      // The dictionary writes the suffix 儿 of erhua words as "r": its citation syllable is er.
      for (std::size_t k = 0; k < syllables.size(); ++k) {
        // A suffix written "r5" becomes "er5"; the size test of 2 means a lone "r" plus its tone
        // digit.
        if ((characters[k] == "儿" || characters[k] == "兒") && syllables[k].size() == 2 &&
            syllables[k][0] == 'r') {
          syllables[k].insert(0, "e");
        }
      }
    }
    // Mandarin readings outside pinyin's inventory (old or regional ones) could not be said.
    if (!std::all_of(syllables.begin(), syllables.end(), [&](const std::string& s) {
          return mandarin ? IsPinyin(s) : ValidSyllable(s, max_tone);
        })) {
      continue;
    }
    if (syllables.size() == 1) {
      WeightedReading r{syllables[0]};
      // A weight counts only when it ends in '%': "10%" gives 10 through atof, and any other third
      // field leaves -1.
      if (fields.size() >= 3 && !fields[2].empty() && fields[2].back() == '%') {
        r.percent = std::atof(fields[2].c_str());
      }
      table->characters[fields[0]].push_back(r);
    } else {
      auto& list = table->words[fields[0]];
      // The same multi-syllable reading from another row or file is kept once.
      if (std::find(list.begin(), list.end(), syllables) == list.end()) {
        list.push_back(syllables);
      }
    }
  }
}

// The readings of one character, the most frequent first; those without a weight count as
// common, and equal weights keep the dictionary's order.
Syllables RankedReadings(std::vector<WeightedReading> readings, double missing_percent) {
  for (WeightedReading& r : readings) {
    if (r.percent < 0) {
      r.percent = missing_percent;
    }
  }
  std::stable_sort(
      readings.begin(), readings.end(),
      [](const WeightedReading& a, const WeightedReading& b) { return a.percent > b.percent; });
  Syllables out;
  for (const WeightedReading& r : readings) {
    if (std::find(out.begin(), out.end(), r.syllable) == out.end()) {
      out.push_back(r.syllable);
    }
  }
  return out;
}

struct Options {
  std::string jieba, terra, unihan, mainland, cpp_sentences, cpp_labels, output;
  std::vector<std::string> jyutping;
};

// Run needs its steps in this order: the sources fill the tables, characters get readings before
// words (BuildWords reads their items and traditional forms), and training labels are added last,
// so the label readings extend the lists that were built.
class Compiler {
 public:
  explicit Compiler(Options options) : options_(std::move(options)) {}

  void Run() {
    ReadSources();
    BuildCharacters();
    BuildWords();
    AddTrainingLabels();
    // The first write has no model. The lexicon opened from it gives the analysis and the features
    // that Train needs. The second write keeps the same entries and adds the weights.
    std::vector<std::byte> plain = Write({}, {});
    LexiconStatus status;
    std::string why;
    const std::unique_ptr<Lexicon> lexicon = LexiconFromBytes(plain, &status, &why);
    if (!lexicon) {
      Die("the lexicon just written does not open: " + why);
    }
    std::vector<std::uint64_t> keys;
    std::vector<float> weights;
    Train(*lexicon, &keys, &weights);
    const std::vector<std::byte> bytes = Write(keys, weights);
    // Writing to a temporary file and renaming it means the output path gets the file only once
    // all of it is written.
    const std::string temporary = options_.output + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      // Checking the stream after the write catches a failed open as well as a failed write.
      if (!out) {
        Die("cannot write " + temporary);
      }
    }
    if (std::rename(temporary.c_str(), options_.output.c_str()) != 0) {
      Die("cannot rename " + temporary + " to " + options_.output);
    }
    std::cout << "lexicon_compiler: " << entries_.size() << " entries, " << keys.size()
              << " model weights, " << bytes.size() << " bytes in " << options_.output << "\n";
  }

 private:
  // One lexicon entry, keyed by its text in items_: a single character or a word.
  struct Item {
    std::string tag;
    double frequency = 0;  // 0: not a segmentation word
    // Set for every word from the jieba list and for our own added words.
    bool segmentation = false;
    // Set for characters that have training samples.
    bool model = false;
    // Set for words whose Mandarin reading comes from our own list.
    bool curated = false;
    Syllables mandarin;  // a word: one per character; a character: its readings, usual first
    Syllables cantonese;
  };

  void ReadSources() {
    for (const std::string& line : ReadLines(options_.jieba)) {
      const std::vector<std::string> f = Split(line, ' ');
      if (f.size() < 2) {
        continue;
      }
      const double frequency = std::atof(f[1].c_str());
      // Every line with at least two fields adds to the total, including words dropped just below,
      // so the header's log total covers the whole list.
      total_frequency_ += frequency;
      if (!AllHan(f[0]) || Characters(f[0]).size() > kMaxWordChars) {
        continue;
      }
      // Fields are separated by spaces: word, count, optional tag.
      jieba_.push_back({f[0], frequency, f.size() >= 3 ? f[2] : "x"});
    }
    ReadRime(options_.terra, '5', &terra_);
    for (const std::string& path : options_.jyutping) {
      ReadRime(path, '6', &jyutping_);
    }
    for (const std::string& line : ReadLines(options_.unihan)) {
      // \t0x4E86: "le,liǎo,liào",
      const std::size_t x = line.find("0x");
      const std::size_t quote = line.find('"');
      if (x == std::string::npos || quote == std::string::npos) {
        continue;
      }
      // The hex code point after "0x" is parsed; the character is built before the checks, and the
      // line is skipped if it is not Han or lacks a closing quote.
      const auto code = static_cast<char32_t>(std::strtoul(line.c_str() + x + 2, nullptr, 16));
      const std::size_t close = line.find('"', quote + 1);
      std::string character;
      text::AppendUtf8(character, code);
      if (!text::IsHan(code) || close == std::string::npos) {
        continue;
      }
      Syllables readings;
      // Readings keep Unihan's order, lose duplicates after conversion, and drop any that are not
      // in pinyin's inventory.
      for (const std::string& marked : Split(line.substr(quote + 1, close - quote - 1), ',')) {
        const std::string s = FromToneMarks(marked);
        if (IsPinyin(s) && std::find(readings.begin(), readings.end(), s) == readings.end()) {
          readings.push_back(s);
        }
      }
      if (!readings.empty()) {
        // A later line for the same character replaces the earlier one.
        unihan_[character] = readings;
      }
    }
    // Unlike the other sources, a malformed row here stops the build.
    for (const std::string& line : ReadLines(options_.mainland)) {
      if (line.empty() || line[0] == '#') {
        continue;
      }
      const std::vector<std::string> f = Split(line, '\t');
      if (f.size() < 2 || f.size() > 4 || !AllHan(f[0])) {
        Die(options_.mainland + ": not \"word<TAB>syllables[<TAB>frequency<TAB>tag]\": " + line);
      }
      // Only four-field rows add a segmentation word; the frequency of a three-field row is not
      // used.
      if (f.size() == 4) {
        added_words_.push_back({f[0], std::atof(f[2].c_str()), f[3]});
      }
      const Syllables s = Split(f[1], ' ');
      if (s.size() != Characters(f[0]).size() ||
          !std::all_of(s.begin(), s.end(), [](auto& x) { return ValidSyllable(x, '5'); })) {
        Die(options_.mainland + ": one pinyin syllable per character needed: " + line);
      }
      // A later row for the same text replaces the earlier one.
      mainland_[f[0]] = s;
    }
    // A word jieba already has keeps jieba's frequency and tag. Added words skip the kMaxWordChars
    // check and do not add to total_frequency_.
    for (const JiebaWord& w : added_words_) {
      if (std::none_of(jieba_.begin(), jieba_.end(),
                       [&](const JiebaWord& j) { return j.text == w.text; })) {
        jieba_.push_back(w);
      }
    }
  }

  // Usual Mandarin reading first: the traditional dictionary's most frequent one where it holds
  // at least half and Unihan's Mainland readings know it, else Unihan's first.
  void BuildCharacters() {
    // The union of every character of the jieba words and of every character with a reading, in
    // byte order, so the result does not depend on input order.
    std::set<std::string> characters;
    for (const JiebaWord& w : jieba_) {
      for (const std::string& c : Characters(w.text)) {
        characters.insert(c);
      }
    }
    for (const auto& [c, r] : unihan_) {
      characters.insert(c);
    }
    for (const auto& [c, r] : terra_.characters) {
      characters.insert(c);
    }
    for (const auto& [c, r] : jyutping_.characters) {
      characters.insert(c);
    }
    const std::vector<std::string> list(characters.begin(), characters.end());
    // One batch conversion for all characters, matched back by position.
    const std::vector<std::string> traditional = converter_.Convert(list);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string& c = list[i];
      traditional_char_[c] = traditional[i];
      // Every character gets an item here, even one with no reading; Write later drops items that
      // have no readings and are not segmentation words.
      Item& item = items_[c];
      item.mandarin = MandarinCharacter(c, traditional[i]);
      item.cantonese = CantoneseCharacter(c, traditional[i]);
    }
  }

  // The order is: our own list's reading of the character, then the traditional dictionary's top
  // reading when it passes the test below, then all Unihan readings in Unihan order, then the rest
  // of the dictionary's readings. add keeps each syllable once, at its first place.
  Syllables MandarinCharacter(const std::string& c, const std::string& traditional) {
    Syllables terra;
    // The traditional form is tried first, then the character as written.
    for (const std::string& key : {traditional, c}) {
      const auto found = terra_.characters.find(key);
      if (found != terra_.characters.end()) {
        terra = RankedReadings(found->second, 50);
        if (!terra.empty()) {
          break;
        }
      }
    }
    const auto found = unihan_.find(c);
    const Syllables unihan = found == unihan_.end() ? Syllables{} : found->second;
    Syllables out;
    const auto add = [&](const std::string& s) {
      if (std::find(out.begin(), out.end(), s) == out.end()) {
        out.push_back(s);
      }
    };
    const auto mainland = mainland_.find(c);
    if (mainland != mainland_.end()) {
      add(mainland->second[0]);
    }
    if (!terra.empty() && !unihan.empty() &&
        std::find(unihan.begin(), unihan.end(), terra[0]) != unihan.end()) {
      // The raw weights are looked up with the same key preference. They still hold -1 for
      // readings without a weight, so a top reading ranked only through the default 50 does not
      // pass.
      const auto& weights = terra_.characters.count(traditional) != 0
                                ? terra_.characters[traditional]
                                : terra_.characters[c];
      for (const WeightedReading& r : weights) {
        // If the dictionary gives liao3 60% and Unihan lists le5, liao3, the result starts liao3,
        // le5; at 40% it starts le5, liao3.
        if (r.syllable == terra[0] && r.percent >= 50) {
          add(terra[0]);
        }
      }
    }
    for (const std::string& s : unihan) {
      add(s);
    }
    for (const std::string& s : terra) {
      add(s);
    }
    // 一 and 不 keep their own tones; their changes belong to the tone stage.
    if (c == "一" || c == "不") {
      out.erase(std::remove_if(
                    out.begin(), out.end(),
                    [&](const std::string& s) { return s == "yi2" || s == "yi4" || s == "bu2"; }),
                out.end());
    }
    return out;
  }

  // The first table entry found decides, traditional form first. With 100 as the default, readings
  // without a weight rank above weighted ones.
  Syllables CantoneseCharacter(const std::string& c, const std::string& traditional) {
    for (const std::string& key : {traditional, c}) {
      const auto found = jyutping_.characters.find(key);
      if (found != jyutping_.characters.end()) {
        return RankedReadings(found->second, 100);
      }
    }
    return {};
  }

  // The score of a word reading against Mainland character readings: the usual reading counts
  // most, any other reading Unihan knows counts too, a neutral tone is allowed.
  int MainlandScore(const std::vector<std::string>& chars, const Syllables& reading) {
    int score = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const Syllables& known = items_[chars[i]].mandarin;
      if (!known.empty() && known[0] == reading[i]) {
        score += 2;
      } else if (std::find(known.begin(), known.end(), reading[i]) != known.end()) {
        score += 1;
      }
    }
    return score;
  }

  // Puts every syllable into Mainland form: 一 and 不 at their own tones, and a syllable that
  // no Mainland reading of its character knows (a Taiwan reading) replaced by the usual one.
  void ToMainland(const std::vector<std::string>& chars, Syllables* reading) {
    for (std::size_t i = 0; i < chars.size(); ++i) {
      std::string& s = (*reading)[i];
      if (chars[i] == "一" && (s == "yi2" || s == "yi4")) {
        s = "yi1";
      } else if (chars[i] == "不" && s == "bu2") {
        s = "bu4";
      } else if (s.back() != '5') {
        const auto found = unihan_.find(chars[i]);
        if (found != unihan_.end() &&
            std::find(found->second.begin(), found->second.end(), s) == found->second.end()) {
          s = items_[chars[i]].mandarin.empty() ? s : items_[chars[i]].mandarin[0];
        }
      }
    }
  }

  // A reading for a word no dictionary has: the longest dictionary words from the left, else
  // each character's usual reading.
  Syllables Compose(const std::vector<std::string>& chars, const std::vector<std::string>& trad,
                    const RimeTable& table, bool mandarin) {
    Syllables out;
    for (std::size_t i = 0; i < chars.size();) {
      std::size_t taken = 0;
      // Tries spans from at most eight characters down to two, keyed by the traditional forms, and
      // takes the first reading of the longest span found. With ABC, if only AB is a word, AB's
      // syllables come first, then C's usual reading. A single remaining character skips the loop.
      for (std::size_t len = std::min<std::size_t>(chars.size() - i, 8); len >= 2; --len) {
        std::string key;
        for (std::size_t k = i; k < i + len; ++k) {
          key += trad[k];
        }
        const auto found = table.words.find(key);
        if (found != table.words.end()) {
          out.insert(out.end(), found->second[0].begin(), found->second[0].end());
          taken = len;
          break;
        }
      }
      if (taken == 0) {
        const Item& item = items_[chars[i]];
        const Syllables& list = mandarin ? item.mandarin : item.cantonese;
        // One character with no reading, and no word covering it, leaves the whole word without a
        // reading.
        if (list.empty()) {
          return {};
        }
        out.push_back(list[0]);
        taken = 1;
      }
      i += taken;
    }
    return out;
  }

  // Keys are tried in order, and the first hit wins. The pointer points into the table, which
  // stays unchanged after ReadSources.
  const std::vector<Syllables>* LookUp(const RimeTable& table,
                                       const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      const auto found = table.words.find(key);
      if (found != table.words.end()) {
        return &found->second;
      }
    }
    return nullptr;
  }

  void BuildWords() {
    std::vector<std::string> texts;
    for (const JiebaWord& w : jieba_) {
      texts.push_back(w.text);
    }
    // Whole words are converted in one batch, so the conversion can use the word as context rather
    // than each character alone.
    const std::vector<std::string> traditional = converter_.Convert(texts);
    for (std::size_t wi = 0; wi < jieba_.size(); ++wi) {
      const JiebaWord& w = jieba_[wi];
      Item& item = items_[w.text];
      // Single characters also get their frequency and tag here, but keep the readings from
      // BuildCharacters.
      item.segmentation = true;
      item.frequency = w.frequency;
      item.tag = w.tag;
      const std::vector<std::string> chars = Characters(w.text);
      if (chars.size() == 1) {
        continue;
      }
      std::string by_character;
      for (const std::string& c : chars) {
        by_character += traditional_char_[c];
      }
      // Compose needs one traditional form per character. It uses the whole-word conversion if the
      // character count matches, else the per-character forms joined, else the characters as
      // written.
      std::vector<std::string> trad_chars = Characters(traditional[wi]);
      if (trad_chars.size() != chars.size()) {
        trad_chars = Characters(by_character);
      }
      if (trad_chars.size() != chars.size()) {
        trad_chars = chars;
      }
      // Lookup order: the whole-word conversion, then the per-character forms, then the simplified
      // text.
      const std::vector<std::string> keys = {traditional[wi], by_character, w.text};

      const auto mainland = mainland_.find(w.text);
      // Our own list wins outright, and its syllables are not passed through ToMainland.
      if (mainland != mainland_.end()) {
        item.mandarin = mainland->second;
        item.curated = true;
      } else if (const auto* readings = LookUp(terra_, keys)) {
        const Syllables* best = &(*readings)[0];
        int best_score = MainlandScore(chars, *best);
        for (const Syllables& r : *readings) {
          const int score = MainlandScore(chars, r);
          // Only a strictly higher score replaces the best, so ties keep the dictionary's first
          // reading.
          if (score > best_score) {
            best = &r;
            best_score = score;
          }
        }
        item.mandarin = *best;
        ToMainland(chars, &item.mandarin);
      } else {
        item.mandarin = Compose(chars, trad_chars, terra_, true);
        if (!item.mandarin.empty()) {
          ToMainland(chars, &item.mandarin);
        }
      }
      // Cantonese takes the first reading the dictionary gives; there is no Mainland scoring for
      // it.
      if (const auto* readings = LookUp(jyutping_, keys)) {
        item.cantonese = (*readings)[0];
      } else {
        item.cantonese = Compose(chars, trad_chars, jyutping_, false);
      }
    }
  }

  // Characters the CPP sentences teach: the model reads them, and every reading they are given
  // there is one of their candidates.
  void AddTrainingLabels() {
    // Sentences and labels are paired by line number.
    const std::vector<std::string> sentences = ReadLines(options_.cpp_sentences);
    const std::vector<std::string> labels = ReadLines(options_.cpp_labels);
    if (sentences.size() != labels.size()) {
      Die("the CPP sentences and labels differ in number of lines");
    }
    for (std::size_t line = 0; line < sentences.size(); ++line) {
      PolyphoneSample sample;
      if (!ParsePolyphoneSample(sentences[line], labels[line], &sample)) {
        continue;
      }
      // IsHeldOut is asked by line number, so which samples are kept aside depends only on
      // position in the files.
      if (IsHeldOut(line)) {
        continue;
      }
      Item& item = items_[sample.character];
      item.model = true;
      // A label reading the character lacks is appended, so the usual reading at the front stays
      // first.
      if (std::find(item.mandarin.begin(), item.mandarin.end(), sample.reading) ==
          item.mandarin.end()) {
        item.mandarin.push_back(sample.reading);
      }
      training_.push_back(std::move(sample));
    }
  }

  // An averaged perceptron over the readings of each character, in a fixed order, so that the
  // weights are the same on every build.
  void Train(const Lexicon& lexicon, std::vector<std::uint64_t>* out_keys,
             std::vector<float>* out_weights) {
    struct Example {
      std::vector<std::uint16_t> candidates;
      std::vector<std::vector<std::uint64_t>> features;
      std::size_t gold = 0;
    };
    std::vector<Example> examples;
    for (const PolyphoneSample& s : training_) {
      // Each sentence is analysed with the lexicon written without a model. The gold reading must
      // be among the candidates for its position, or the build stops.
      const Analysis a = Analyse(lexicon, {s.sentence}, Language::kMandarin);
      Example e;
      e.candidates = PolyphoneCandidates(lexicon, a, s.index);
      const int gold = lexicon.FindSyllable(s.reading);
      const auto at = std::find(e.candidates.begin(), e.candidates.end(), gold);
      if (gold < 0 || at == e.candidates.end()) {
        Die("training reading " + s.reading + " of " + s.character + " is not a candidate");
      }
      e.gold = static_cast<std::size_t>(at - e.candidates.begin());
      for (const std::uint16_t c : e.candidates) {
        e.features.emplace_back();
        PolyphoneFeatures(lexicon, a, s.index, c, &e.features.back());
      }
      examples.push_back(std::move(e));
    }
    std::unordered_map<std::uint64_t, double> weights;
    std::unordered_map<std::uint64_t, double> totals;  // weight summed over every step
    std::unordered_map<std::uint64_t, long> stamps;    // step of the last change
    long step = 0;
    // Lazy averaging: before a weight changes, it is added to its total once for each step it
    // held. A weight of 1 set at step 3 and changed at step 10 adds 1 × 7.
    const auto update = [&](const std::vector<std::uint64_t>& keys, double delta) {
      for (const std::uint64_t k : keys) {
        double& w = weights[k];
        totals[k] += w * static_cast<double>(step - stamps[k]);
        stamps[k] = step;
        w += delta;
      }
    };
    constexpr int kEpochs = 12;
    for (int epoch = 0; epoch < kEpochs; ++epoch) {
      for (std::size_t n = 0; n < examples.size(); ++n) {
        // A fixed shuffle: every epoch walks the examples with its own stride.
        const std::size_t index =
            (n * 7919 + static_cast<std::size_t>(epoch) * 104729) % examples.size();
        const Example& e = examples[index];
        ++step;
        std::size_t predicted = 0;
        double best = -INFINITY;
        for (std::size_t c = 0; c < e.candidates.size(); ++c) {
          double score = 0;
          for (const std::uint64_t k : e.features[c]) {
            const auto found = weights.find(k);
            score += found == weights.end() ? 0.0 : found->second;
          }
          // The strict comparison keeps the earliest candidate on a tie.
          if (score > best) {
            best = score;
            predicted = c;
          }
        }
        // Only a wrong prediction updates the weights. A feature shared by the gold and the
        // predicted candidate gets +1 and then -1, so its weight does not change.
        if (predicted != e.gold) {
          update(e.features[e.gold], 1.0);
          update(e.features[predicted], -1.0);
        }
      }
    }
    std::vector<std::pair<std::uint64_t, float>> averaged;
    for (const auto& [k, w] : weights) {
      // The steps since a weight's last change are added, then the sum is divided by all steps,
      // giving its mean over training. Means of zero are dropped.
      const double total = totals[k] + w * static_cast<double>(step - stamps[k]);
      const auto mean = static_cast<float>(total / static_cast<double>(step));
      if (mean != 0.0f) {
        averaged.emplace_back(k, mean);
      }
    }
    // Sorting by key removes the unordered_map's order, so the same inputs give the same bytes.
    std::sort(averaged.begin(), averaged.end());
    for (const auto& [k, w] : averaged) {
      out_keys->push_back(k);
      out_weights->push_back(w);
    }
  }

  std::vector<std::byte> Write(const std::vector<std::uint64_t>& model_keys,
                               const std::vector<float>& model_weights) {
    // Syllables and tags, sorted so that the reader can search them.
    std::set<std::string> syllable_set;
    std::set<std::string> tag_set;
    for (const auto& [text, item] : items_) {
      syllable_set.insert(item.mandarin.begin(), item.mandarin.end());
      syllable_set.insert(item.cantonese.begin(), item.cantonese.end());
      tag_set.insert(item.tag);
    }
    // These three syllables are always in the table, even when no entry uses them.
    syllable_set.insert({"le5", "de5", "dei3"});  // the rules' readings
    const std::vector<std::string> syllables(syllable_set.begin(), syllable_set.end());
    const std::vector<std::string> tags(tag_set.begin(), tag_set.end());
    // Every syllable number must stay below kNoSyllable, and each tag index must fit in the
    // entry's one-byte tag.
    if (syllables.size() >= kNoSyllable || tags.size() > 255) {
      Die("too many syllables or tags");
    }
    std::map<std::string, std::uint16_t> syllable_number;
    for (std::size_t i = 0; i < syllables.size(); ++i) {
      syllable_number[syllables[i]] = static_cast<std::uint16_t>(i);
    }
    // Offset 0 holds a lone 0, so a reading offset of 0 means no readings. Each list is written as
    // its count and then its syllable numbers: {"le5", "liao3"} becomes 2, number(le5),
    // number(liao3).
    std::vector<std::uint16_t> readings = {0};
    const auto add_reading = [&](const Syllables& list) -> std::uint32_t {
      if (list.empty()) {
        return 0;
      }
      const auto offset = static_cast<std::uint32_t>(readings.size());
      readings.push_back(static_cast<std::uint16_t>(list.size()));
      for (const std::string& s : list) {
        readings.push_back(syllable_number.at(s));
      }
      return offset;
    };
    std::string word_text;
    std::vector<format::Entry> entries;
    entries_.clear();
    for (const auto& [text, item] : items_) {  // std::map: sorted by the text's bytes
      if (item.mandarin.empty() && item.cantonese.empty() && !item.segmentation) {
        continue;
      }
      format::Entry e;
      e.text_offset = static_cast<std::uint32_t>(word_text.size());
      e.text_size = static_cast<std::uint16_t>(text.size());
      word_text += text;
      // The index comes from a binary search in the sorted tag list. Items without a tag have the
      // empty tag, which is in the set too.
      e.tag = static_cast<std::uint8_t>(std::lower_bound(tags.begin(), tags.end(), item.tag) -
                                        tags.begin());
      e.flags = static_cast<std::uint8_t>((item.segmentation ? format::kSegmentationWord : 0) |
                                          (item.model ? format::kPolyphoneModel : 0) |
                                          (item.curated ? format::kCurated : 0));
      // Counts below 1, including the 0 of items that are not segmentation words, are stored as 0.
      e.log_frequency = item.frequency >= 1 ? static_cast<float>(std::log(item.frequency)) : 0.0f;
      e.mandarin = add_reading(item.mandarin);
      e.cantonese = add_reading(item.cantonese);
      entries.push_back(e);
      entries_.push_back(text);
    }
    std::vector<format::Initial> initials;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Entries are in byte order, and UTF-8 byte order follows code point order. So entries
      // sharing a first code point lie together, and each Initial records that code point with the
      // range [first, last) of entry numbers.
      const char32_t first = text::ReadUtf8(entries_[i], 0).value;
      if (initials.empty() || initials.back().code_point != first) {
        initials.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(i),
                            static_cast<std::uint32_t>(i)});
      }
      initials.back().last = static_cast<std::uint32_t>(i + 1);
    }
    std::vector<format::Syllable> syllable_table(syllables.size());
    for (std::size_t i = 0; i < syllables.size(); ++i) {
      // Texts are zero-padded. Syllables copy their full length, and tags keep at most four bytes.
      std::memset(syllable_table[i].text, 0, sizeof syllable_table[i].text);
      std::memcpy(syllable_table[i].text, syllables[i].data(), syllables[i].size());
    }
    std::vector<format::Tag> tag_table(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
      std::memset(tag_table[i].text, 0, sizeof tag_table[i].text);
      std::memcpy(tag_table[i].text, tags[i].data(), std::min<std::size_t>(tags[i].size(), 4));
    }

    format::Header header;
    std::memcpy(header.magic, format::kMagic, sizeof header.magic);
    header.log_total_frequency = std::log(total_frequency_);
    // The first bytes are reserved for the header, which is copied in last, once every section's
    // offset and size is known.
    std::vector<std::byte> out(sizeof header);
    const auto append = [&](format::Section section, const void* data, std::size_t size) {
      // Each section starts on an 8-byte boundary; resize fills the gap with zero bytes.
      out.resize((out.size() + 7) / 8 * 8);
      header.sections[section] = {out.size(), size};
      const auto* bytes = static_cast<const std::byte*>(data);
      out.insert(out.end(), bytes, bytes + size);
    };
    append(format::kWordText, word_text.data(), word_text.size());
    append(format::kEntries, entries.data(), entries.size() * sizeof(format::Entry));
    append(format::kSyllables, syllable_table.data(),
           syllable_table.size() * sizeof(format::Syllable));
    append(format::kReadings, readings.data(), readings.size() * 2);
    append(format::kTags, tag_table.data(), tag_table.size() * sizeof(format::Tag));
    append(format::kModelKeys, model_keys.data(), model_keys.size() * 8);
    append(format::kModelWeights, model_weights.data(), model_weights.size() * 4);
    append(format::kInitials, initials.data(), initials.size() * sizeof(format::Initial));
    // The file size is also padded to a multiple of eight.
    out.resize((out.size() + 7) / 8 * 8);
    header.file_size = out.size();
    std::memcpy(out.data(), &header, sizeof header);
    return out;
  }

  Options options_;
  // Built with the Compiler, so a failure to open OpenCC stops the run before any source is read.
  Converter converter_;
  std::vector<JiebaWord> jieba_;
  double total_frequency_ = 0;
  RimeTable terra_;
  RimeTable jyutping_;
  std::map<std::string, Syllables> unihan_;
  std::map<std::string, Syllables> mainland_;
  // These are our words not already in jieba's list. They are also appended to jieba_ by
  // ReadSources.
  std::vector<JiebaWord> added_words_;  // words of our list that jieba lacks
  // Maps each character to its traditional form. BuildCharacters fills it, and BuildWords uses it
  // to build a word's per-character key.
  std::map<std::string, std::string> traditional_char_;
  std::map<std::string, Item> items_;
  // Holds the entry texts in the order of the last write; Run reports its size.
  std::vector<std::string> entries_;
  std::vector<PolyphoneSample> training_;
};

}  // namespace
}  // namespace msc::chinese

int main(int argc, char** argv) {
  msc::chinese::Options options;
  // Arguments are read as name-value pairs; a trailing name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--jieba") {
      options.jieba = value;
    } else if (name == "--terra") {
      options.terra = value;
    } else if (name == "--unihan") {
      options.unihan = value;
    } else if (name == "--jyutping") {
      // Several Cantonese dictionaries are read in the order given, into one table.
      options.jyutping = msc::chinese::Split(value, ',');
    } else if (name == "--mainland") {
      options.mainland = value;
    } else if (name == "--cpp-sentences") {
      options.cpp_sentences = value;
    } else if (name == "--cpp-labels") {
      options.cpp_labels = value;
    } else if (name == "--output") {
      options.output = value;
    } else {
      msc::chinese::Die("unknown option " + std::string(name));
    }
  }
  // Every option is required; a missing one prints the usage and stops.
  if (options.jieba.empty() || options.terra.empty() || options.unihan.empty() ||
      options.jyutping.empty() || options.mainland.empty() || options.cpp_sentences.empty() ||
      options.cpp_labels.empty() || options.output.empty()) {
    msc::chinese::Die(
        "usage: lexicon_compiler --jieba F --terra F --unihan F --jyutping F[,F...] --mainland F "
        "--cpp-sentences F --cpp-labels F --output F");
  }
  msc::chinese::Compiler(options).Run();
  return 0;
}
