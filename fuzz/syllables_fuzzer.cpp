// Pinyin and jyutping as people write them (SSML's <phoneme>), and the tokens made of such
// syllables on their way to eSpeak NG. Reading never fails without a reason, and what it reads is
// the engine's own spelling, read back the same; whatever the syllables, eSpeak NG's input holds
// only phoneme names, brackets and clause marks in blocks it reads whole, and English words come
// without eSpeak NG's commands.
#include <string>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "core/espeak_input.h"
#include "fuzz/fuzz_check.h"

namespace {

template <typename Syllable, typename Read, typename Parse>
void CheckReader(std::string_view bytes, Read read, Parse parse) {
  std::string why;
  const auto syllables = read(bytes, &why);
  if (!syllables) {
    FUZZ_CHECK(!why.empty());
    return;
  }
  FUZZ_CHECK(!syllables->empty());
  std::string spelled;
  for (const Syllable& syllable : *syllables) {
    const auto parsed = parse(syllable.Spelling());
    FUZZ_CHECK(parsed.has_value() && *parsed == syllable);
    spelled += syllable.Spelling() + " ";
  }
  const auto again = read(spelled, nullptr);
  FUZZ_CHECK(again.has_value() && *again == *syllables);
}

bool IsPhonemeInputByte(char c) {
  // Phoneme names of eSpeak NG's cmn and yue tables, tone numbers, stress marks, word spaces,
  // the brackets of phoneme input and the clause marks after them.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view(" '[],.;-@&").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = sorvelin::fuzz::AsText(data, size);
  CheckReader<msc::chinese::PinyinSyllable>(bytes, msc::chinese::ReadPinyin,
                                            msc::chinese::ParsePinyinSyllable);
  CheckReader<msc::chinese::JyutpingSyllable>(bytes, msc::chinese::ReadJyutping,
                                              msc::chinese::ParseJyutpingSyllable);

  // The bytes as tokens of each language: words at spaces, a pause after each "|".
  for (const msc::Language language :
       {msc::Language::kMandarin, msc::Language::kCantonese, msc::Language::kEnglish}) {
    std::vector<msc::reading::Token> tokens(1);
    std::string word;
    for (const char c : bytes) {
      if (c == ' ' || c == '|') {
        tokens.back().spoken.push_back(word);
        word.clear();
      }
      if (c == '|') {
        tokens.back().pause_after = msc::reading::Pause::kPhrase;
        tokens.emplace_back();
      } else if (c != ' ') {
        word.push_back(c);
      }
    }
    tokens.back().spoken.push_back(word);
    for (msc::reading::Token& token : tokens) {
      token.language = language;
    }
    for (const msc::EspeakInput& input : msc::RenderTokens(tokens)) {
      FUZZ_CHECK(input.language == language && !input.text.empty());
      if (input.phonemes) {
        for (const char c : input.text) {
          FUZZ_CHECK(IsPhonemeInputByte(c));
        }
        FUZZ_CHECK(input.text.starts_with("[["));
        // Every block is closed and short enough for eSpeak NG to read as one clause.
        for (std::size_t open = input.text.find("[["); open != std::string::npos;
             open = input.text.find("[[", open + 2)) {
          const std::size_t close = input.text.find("]]", open);
          FUZZ_CHECK(close != std::string::npos && close - open <= 2 + 480);
        }
      } else {
        FUZZ_CHECK(sorvelin::fuzz::IsValidUtf8(input.text));
        FUZZ_CHECK(input.text.find("[[") == std::string::npos);
        for (const char c : input.text) {
          FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        }
      }
    }
  }
  return 0;
}
