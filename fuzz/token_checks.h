// What the reading of a line promises, judged by the fuzz targets that read lines: tokens in the
// order of the line and inside it, one citation syllable per Chinese character read as written,
// syllables spelt as the synthesizer expects them, and JSON that reads back as the same tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "fuzz/fuzz_check.h"
#include "reading/token_json.h"
#include "reading/tokens.h"

namespace sorvelin::fuzz {

// Chinese characters as the engine counts them: the CJK ideograph blocks and 〇.
inline bool IsChineseCharacter(char32_t c) {
  return c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2EE5F) ||
         (c >= 0x2F800 && c <= 0x2FA1F) || (c >= 0x30000 && c <= 0x323AF);
}

// Lower-case ASCII letters and one final tone digit from 1 to `max_tone`: pinyin ("v" for ü,
// erhua merged as in "dianr3") or jyutping.
inline bool IsSyllable(std::string_view s, char max_tone) {
  if (s.size() < 2 || s.back() < '1' || s.back() > max_tone) {
    return false;
  }
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] < 'a' || s[i] > 'z') {
      return false;
    }
  }
  return true;
}

struct SyllableRule {
  char mandarin_max_tone = '5';
  char cantonese_max_tone = '6';
  // Each syllable is one that its language has (pinyin's inventory, jyutping's), as the
  // synthesizer's input needs.
  bool in_inventory = true;
};
// The lexicon of the build: syllables of their language.
inline constexpr SyllableRule kStrictSyllables{};
// A lexicon from outside bytes may give any syllable of its table to either language: only its
// shape is promised.
inline constexpr SyllableRule kAnyTableSyllable{'6', '6', false};

// A strict reader of exactly the JSON that the reading tool writes: a string with the escapes
// JSON allows, a non-negative integer, the fixed keys in their order.
class TokenJsonReader {
 public:
  explicit TokenJsonReader(std::string_view json) : json_(json) {}

  std::optional<std::vector<msc::reading::Token>> Read() {
    std::vector<msc::reading::Token> tokens;
    if (!Take("{\"tokens\":[")) {
      return std::nullopt;
    }
    while (!Take("]}")) {
      if (!tokens.empty() && !Take(",")) {
        return std::nullopt;
      }
      msc::reading::Token t;
      std::string lang;
      std::string reading;
      std::string spoken;
      if (!Take("{\"start\":") || !Number(&t.start) || !Take(",\"end\":") || !Number(&t.end) ||
          !Take(",\"lang\":") || !String(&lang) || !Take(",\"reading\":") || !String(&reading) ||
          !Take(",\"spoken\":") || !String(&spoken) || !Take("}")) {
        return std::nullopt;
      }
      if (lang == "cmn") {
        t.language = msc::Language::kMandarin;
      } else if (lang == "yue") {
        t.language = msc::Language::kCantonese;
      } else if (lang == "en") {
        t.language = msc::Language::kEnglish;
      } else {
        return std::nullopt;
      }
      t.reading = Split(reading);
      t.spoken = Split(spoken);
      tokens.push_back(std::move(t));
    }
    if (at_ != json_.size()) {
      return std::nullopt;
    }
    return tokens;
  }

 private:
  bool Take(std::string_view literal) {
    if (json_.substr(at_, literal.size()) != literal) {
      return false;
    }
    at_ += literal.size();
    return true;
  }

