// A line of any bytes read as the reading tool reads it (each invalid byte a U+FFFD, each control
// character a space) with the lexicon of the build, by a Mandarin, a Cantonese and an English
// voice. The tokens lie in order inside the line; Chinese characters are read as written with
// one citation syllable each; Mandarin syllables are pinyin with a tone digit from 1 to 5 and
// Cantonese ones jyutping with 1 to 6; the JSON reads back as the same tokens.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/built_lexicon.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/token_checks.h"
#include "reading/reader.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  sorvelin::fuzz::BuiltLexicon();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line = msc::reading::LineForReading(sorvelin::fuzz::AsText(data, size));
  const std::optional<std::vector<char32_t>> code_points = sorvelin::fuzz::Utf8CodePoints(line);
  FUZZ_CHECK(code_points.has_value());
  // No control character is left for the front end.
  for (const char32_t c : *code_points) {
    FUZZ_CHECK(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F));
  }
  for (const msc::Language language :
       {msc::Language::kMandarin, msc::Language::kCantonese, msc::Language::kEnglish}) {
    sorvelin::fuzz::CheckTokens(
        *code_points, msc::reading::ReadLine(sorvelin::fuzz::BuiltLexicon(), line, language),
        sorvelin::fuzz::kStrictSyllables);
  }
  return 0;
}
