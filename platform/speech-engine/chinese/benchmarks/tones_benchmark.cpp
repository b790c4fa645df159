// How fast tone changes run over long sentences of everyday words, and over a sentence that is
// one long run of third tones. The time per syllable should stay about the same when the length
// doubles (linear work).
// Run: build/<dir>/tests/msc_tones_benchmark [syllables, default 200000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chinese/tone_changes.h"

namespace {

using msc::chinese::SpokenSyllables;
using msc::chinese::WordForTones;

// 今天我想买一点儿水果，你们不要走，看一看，好不好？ as the lexicon would give it, repeated.
std::vector<WordForTones> EverydaySentence(std::size_t syllables) {
  const std::vector<WordForTones> clause = {
      {U"今天", "t", {"jin1", "tian1"}},
      {U"我", "r", {"wo3"}},
      {U"想", "v", {"xiang3"}},
      {U"买", "v", {"mai3"}},
      {U"一点儿", "m", {"yi1", "dian3", "er5"}},
      {U"水果", "n", {"shui3", "guo3"}, false, true},
      {U"你们", "r", {"ni3", "men5"}},
      {U"不要", "df", {"bu4", "yao4"}},
      {U"走", "v", {"zou3"}, false, true},
      {U"看一看", "v", {"kan4", "yi1", "kan4"}, false, true},
      {U"好不好", "l", {"hao3", "bu4", "hao3"}, false, true},
  };
  std::vector<WordForTones> sentence;
  for (std::size_t count = 0; count < syllables;) {
    for (const WordForTones& word : clause) {
      sentence.push_back(word);
      count += word.syllables.size();
    }
  }
  return sentence;
}

std::vector<WordForTones> ThirdTones(std::size_t syllables) {
  return std::vector<WordForTones>(syllables, {U"好", "a", {"hao3"}});
}

void Measure(const char* label, const std::vector<WordForTones>& sentence, std::size_t syllables) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::vector<std::string>> spoken = SpokenSyllables(sentence);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf("  %-22s %9zu syllables %9.1f ms %8.1f ns/syllable (%zu words)\n", label, syllables,
              took.count(), took.count() * 1e6 / static_cast<double>(syllables), spoken.size());
}

}  // namespace

int main(int argc, char** argv) {
  const long requested = argc > 1 ? std::atol(argv[1]) : 200000;
  const std::size_t syllables = requested > 0 ? static_cast<std::size_t>(requested) : 200000;
  std::printf("Tone changes\n");
  for (const std::size_t size : {syllables, 2 * syllables}) {
    Measure("everyday clauses", EverydaySentence(size), size);
    Measure("third tones", ThirdTones(size), size);
  }
  return 0;
}
