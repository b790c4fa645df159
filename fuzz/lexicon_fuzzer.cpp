// The compiled Chinese lexicon file as untrusted bytes. A file that is refused says why with its
// status; a file that opens answers every lookup inside its own bounds and consistently (what
// Find or FindSyllable returns has the text asked for, a range lies within the range it narrows),
// and reads lines of Chinese, Cantonese and English into tokens that keep the reading's promises,
// with syllables of the shape the synthesizer expects, whatever the file's tables hold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chinese/lexicon.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/token_checks.h"
#include "reading/reader.h"

namespace {

using msc::chinese::Lexicon;
using msc::chinese::LexiconEntry;
using msc::chinese::LexiconStatus;

// Lines that go through segmentation, polyphones, tone changes, numbers and a Latin run.
constexpr std::string_view kLines[] = {
    "我们去银行取了一点儿钱，不要长大。",
    "重庆的音乐好听吗？他得走了，一个一个地数。",
    "2026年12月12日下午3点15分花了¥128.50，GDP涨了3.5%。",
};

void CheckWithin(Lexicon::Range range, Lexicon::Range within, std::size_t count) {
  FUZZ_CHECK(range.last <= count);
  if (!range.empty()) {
    FUZZ_CHECK(range.first >= within.first && range.last <= within.last);
  }
}

void CheckReading(const Lexicon& lexicon, std::uint32_t offset) {
  for (const std::uint16_t syllable : lexicon.Reading(offset)) {
    const std::string_view text = lexicon.SyllableText(syllable);
    FUZZ_CHECK(text.size() <= 8);
    FUZZ_CHECK(text.empty() || sorvelin::fuzz::IsSyllable(text, '6'));
  }
}

void CheckEntry(const Lexicon& lexicon, std::size_t index) {
  const LexiconEntry entry = lexicon.Entry(index);
  FUZZ_CHECK(entry.tag.size() <= 4);
  FUZZ_CHECK(std::isfinite(entry.log_frequency));
  CheckReading(lexicon, entry.mandarin);
  CheckReading(lexicon, entry.cantonese);
  const std::ptrdiff_t found = lexicon.Find(entry.text);
  if (found >= 0) {
    FUZZ_CHECK(static_cast<std::size_t>(found) < lexicon.EntryCount());
    FUZZ_CHECK(lexicon.Entry(static_cast<std::size_t>(found)).text == entry.text);
  }
  const Lexicon::Range all = lexicon.AllEntries();
  const Lexicon::Range prefix = lexicon.PrefixRange(entry.text.substr(0, 3), all);
  CheckWithin(prefix, all, lexicon.EntryCount());
  CheckWithin(lexicon.PrefixRange(entry.text, prefix), prefix, lexicon.EntryCount());
}

void CheckLookups(const Lexicon& lexicon) {
  FUZZ_CHECK(std::isfinite(lexicon.LogTotalFrequency()));
  const std::size_t count = lexicon.EntryCount();
  // The first and last entries, and a spread between them: a bounded walk of a large file.
  constexpr std::size_t kWalk = 64;
  for (std::size_t i = 0; i < std::min(count, kWalk); ++i) {
    CheckEntry(lexicon, i);
    CheckEntry(lexicon, count - 1 - i);
    CheckEntry(lexicon, i * (count / kWalk));
  }
  // An index past the end gives an empty entry rather than a read out of bounds.
  FUZZ_CHECK(lexicon.Entry(count).text.empty());

  for (const char32_t c : {U'银', U'一', U'了', U'不', U'\0', U'\U0010FFFF'}) {
    const Lexicon::Range range = lexicon.EntriesStartingWith(c);
    CheckWithin(range, lexicon.AllEntries(), count);
  }
  for (const std::string_view text : {"银行", "一", "了", "", "\xE4\xB8", "yin2"}) {
    const std::ptrdiff_t found = lexicon.Find(text);
    FUZZ_CHECK(found < 0 || lexicon.Entry(static_cast<std::size_t>(found)).text == text);
  }
  for (const std::uint32_t offset : {0u, 1u, 2u, 0xFFFFFFFFu}) {
    CheckReading(lexicon, offset);
  }
  for (unsigned s = 0; s < 64; ++s) {
    const std::string_view text = lexicon.SyllableText(static_cast<std::uint16_t>(s));
    const int found = lexicon.FindSyllable(text);
    FUZZ_CHECK(found < 0 || lexicon.SyllableText(static_cast<std::uint16_t>(found)) == text);
  }
  for (const std::uint64_t key : {std::uint64_t{0}, std::uint64_t{12345}, ~std::uint64_t{0}}) {
    FUZZ_CHECK(std::isfinite(lexicon.ModelWeight(key)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  LexiconStatus status = LexiconStatus::kOk;
  std::string why;
  const std::unique_ptr<Lexicon> lexicon = msc::chinese::LexiconFromBytes(bytes, &status, &why);
  if (lexicon == nullptr) {
    FUZZ_CHECK(status != LexiconStatus::kOk);
    FUZZ_CHECK(!why.empty());
    FUZZ_CHECK(!msc::chinese::LexiconStatusMessage(status).empty());
    return 0;
  }
  FUZZ_CHECK(status == LexiconStatus::kOk);
  FUZZ_CHECK(lexicon->FileSize() == size);
  CheckLookups(*lexicon);

  for (const std::string_view line : kLines) {
    const std::optional<std::vector<char32_t>> code_points = sorvelin::fuzz::Utf8CodePoints(line);
    for (const msc::Language language :
         {msc::Language::kMandarin, msc::Language::kCantonese, msc::Language::kEnglish}) {
      sorvelin::fuzz::CheckTokens(*code_points, msc::reading::ReadLine(*lexicon, line, language),
                                  sorvelin::fuzz::kAnyTableSyllable);
    }
  }
  return 0;
}
