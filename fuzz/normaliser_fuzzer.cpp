// A line cut into normalised spans (numbers, symbols and units rewritten as the words said) and
// the same line read as SSML say-as content. The first byte chooses the voice's language (its low
// two bits: Mandarin, Cantonese, English, Mandarin) and, from its other six bits, an
// interpret-as and format for say-as (the first choice is none: the line only); the line is what
// follows. The spans lie in order over the whole line without gaps; Chinese characters of the
// line are in kHan spans only, whose text, like that of silent spans, is the line's own;
// rewritten spans say Chinese characters only and English spans none. Bytes that are not UTF-8
// get the same promises about order and gaps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chinese/normaliser.h"
#include "chinese/say_as.h"
#include "fuzz/fuzz_check.h"

namespace {

using msc::Language;
using msc::chinese::NormalisedSpan;
using msc::chinese::SpanKind;

constexpr std::array<Language, 4> kLanguages = {Language::kMandarin, Language::kCantonese,
                                                Language::kEnglish, Language::kMandarin};

struct Interpretation {
  const char* interpret_as;
  const char* format;
};

constexpr std::array<Interpretation, 16> kInterpretations = {{
    {nullptr, nullptr},
    {"cardinal", ""},
    {"ordinal", ""},
    {"digits", ""},
    {"characters", ""},
    {"telephone", ""},
    {"date", "ymd"},
    {"date", "mdy"},
    {"date", "dm"},
    {"time", "hms24"},
    {"currency", ""},
    {"currency", "EUR"},
    {"fraction", ""},
    {"unit", ""},
    {"verbatim", ""},
    {"address", ""},
}};

// Chinese characters as the engine counts them: the CJK ideograph blocks and 〇.
bool IsChineseCharacter(char32_t c) {
  return c == 0x3007 || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2EE5F) ||
         (c >= 0x2F800 && c <= 0x2FA1F) || (c >= 0x30000 && c <= 0x323AF);
}

// Spans lie end to end from 0, none empty; returns where they end.
std::size_t CheckOrder(const std::vector<NormalisedSpan>& spans) {
  std::size_t at = 0;
  for (const NormalisedSpan& span : spans) {
    FUZZ_CHECK(span.start == at);
    FUZZ_CHECK(span.end > span.start);
    at = span.end;
  }
  return at;
}

void CheckSpans(const std::vector<char32_t>& line, const std::vector<NormalisedSpan>& spans) {
  FUZZ_CHECK(CheckOrder(spans) == line.size());
  for (const NormalisedSpan& span : spans) {
    const std::optional<std::vector<char32_t>> said = sorvelin::fuzz::Utf8CodePoints(span.text);
    FUZZ_CHECK(said.has_value());
    const std::vector<char32_t> covered(line.begin() + static_cast<std::ptrdiff_t>(span.start),
                                        line.begin() + static_cast<std::ptrdiff_t>(span.end));
    bool covers_han = false;
    for (const char32_t c : covered) {
      covers_han = covers_han || IsChineseCharacter(c);
    }
    switch (span.kind) {
      case SpanKind::kHan:
        FUZZ_CHECK(*said == covered);
        for (const char32_t c : covered) {
          FUZZ_CHECK(IsChineseCharacter(c));
        }
        FUZZ_CHECK(!span.digit_by_digit);
        break;
      case SpanKind::kSilent:
        FUZZ_CHECK(*said == covered);
        FUZZ_CHECK(!covers_han);
        FUZZ_CHECK(!span.digit_by_digit);
        break;
      case SpanKind::kRewritten:
        FUZZ_CHECK(!covers_han);
        FUZZ_CHECK(!said->empty());
        for (const char32_t c : *said) {
          FUZZ_CHECK(IsChineseCharacter(c));
        }
        break;
      case SpanKind::kEnglish:
        FUZZ_CHECK(!covers_han);
        FUZZ_CHECK(!said->empty());
        for (const char32_t c : *said) {
          FUZZ_CHECK(!IsChineseCharacter(c) && c >= 0x20 && c != 0x7F);
        }
        FUZZ_CHECK(!span.digit_by_digit);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const Language language = kLanguages[data[0] & 3];
  const Interpretation how = kInterpretations[(data[0] >> 2) % kInterpretations.size()];
  const std::string_view line = sorvelin::fuzz::AsText(data + 1, size - 1);
  const std::optional<std::vector<char32_t>> code_points = sorvelin::fuzz::Utf8CodePoints(line);

  const std::vector<NormalisedSpan> spans = msc::chinese::NormaliseLine(line, language);
  if (code_points) {
    CheckSpans(*code_points, spans);
  } else {
    CheckOrder(spans);
  }
  if (how.interpret_as != nullptr) {
    const msc::chinese::SayAsResult result =
        msc::chinese::NormaliseSayAs(line, how.interpret_as, how.format, language);
    FUZZ_CHECK(result.fits == result.problem.empty());
    if (code_points) {
      CheckSpans(*code_points, result.spans);
    } else {
      CheckOrder(result.spans);
    }
  }
  return 0;
}
