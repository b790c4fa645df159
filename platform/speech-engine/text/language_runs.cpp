// Cutting text into runs of one language each. Runs are cut only between characters and, laid
// end to end, give back the text they were cut from.
#include "text/language_runs.h"
#include "text/unicode.h"

namespace msc {
namespace {

using text::CodePoint;
using text::ReadUtf8;

// Collects the runs of another language than the voice's; everything between them is in the
// voice's language. Neighbouring runs of one language are merged.
class RunCollector {
 public:
  RunCollector(std::string_view text, Language base) : text_(text), base_(base) {}

  void AddForeign(std::size_t begin, std::size_t end, Language language) {
    Add(done_, begin, base_);
    Add(begin, end, language);
  }

  std::vector<LanguageRun> Finish() && {
    Add(done_, text_.size(), base_);
    return std::move(runs_);
  }

 private:
  void Add(std::size_t begin, std::size_t end, Language language) {
    if (begin >= end) {
      return;
    }
    if (!runs_.empty() && runs_.back().language == language) {
      runs_.back().text.append(text_.substr(begin, end - begin));
    } else {
      runs_.push_back({std::string(text_.substr(begin, end - begin)), language});
    }
    done_ = end;
  }

  std::string_view text_;
  Language base_;
  std::size_t done_ = 0;
  std::vector<LanguageRun> runs_;
};

bool IsApostropheOrHyphen(char32_t c) {
  return c == '\'' || c == 0x2019 || c == '-';
}

// Spaces and the ASCII marks that may stand between two Latin words of one run.
bool IsBetweenWords(char32_t c) {
  switch (c) {
    case ',':
    case '.':
    case '!':
    case '?':
    case ':':
    case ';':
      return true;
    default:
      return text::IsSpaceLike(c);
  }
}

// ASCII sentence and clause marks right after the last word belong to the run, so that the
// English voice reads "How are you?" as a question.
bool IsAsciiClosingMark(char c) {
  return c == '.' || c == ',' || c == '!' || c == '?' || c == ';' || c == ':';
}

// The end of the Latin word that begins at `pos` (a Latin letter): letters, combining marks,
// digits ("Python3"), and apostrophes and hyphens followed by a letter or digit ("don't",
// "e-mail").
std::size_t LatinWordEnd(std::string_view text, std::size_t pos) {
  pos += ReadUtf8(text, pos).length;
  while (pos < text.size()) {
    const CodePoint cp = ReadUtf8(text, pos);
    if (!cp.valid) {
      break;
    }
    if (text::IsLatinLetter(cp.value) || text::IsCombiningMark(cp.value) ||
        text::IsAsciiDigit(cp.value)) {
      pos += cp.length;
      continue;
    }
    if (IsApostropheOrHyphen(cp.value) && pos + cp.length < text.size()) {
      const CodePoint next = ReadUtf8(text, pos + cp.length);
      if (next.valid && (text::IsLatinLetter(next.value) || text::IsAsciiDigit(next.value))) {
        pos += cp.length;
        continue;
      }
    }
    break;
  }
  return pos;
}

bool StartsLatinWord(std::string_view text, std::size_t pos) {
  const CodePoint cp = ReadUtf8(text, pos);
  return cp.valid && text::IsLatinLetter(cp.value);
}

// For a Chinese voice: Latin words, and what stands between them, are English.
std::vector<LanguageRun> SplitForChineseVoice(std::string_view text, Language base) {
  RunCollector runs(text, base);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!StartsLatinWord(text, pos)) {
      pos += ReadUtf8(text, pos).length;
      continue;
    }
    const std::size_t begin = pos;
    std::size_t end = LatinWordEnd(text, pos);
    while (true) {
      std::size_t next = end;
      while (next < text.size()) {
        const CodePoint cp = ReadUtf8(text, next);
        if (!cp.valid || !IsBetweenWords(cp.value)) {
          break;
        }
        next += cp.length;
      }
      if (next == end || next == text.size() || !StartsLatinWord(text, next)) {
        break;
      }
      end = LatinWordEnd(text, next);
    }
    while (end < text.size() && IsAsciiClosingMark(text[end])) {
      ++end;
    }
    runs.AddForeign(begin, end, Language::kEnglish);
    pos = end;
  }
  return std::move(runs).Finish();
}

struct ChineseStretch {
  std::size_t end;
  bool has_han;
};

// The stretch from `pos` over Chinese characters, Chinese punctuation and numbers (digits, with
// "." or "," between digits); it is Chinese when it holds at least one Chinese character, so
// that "3个", "第3" and "「北京」" are read with the characters around them.
ChineseStretch ScanChineseStretch(std::string_view text, std::size_t pos) {
  bool has_han = false;
  bool after_digit = false;
  while (pos < text.size()) {
    const CodePoint cp = ReadUtf8(text, pos);
    if (!cp.valid) {
      break;
    }
    if (text::IsHan(cp.value)) {
      has_han = true;
      after_digit = false;
    } else if (text::IsCjkPunctuation(cp.value)) {
      after_digit = false;
    } else if (text::IsDigitOfAnyWidth(cp.value)) {
      after_digit = true;
    } else if (after_digit && (cp.value == '.' || cp.value == ',') && pos + 1 < text.size()) {
      const CodePoint next = ReadUtf8(text, pos + 1);
      if (!next.valid || !text::IsDigitOfAnyWidth(next.value)) {
        break;
      }
      after_digit = false;
    } else {
      break;
    }
    pos += cp.length;
  }
  return {pos, has_han};
}

// For an English voice: Chinese characters, with the punctuation and numbers among and after
// them, are Mandarin. Digits that end a Latin word ("MP3") stay in the word.
std::vector<LanguageRun> SplitForEnglishVoice(std::string_view text) {
  RunCollector runs(text, Language::kEnglish);
  std::size_t pos = 0;
  bool in_latin_word = false;
  while (pos < text.size()) {
    const CodePoint cp = ReadUtf8(text, pos);
    const bool starts_stretch =
        cp.valid && (text::IsHan(cp.value) || text::IsCjkPunctuation(cp.value) ||
                     (text::IsDigitOfAnyWidth(cp.value) && !in_latin_word));
    if (!starts_stretch) {
      in_latin_word =
          cp.valid && (text::IsLatinLetter(cp.value) || text::IsCombiningMark(cp.value) ||
                       (in_latin_word && text::IsAsciiDigit(cp.value)));
      pos += cp.length;
      continue;
    }
    const ChineseStretch stretch = ScanChineseStretch(text, pos);
    if (stretch.has_han) {
      runs.AddForeign(pos, stretch.end, Language::kMandarin);
    }
    in_latin_word = false;
    pos = stretch.end;
  }
  return std::move(runs).Finish();
}

}  // namespace

std::vector<LanguageRun> SplitLanguageRuns(std::string_view utf8, Language voice_language) {
  if (voice_language == Language::kEnglish) {
    return SplitForEnglishVoice(utf8);
  }
  return SplitForChineseVoice(utf8, voice_language);
}

}  // namespace msc