  bool Number(std::size_t* value) {
    const std::size_t begin = at_;
    *value = 0;
    while (at_ < json_.size() && json_[at_] >= '0' && json_[at_] <= '9' && at_ - begin < 18) {
      *value = *value * 10 + static_cast<std::size_t>(json_[at_] - '0');
      ++at_;
    }
    // No leading zeros, as JSON wants.
    return at_ > begin && !(json_[begin] == '0' && at_ - begin > 1);
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
      return c - 'A' + 10;
    }
    return -1;
  }

  bool String(std::string* out) {
    if (!Take("\"")) {
      return false;
    }
    while (at_ < json_.size()) {
      const char c = json_[at_++];
      if (c == '"') {
        return IsValidUtf8(*out);
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        return false;  // JSON forbids raw control characters in strings
      }
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= json_.size()) {
        return false;
      }
      const char e = json_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out->push_back(e);
          break;
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'u': {
          // Only the escapes of control characters are expected here.
          int value = 0;
          for (int k = 0; k < 4; ++k) {
            const int h = at_ < json_.size() ? Hex(json_[at_++]) : -1;
            if (h < 0) {
              return false;
            }
            value = value * 16 + h;
          }
          if (value >= 0x80) {
            return false;
          }
          out->push_back(static_cast<char>(value));
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  // The tool joins syllables or words with single spaces.
  static std::vector<std::string> Split(const std::string& joined) {
    std::vector<std::string> parts;
    if (joined.empty()) {
      return parts;
    }
    std::size_t start = 0;
    while (true) {
      const std::size_t space = joined.find(' ', start);
      parts.push_back(joined.substr(start, space - start));
      if (space == std::string::npos) {
        return parts;
      }
      start = space + 1;
    }
  }

  std::string_view json_;
  std::size_t at_ = 0;
};

// The words or syllables of one token: English words without spaces or Chinese characters,
// Chinese syllables of the shape the synthesizer expects, spoken as read but for Mandarin's tone
// changes and erhua, which only merges 儿 into the syllable before it.
inline void CheckSyllables(const msc::reading::Token& t, SyllableRule rule) {
  FUZZ_CHECK(!t.reading.empty() && !t.spoken.empty());
  if (t.language == msc::Language::kEnglish) {
    FUZZ_CHECK(t.spoken == t.reading);
    for (const std::string& word : t.reading) {
      FUZZ_CHECK(!word.empty() && word.find(' ') == std::string::npos);
      const std::optional<std::vector<char32_t>> said = Utf8CodePoints(word);
      FUZZ_CHECK(said.has_value());
      for (const char32_t c : *said) {
        FUZZ_CHECK(c > 0x20 && c != 0x7F && !IsChineseCharacter(c));
      }
    }
    return;
  }
  const bool mandarin = t.language == msc::Language::kMandarin;
  const char max_tone = mandarin ? rule.mandarin_max_tone : rule.cantonese_max_tone;
  for (const std::vector<std::string>* syllables : {&t.reading, &t.spoken}) {
    for (const std::string& s : *syllables) {
      FUZZ_CHECK(IsSyllable(s, max_tone));
      if (rule.in_inventory) {
        FUZZ_CHECK(mandarin ? msc::chinese::ParsePinyinSyllable(s).has_value()
                            : msc::chinese::ParseJyutpingSyllable(s).has_value());
      }
    }
  }
  if (mandarin) {
    FUZZ_CHECK(t.spoken.size() <= t.reading.size());
  } else {
    FUZZ_CHECK(t.spoken == t.reading);
  }
}

// The promises about the tokens of one line whose code points are `line`.
inline void CheckTokens(const std::vector<char32_t>& line,
                        const std::vector<msc::reading::Token>& tokens, SyllableRule rule) {
  std::size_t after = 0;
  for (const msc::reading::Token& t : tokens) {
    FUZZ_CHECK(t.start >= after);  // in order, none overlapping
    FUZZ_CHECK(t.start < t.end && t.end <= line.size());
    after = t.end;
    CheckSyllables(t, rule);
    std::size_t chinese = 0;
    for (std::size_t i = t.start; i < t.end; ++i) {
      chinese += IsChineseCharacter(line[i]) ? 1 : 0;
    }
    if (t.language == msc::Language::kEnglish) {
      FUZZ_CHECK(chinese == 0);
    } else if (chinese > 0) {
      // Chinese characters are read as written, never rewritten: a token holding one holds only
      // them, and reads each with exactly one syllable, so that none is said twice.
      FUZZ_CHECK(chinese == t.end - t.start);
      FUZZ_CHECK(t.reading.size() == chinese);
    }
  }

  // The JSON reads back as the same tokens.
  const std::string json = msc::reading::TokensToJson(tokens);
  const std::optional<std::vector<msc::reading::Token>> back = TokenJsonReader(json).Read();
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(back->size() == tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const msc::reading::Token& a = tokens[i];
    const msc::reading::Token& b = (*back)[i];
    FUZZ_CHECK(a.start == b.start && a.end == b.end && a.language == b.language);
    FUZZ_CHECK(a.reading == b.reading && a.spoken == b.spoken);
  }
}

}  // namespace sorvelin::fuzz
